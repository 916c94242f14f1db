import QtQuick
import Zorva.Ui

// A short confirmation ("Сохранено") or an error text over the media; an
// error stays until the next attempt replaces it.
Rectangle {
    id: root
    property string text
    property bool success: true
    function show(message, ok) { text = message; success = ok; visible = true; timer.restart() }
    visible: false
    radius: Math.min(height / 2, ZorvaMetrics.radiusBubble)
    color: ZorvaColor.withOpacity(ZorvaColor.surface, 0.8)
    // As wide as its text on one line; a narrower toast wraps the text.
    implicitWidth: icon.width + row.spacing + label.implicitWidth + 40
    implicitHeight: row.implicitHeight + 24
    z: 10
    // Over a picture or a cell: a click on the toast opens nothing beneath it.
    PointerShield { }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: ZorvaMetrics.spacingM
        AppIcon { id: icon; systemName: root.success ? "checkmark.circle.fill" : "exclamationmark.triangle"; size: ZorvaMetrics.iconL; color: root.success ? ZorvaColor.success : ZorvaColor.textSecondary; anchors.verticalCenter: parent.verticalCenter }
        ZorvaText {
            id: label
            width: Math.max(0, Math.min(implicitWidth, root.width - 40 - icon.width - row.spacing))
            text: root.text
            wrapMode: Text.Wrap
            style: ZorvaFont.subheadline
            weight: Font.Medium
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Timer { id: timer; interval: 2000; running: false; onTriggered: if (root.success) root.visible = false }
}
