import QtQuick
import Zorva.Ui
import Zorva.Main

// An item row with the pin control in front: a favourite chat, a project's
// chat, a favourite agent session or a session of an agent folder. The pin
// keeps its 16 pt place while hidden, so the titles line up with the folder names.
PlainButton {
    id: control
    property string title
    property string subtitle
    property bool hasSubtitle: false
    property bool isSelected: false
    property bool isPinned: false
    property bool canTogglePin: false
    signal pinClicked()
    signal menuRequested(Item at, real x, real y)

    focusPolicy: Qt.StrongFocus
    implicitHeight: 34
    leftPadding: 10
    rightPadding: 10
    Accessible.name: title
    Keys.onMenuPressed: control.menuRequested(control, 10, control.height)

    background: Rectangle {
        radius: 5
        color: control.isSelected ? ZorvaColor.strongBorder : (control.hovered ? ZorvaColor.hoverFill : "transparent")
    }
    contentItem: Item {
        implicitHeight: 24
        PlainButton {
            id: pin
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
                    size: 11
                    color: control.isPinned ? ZorvaColor.textSecondary : ZorvaColor.textTertiary
                }
            }
        }
        ZorvaText {
            anchors.left: pin.right
            anchors.leftMargin: 8
            anchors.right: dateText.visible ? dateText.left : parent.right
            anchors.rightMargin: dateText.visible ? 4 : 0
            anchors.verticalCenter: parent.verticalCenter
            text: control.title
            style: ZorvaFont.caption1
            elide: Text.ElideRight
            maximumLineCount: 1
            color: ZorvaColor.textPrimary
        }
        ZorvaText {
            id: dateText
            visible: control.hasSubtitle
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: control.subtitle
            style: ZorvaFont.caption2
            color: ZorvaColor.textSecondary
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => control.menuRequested(control, point.position.x, point.position.y)
    }
    FocusRing { cornerRadius: 5 }
}
