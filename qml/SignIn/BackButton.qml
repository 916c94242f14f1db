import QtQuick
import Zorva.Ui
import Zorva.SignIn

// The square back button of the e-mail and code screens; shrinks to 97 % while held.
PlainButton {
    id: control
    required property SignInPalette colors
    implicitWidth: 44
    implicitHeight: 44
    scale: pressed ? 0.97 : 1.0
    Behavior on scale { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }
    Accessible.name: "Назад"

    background: Rectangle {
        radius: ZorvaMetrics.radiusL
        color: control.colors.glassField
    }
    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            systemName: "chevron.left"
            pixelSize: ZorvaMetrics.iconXL
            color: control.colors.ink(1)
        }
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusL; colors: control.colors }
}
