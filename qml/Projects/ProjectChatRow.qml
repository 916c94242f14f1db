import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// One chat of the project: a click anywhere on the row opens it; the context
// menu (or the menu key) renames or deletes it.
PlainButton {
    id: row
    property string name
    signal renameRequested()
    signal deleteRequested()

    focusPolicy: Qt.StrongFocus
    leftPadding: 12
    rightPadding: 12
    topPadding: 8
    bottomPadding: 8
    Keys.onMenuPressed: menu.popup(row, 40, row.height / 2)

    background: Rectangle {
        radius: ZorvaMetrics.radiusS
        color: row.hovered ? ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.08) : "transparent"
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusS }

    contentItem: RowLayout {
        spacing: ZorvaMetrics.spacingML
        SymbolIcon {
            systemName: "message"
            pixelSize: 14
            color: ZorvaColor.textTertiary
        }
        ZorvaText {
            Layout.fillWidth: true
            text: row.name.length === 0 ? "Новый чат" : row.name
            style: ZorvaFont.subheadline
            elide: Text.ElideRight
            maximumLineCount: 1
            color: ZorvaColor.textPrimary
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
