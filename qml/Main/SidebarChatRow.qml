import QtQuick
import Zorva.Ui
import Zorva.Main

// A one-line row with the date on the right: a conversation, or an agent
// session without a folder.
PlainButton {
    id: control
    property string title
    property string subtitle
    property bool isSelected: false
    signal menuRequested(Item at, real x, real y)

    focusPolicy: Qt.StrongFocus
    implicitHeight: 28
    leftPadding: 10
    rightPadding: 10
    Accessible.name: title
    Keys.onMenuPressed: control.menuRequested(control, 10, control.height)

    background: Rectangle {
        radius: ZorvaMetrics.radiusS
        color: control.isSelected ? ZorvaColor.strongBorder : (control.hovered ? ZorvaColor.hoverFill : "transparent")
    }
    contentItem: Item {
        implicitHeight: titleText.implicitHeight
        ZorvaText {
            id: titleText
            anchors.left: parent.left
            anchors.right: dateText.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: control.title
            style: ZorvaFont.caption1
            elide: Text.ElideRight
            maximumLineCount: 1
            color: ZorvaColor.textPrimary
        }
        ZorvaText {
            id: dateText
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: control.subtitle
            style: ZorvaFont.caption2
            color: ZorvaColor.textPrimary
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => control.menuRequested(control, point.position.x, point.position.y)
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusS }
}
