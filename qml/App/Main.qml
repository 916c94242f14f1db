import QtQuick
import QtQuick.Window

Window {
    id: root
    width: 1200
    height: 800
    visible: true
    title: "Zorva"
    color: "#FFFFFF"

    Text {
        anchors.centerIn: parent
        text: "Zorva"
        font.pixelSize: 32
        color: "#1A1A1A"
    }
}
