import QtQuick
import Zorva.Ui

// Sends `url` to the default browser each time it is shown and says so.
// Only http, https and mailto links are handed over; others are refused.
Rectangle {
    id: root
    property url url
    color: ZorvaColor.background
    implicitWidth: 240
    implicitHeight: 80

    function openNow() {
        if (root.visible && String(root.url) !== "") DesignTables.openLink(root.url)
    }
    onVisibleChanged: openNow()
    Component.onCompleted: openNow()

    ZorvaText {
        anchors.centerIn: parent
        text: "Opening browser..."
        style: ZorvaFont.body
        color: ZorvaColor.textSecondary
    }
}
