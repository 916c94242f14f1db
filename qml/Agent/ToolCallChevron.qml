import QtQuick
import Zorva.Ui

// Whether a tool call's output is open, shown on calls that have one.
AppIcon {
    property var call: ({})
    property bool open: false
    property string closedSymbol: "chevron.right"
    visible: call.hasOutput === true
    systemName: open ? "chevron.up" : closedSymbol
    size: ZorvaMetrics.iconXXS
    color: ZorvaColor.textTertiary
}
