import QtQuick
import Zorva.Ui
import Zorva.SignIn

// A plain text button of the legal footer: 11 px, white at 60 %.
PlainButton {
    id: control
    required property SignInPalette colors

    contentItem: ZorvaText {
        text: control.text
        style: ZorvaFont.caption2
        color: control.colors.ink(0.6)
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
    FocusRing { cornerRadius: 3; colors: control.colors }
}
