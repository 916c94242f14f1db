import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui
import Zorva.Main

// A folder header row: a server project or an agent folder. Under the
// pointer, or while the keyboard is on the row, it offers its new-item
// button and, for agent folders, the clone button; Tab goes from the row to
// those buttons, which draw their own focus ring.
PlainButton {
    id: control
    property string name
    property bool isExpanded: false
    property bool canClone: false
    readonly property bool showsButtons: hovered || visualFocus || cloneButton.activeFocus || newItemButton.activeFocus
    signal newItem()
    signal clone()
    signal menuRequested(Item at, real x, real y)

    focusPolicy: Qt.StrongFocus
    implicitHeight: 30
    leftPadding: ZorvaMetrics.spacingML
    rightPadding: ZorvaMetrics.spacingML
    Accessible.name: name
    Keys.onMenuPressed: control.menuRequested(control, 10, control.height)

    background: Rectangle {
        radius: ZorvaMetrics.radiusS
        color: control.hovered ? ZorvaColor.hoverFill : "transparent"
    }
    contentItem: Item {
        implicitHeight: 18
        Item {
            id: glyph
            width: 16
            height: parent.height
            AppIcon {
                anchors.centerIn: parent
                systemName: control.isExpanded ? "chevron.down" : (control.hovered ? "chevron.right" : "folder")
                size: control.isExpanded || control.hovered ? 11 : 15
                color: ZorvaColor.textSecondary
            }
        }
        ZorvaText {
            anchors.left: glyph.right
            anchors.leftMargin: ZorvaMetrics.spacingM
            anchors.right: buttons.visible ? buttons.left : parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: control.name
            style: ZorvaFont.caption1
            elide: Text.ElideRight
            maximumLineCount: 1
            color: ZorvaColor.textPrimary
        }
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: ZorvaMetrics.spacingS
            visible: control.showsButtons
            PlainButton {
                id: cloneButton
                objectName: "cloneButton"
                visible: control.canClone
                focusPolicy: Qt.TabFocus
                implicitWidth: 18
                implicitHeight: 18
                Accessible.name: "Клонировать репозиторий в папку"
                onClicked: control.clone()
                ToolTip.visible: hovered || visualFocus
                ToolTip.delay: 600
                ToolTip.text: "Git"
                contentItem: AppIcon { systemName: "arrow.triangle.branch"; size: ZorvaMetrics.iconM; color: ZorvaColor.textSecondary }
                FocusRing { cornerRadius: ZorvaMetrics.radiusXS; gap: 1 }
            }
            PlainButton {
                id: newItemButton
                objectName: "newItemButton"
                focusPolicy: Qt.TabFocus
                implicitWidth: 18
                implicitHeight: 18
                Accessible.name: control.canClone ? "Новая сессия" : "Новый чат"
                onClicked: control.newItem()
                contentItem: AppIcon { systemName: "square.and.pencil"; size: ZorvaMetrics.iconM; color: ZorvaColor.textSecondary }
                FocusRing { cornerRadius: ZorvaMetrics.radiusXS; gap: 1 }
            }
        }
    }
    ContextMenuArea { onRequested: (position) => control.menuRequested(control, position.x, position.y) }
    FocusRing { cornerRadius: ZorvaMetrics.radiusS }
}
