import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Agent

// One tool call inside a reply: its symbol, label and input, a spinner while
// it runs or its duration once done; a finished call with output opens
// below the row, as a diff for the file-changing tools, else as text.
// `call`: a body row of AgentMessageContent.
ToolCallFrame {
    id: root
    property alias expanded: root.open

    headerName: "toolCallHeader"
    accessibleName: call.label || ""
    headerTopMargin: 2
    headerSpacing: 6
    color: ZorvaColor.withOpacity(ZorvaColor.surface, 0.3)
    clip: true

    ToolCallIcon { call: root.call }
    ZorvaText {
        objectName: "toolCallLabel"
        text: root.call.label || ""
        style: ZorvaFont.subheadline
        weight: Font.Medium
        color: ZorvaColor.textSecondary
        Layout.maximumWidth: root.width / 2
        elide: Text.ElideRight
    }
    ZorvaText {
        objectName: "toolCallInput"
        visible: text.length > 0
        Layout.fillWidth: true
        text: root.call.inputSummary || ""
        style: ZorvaFont.codeSmall
        color: ZorvaColor.textTertiary
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Item { Layout.fillWidth: true; visible: !(root.call.inputSummary && root.call.inputSummary.length > 0) }
    BusyIndicator {
        visible: !root.call.isComplete
        running: visible
        implicitWidth: 14
        implicitHeight: 14
        padding: 0
    }
    ZorvaText {
        objectName: "toolCallDuration"
        visible: text.length > 0
        text: root.call.durationText || ""
        style: ZorvaFont.codeFootnote
        color: ZorvaColor.textTertiary
    }
    ToolCallChevron { call: root.call; open: root.open }

    below: Loader {
        objectName: "toolCallOutput"
        Layout.fillWidth: true
        Layout.leftMargin: ZorvaMetrics.spacingXXL
        active: root.open && root.call.hasOutput === true
        visible: active
        opacity: active ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
        sourceComponent: root.call.opensAsDiff ? diffOutput : textOutput
    }

    // The outputs read the call across their components, which the lint sees
    // only in a bound file; this one cannot be bound, since Qt 6.4 does not
    // make bound components through the Loader's sourceComponent
    // (docs/architecture.md, the UI kit).
    // qmllint disable unqualified
    Component {
        id: diffOutput
        AgentDiffOutputView {
            output: root.call.output || ""
            filePath: root.call.input || ""
        }
    }
    Component {
        id: textOutput
        ToolCallOutputText {
            text: root.call.outputShown || ""
            textName: "toolCallOutputText"
        }
    }
    // qmllint enable unqualified
}
