import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Agent

// What the agent is doing while its reply streams, with the time since the
// message began.
RowLayout {
    id: root
    property AgentMessageContent content: null
    spacing: ZorvaMetrics.spacingM
    Layout.topMargin: ZorvaMetrics.spacingXS
    Layout.bottomMargin: ZorvaMetrics.spacingXS

    function colorFor(name) {
        switch (name) {
        case "accent": return ZorvaColor.accentAdaptive
        case "blue": return ZorvaColor.activityBlue
        case "green": return ZorvaColor.success
        case "orange": return ZorvaColor.warning
        default: return ZorvaColor.textTertiary
        }
    }

    BusyIndicator { running: root.visible; implicitWidth: 14; implicitHeight: 14; padding: 0 }
    AppIcon {
        systemName: root.content ? root.content.statusIcon : ""
        size: ZorvaMetrics.iconS
        color: root.colorFor(root.content ? root.content.statusColor : "")
    }
    ZorvaText {
        objectName: "statusText"
        text: root.content ? root.content.statusText : ""
        style: ZorvaFont.caption1
        weight: Font.Medium
        color: ZorvaColor.textSecondary
    }
    ZorvaText {
        objectName: "statusClock"
        text: root.content ? root.content.statusClock : ""
        style: ZorvaFont.codeFootnote
        color: ZorvaColor.textTertiary
    }
}
