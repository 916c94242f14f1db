import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui

// The round button that brings the transcript back to its end.
PlainButton {
    id: control
    property bool shown: false

    implicitWidth: 28
    implicitHeight: 28
    focusPolicy: Qt.StrongFocus
    Accessible.name: "Прокрутить вниз"
    visible: opacity > 0
    opacity: shown ? 1 : 0
    scale: shown ? 1 : 0.6
    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }

    background: Rectangle {
        radius: width / 2
        color: ZorvaColor.withOpacity(ZorvaColor.surface, 0.9)
        border.width: 0.5
        border.color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.3)
    }
    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            systemName: "chevron.down"
            size: 11
            color: ZorvaColor.textSecondary
        }
    }
    FocusRing { cornerRadius: 14 }
}
