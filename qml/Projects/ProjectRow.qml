import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Projects

// One project in the list: folder symbol, name and description, age, chevron.
// A click opens it; the context menu (or the menu key) renames or deletes it.
PlainButton {
    id: row
    objectName: "projectRow"
    property string name
    property string description
    property string createdAt
    property bool isSelected: false
    signal renameRequested()
    signal deleteRequested()

    focusPolicy: Qt.StrongFocus
    leftPadding: 12
    rightPadding: 12
    topPadding: 10
    bottomPadding: 10
    Keys.onMenuPressed: menu.popup(row, 40, row.height / 2)

    background: Rectangle {
        radius: ZorvaMetrics.radiusM
        color: row.isSelected ? ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.15)
             : row.hovered ? ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.08)
             : "transparent"
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusM }

    contentItem: RowLayout {
        spacing: ZorvaMetrics.spacingL
        Item {
            implicitWidth: 32
            implicitHeight: 32
            SymbolIcon {
                anchors.centerIn: parent
                systemName: "folder.fill"
                pixelSize: 18
                color: ZorvaColor.accentAdaptive
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingXXS
            ZorvaText {
                Layout.fillWidth: true
                text: row.name
                style: ZorvaFont.standard
                weight: Font.Medium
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
            text: ProjectsText.relativeTime(row.createdAt)
            style: ZorvaFont.caption2
            color: ZorvaColor.textTertiary
        }
        SymbolIcon {
            systemName: "chevron.right"
            pixelSize: 10
            color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.5)
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => menu.popup(row, point.position.x, point.position.y)
    }
    RowMenu {
        id: menu
        onRenameChosen: row.renameRequested()
        onDeleteChosen: row.deleteRequested()
    }
}
