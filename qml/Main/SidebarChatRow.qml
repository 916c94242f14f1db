import QtQuick
import Zorva.Ui
import Zorva.Main

// A one-line row of the sidebar with the date on the right: a conversation,
// or an agent session without a folder. Rows with a control in front (the
// pin) put it in `leading`, which keeps its width while the control hides,
// so the titles line up.
PlainButton {
    id: control
    property string title
    property string subtitle
    property bool isSelected: false
    property bool showsSubtitle: true
    property color subtitleColor: ZorvaColor.textPrimary
    // The room between the title and the date.
    property real titleGap: 8
    property real cornerRadius: ZorvaMetrics.radiusS
    property real leadingWidth: 0
    property alias leading: leadingSlot.data
    signal menuRequested(Item at, real x, real y)

    focusPolicy: Qt.StrongFocus
    implicitHeight: 28
    leftPadding: ZorvaMetrics.spacingML
    rightPadding: ZorvaMetrics.spacingML
    Accessible.name: title
    Keys.onMenuPressed: control.menuRequested(control, 10, control.height)

    background: Rectangle {
        radius: control.cornerRadius
        color: control.isSelected ? ZorvaColor.strongBorder : (control.hovered ? ZorvaColor.hoverFill : "transparent")
    }
    contentItem: Item {
        implicitHeight: titleText.implicitHeight
        Item {
            id: leadingSlot
            width: control.leadingWidth
            height: parent.height
        }
        ZorvaText {
            id: titleText
            anchors.left: leadingSlot.right
            anchors.leftMargin: control.leadingWidth > 0 ? 8 : 0
            anchors.right: dateText.visible ? dateText.left : parent.right
            anchors.rightMargin: dateText.visible ? control.titleGap : 0
            anchors.verticalCenter: parent.verticalCenter
            text: control.title
            style: ZorvaFont.caption1
            elide: Text.ElideRight
            maximumLineCount: 1
            color: ZorvaColor.textPrimary
        }
        ZorvaText {
            id: dateText
            visible: control.showsSubtitle
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: control.subtitle
            style: ZorvaFont.caption2
            color: control.subtitleColor
        }
    }
    ContextMenuArea { onRequested: (position) => control.menuRequested(control, position.x, position.y) }
    FocusRing { cornerRadius: control.cornerRadius }
}
