import QtQuick
import Zorva.Ui
import Zorva.Main

// An item row with the pin control in front: a favourite chat, a project's
// chat, a favourite agent session or a session of an agent folder. The pin
// keeps its 16 pt place while hidden, so the titles line up with the folder names.
SidebarChatRow {
    id: control
    property bool hasSubtitle: false
    property bool isPinned: false
    property bool canTogglePin: false
    signal pinClicked()

    implicitHeight: 34
    cornerRadius: 5
    titleGap: 4
    showsSubtitle: hasSubtitle
    subtitleColor: ZorvaColor.textSecondary
    leadingWidth: 16
    leading: PlainButton {
        objectName: "pinControl"
        width: 16
        height: 24
        anchors.verticalCenter: parent.verticalCenter
        focusPolicy: Qt.NoFocus
        onClicked: if (control.canTogglePin) control.pinClicked()
        contentItem: Item {
            AppIcon {
                anchors.centerIn: parent
                visible: control.isPinned || (control.hovered && control.canTogglePin)
                systemName: control.isPinned ? "pin.fill" : "pin"
                size: ZorvaMetrics.iconXS
                color: control.isPinned ? ZorvaColor.textSecondary : ZorvaColor.textTertiary
            }
        }
    }
}
