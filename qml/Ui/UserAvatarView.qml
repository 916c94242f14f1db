import QtQuick
import Zorva.Ui

// A circle with the user's initials (white, semibold, 0.4 of the size) on the
// system blue. `name` and `email` may be null.
Rectangle {
    id: root
    property var name: null
    property var email: null
    property real size: 40
    readonly property string initials: DesignTables.initials(name, email)

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    radius: size / 2
    color: ZorvaColor.systemBlue

    Text {
        anchors.centerIn: parent
        text: root.initials
        textFormat: Text.PlainText
        font.family: ZorvaFont.family
        font.pixelSize: Math.max(1, root.size * 0.4)
        font.weight: Font.DemiBold
        color: ZorvaColor.onFill
    }
}
