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
    radius: height / 2
    color: ZorvaColor.withOpacity(ZorvaColor.surface, 0.8)
    implicitWidth: row.implicitWidth + 40
    implicitHeight: row.implicitHeight + 24
    z: 10
    Row {
        id: row
        anchors.centerIn: parent
        spacing: ZorvaMetrics.spacingM
        AppIcon { systemName: root.success ? "checkmark.circle.fill" : "exclamationmark.triangle"; size: 16; color: root.success ? ZorvaColor.success : ZorvaColor.textSecondary; anchors.verticalCenter: parent.verticalCenter }
        ZorvaText { text: root.text; style: ZorvaFont.subheadline; weight: Font.Medium; anchors.verticalCenter: parent.verticalCenter }
    }
    Timer { id: timer; interval: 2000; running: false; onTriggered: if (root.success) root.visible = false }
}
