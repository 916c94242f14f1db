pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui

// The round button that brings the transcript back to its end. While an
// answer arrives out of sight it widens into a capsule whose dots walk, so
// the reader sees that text is coming even though nothing else moves.
PlainButton {
    id: control
    property bool shown: false
    property bool streaming: false

    implicitWidth: streaming ? 52 : 28
    implicitHeight: 28
    focusPolicy: Qt.StrongFocus
    Accessible.name: streaming ? "Ответ продолжается ниже, прокрутить вниз" : "Прокрутить вниз"
    visible: opacity > 0
    opacity: shown ? 1 : 0
    scale: shown ? 1 : 0.6
    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    Behavior on implicitWidth { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }

    background: Rectangle {
        radius: height / 2
        color: ZorvaColor.withOpacity(ZorvaColor.surface, 0.9)
        border.width: 0.5
        border.color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.3)
    }
    contentItem: Item {
        Row {
            objectName: "streamingDots"
            anchors.verticalCenter: parent.verticalCenter
            x: 10
            spacing: 3
            visible: control.streaming
            opacity: control.streaming && control.width > 44 ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 150 } }
            Repeater {
                model: 3
                Rectangle {
                    required property int index
                    width: 4
                    height: 4
                    radius: ZorvaMetrics.radiusXXS
                    color: ZorvaColor.textSecondary
                    opacity: index === dots.phase ? 1 : 0.35
                    Behavior on opacity { NumberAnimation { duration: 250 } }
                }
            }
        }
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: (28 - 11) / 2
            systemName: "chevron.down"
            size: ZorvaMetrics.iconXS
            color: ZorvaColor.textSecondary
        }
    }
    Timer {
        id: dots
        property int phase: 0
        interval: 400
        repeat: true
        running: control.streaming && control.visible
        onTriggered: phase = (phase + 1) % 3
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusXL }
}
