import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// A tool call's symbol: accented while the call runs.
AppIcon {
    property var call: ({})
    Layout.preferredWidth: 14
    systemName: call.icon || "gearshape"
    size: ZorvaMetrics.iconXS
    color: call.isComplete ? ZorvaColor.textSecondary : ZorvaColor.accentAdaptive
}
