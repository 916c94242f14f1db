import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Projects

// A row of the projects screens: symbol, name (and a description under it),
// age, chevron. The list of projects draws full rows (folder, description,
// age, selection); a project's page lists its chats as compact rows (speech
// bubble and name only). A click opens the item; the context menu (or the
// menu key) renames or deletes it.
PlainButton {
    id: row
    property string name
    // Shown in place of an empty name.
    property string emptyName: ""
    property string description
    property string createdAt
    property bool isSelected: false
    property bool compact: false
    property string symbol: compact ? "message" : "folder.fill"
    signal renameRequested()
    signal deleteRequested()

    readonly property real cornerRadius: compact ? ZorvaMetrics.radiusS : ZorvaMetrics.radiusM

    focusPolicy: Qt.StrongFocus
    leftPadding: ZorvaMetrics.spacingL
    rightPadding: ZorvaMetrics.spacingL
    topPadding: compact ? 8 : 10
    bottomPadding: compact ? 8 : 10
    Keys.onMenuPressed: menu.popup(row, 40, row.height / 2)

    background: Rectangle {
        radius: row.cornerRadius
        color: row.isSelected ? ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.15)
             : row.hovered ? ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.08)
             : "transparent"
    }
    FocusRing { cornerRadius: row.cornerRadius }

    contentItem: RowLayout {
        spacing: row.compact ? ZorvaMetrics.spacingML : ZorvaMetrics.spacingL
        Item {
            // A compact row's symbol takes only its own width.
            implicitWidth: row.compact ? symbolIcon.implicitWidth : 32
            implicitHeight: row.compact ? symbolIcon.implicitHeight : 32
            SymbolIcon {
                id: symbolIcon
                anchors.centerIn: parent
                systemName: row.symbol
                pixelSize: row.compact ? 14 : 18
                color: row.compact ? ZorvaColor.textTertiary : ZorvaColor.accentAdaptive
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingXXS
            ZorvaText {
                Layout.fillWidth: true
                text: row.name.length === 0 ? row.emptyName : row.name
                style: row.compact ? ZorvaFont.subheadline : ZorvaFont.standard
                weight: row.compact ? Font.Normal : Font.Medium
                elide: Text.ElideRight
                maximumLineCount: 1
                color: ZorvaColor.textPrimary
            }
            ZorvaText {
                Layout.fillWidth: true
                visible: row.description.length > 0
                text: row.description
                style: ZorvaFont.caption1
                elide: Text.ElideRight
                maximumLineCount: 1
                color: ZorvaColor.textTertiary
            }
        }
        ZorvaText {
            objectName: "relativeTime"
            visible: row.createdAt.length > 0
            text: ProjectsText.relativeTime(row.createdAt)
            style: ZorvaFont.caption2
            color: ZorvaColor.textTertiary
        }
        SymbolIcon {
            systemName: "chevron.right"
            pixelSize: ZorvaMetrics.iconXXS
            color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.5)
        }
    }

    ContextMenuArea { onRequested: (position) => menu.popup(row, position.x, position.y) }
    RowMenu {
        id: menu
        onRenameChosen: row.renameRequested()
        onDeleteChosen: row.deleteRequested()
    }
}
