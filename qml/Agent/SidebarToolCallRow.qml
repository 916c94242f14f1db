import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Agent

// One line of the tasks list: a spinner or a green dot, the tool's symbol,
// name and input; once done its duration, and a finished call with output
// opens the start of it below. `call`: a tasks row of AgentSidebarModel.
ToolCallFrame {
    id: root
    property alias showOutput: root.open

    headerName: "sidebarCallHeader"
    accessibleName: call.toolName || ""
    headerPadding: 8
    headerSpacing: 8
    radius: ZorvaMetrics.radiusS
    color: call.isComplete ? "transparent" : ZorvaColor.withOpacity(ZorvaColor.surface, 0.3)

    Item {
        Layout.preferredWidth: 6
        Layout.preferredHeight: 12
        Rectangle {
            anchors.centerIn: parent
            visible: root.call.isComplete === true
            width: 6
            height: 6
            radius: 3
            color: ZorvaColor.withOpacity(ZorvaColor.success, 0.8)
        }
        BusyIndicator {
            anchors.centerIn: parent
            visible: root.call.isComplete !== true
            running: visible
            width: 12
            height: 12
            padding: 0
        }
    }
    ToolCallIcon { call: root.call }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: ZorvaMetrics.spacingXXS
        ZorvaText {
            objectName: "sidebarCallName"
            Layout.fillWidth: true
            text: root.call.toolName || ""
            style: ZorvaFont.caption1
            weight: Font.Medium
            elide: Text.ElideRight
        }
        ZorvaText {
            objectName: "sidebarCallInput"
            Layout.fillWidth: true
            visible: text.length > 0
            text: root.call.inputSummary || ""
            style: ZorvaFont.codeFootnote
            color: ZorvaColor.textTertiary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    ColumnLayout {
        visible: root.call.isComplete === true
        spacing: 1
        ZorvaText {
            objectName: "sidebarCallDuration"
            Layout.alignment: Qt.AlignRight
            visible: text.length > 0
            text: root.call.durationText || ""
            style: ZorvaFont.codeMicro
            color: ZorvaColor.textTertiary
        }
        ToolCallChevron {
            Layout.alignment: Qt.AlignRight
            call: root.call
            open: root.open
            closedSymbol: "chevron.down"
            size: 9
        }
    }

    below: ToolCallOutputText {
        objectName: "sidebarCallOutput"
        Layout.fillWidth: true
        Layout.leftMargin: ZorvaMetrics.spacingM
        Layout.rightMargin: ZorvaMetrics.spacingM
        Layout.bottomMargin: ZorvaMetrics.spacingXS
        visible: root.open && root.call.hasOutput === true
        opacity: visible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
        maxHeight: 150
        text: root.open ? (root.call.outputShown || "") : ""
    }
}
