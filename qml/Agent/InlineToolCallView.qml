import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Agent

// One tool call inside a reply: its symbol, label and input, a spinner while
// it runs or its duration once done; a finished call with output opens
// below the row, as a diff for the file-changing tools, else as text.
// `call`: a body row of AgentMessageContent.
Rectangle {
    id: root
    property var call: ({})
    property bool expanded: false
    readonly property bool canOpen: call.isComplete === true && call.hasOutput === true

    implicitHeight: column.implicitHeight
    radius: 8
    color: ZorvaColor.withOpacity(ZorvaColor.surface, 0.3)
    clip: true

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        PlainButton {
            id: header
            objectName: "toolCallHeader"
            Layout.fillWidth: true
            Layout.topMargin: 2
            Accessible.name: root.call.label || ""
            leftPadding: 10
            rightPadding: 10
            topPadding: 6
            bottomPadding: 6
            onClicked: if (root.canOpen) root.expanded = !root.expanded
            contentItem: RowLayout {
                spacing: 6
                AppIcon {
                    Layout.preferredWidth: 14
                    systemName: root.call.icon || "gearshape"
                    size: 11
                    color: root.call.isComplete ? ZorvaColor.textSecondary : ZorvaColor.accentAdaptive
                }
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
                AppIcon {
                    visible: root.call.hasOutput === true
                    systemName: root.expanded ? "chevron.up" : "chevron.right"
                    size: 10
                    color: ZorvaColor.textTertiary
                }
            }
            FocusRing { cornerRadius: 8 }
        }

        Loader {
            objectName: "toolCallOutput"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            active: root.expanded && root.call.hasOutput === true
            visible: active
            opacity: active ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
            sourceComponent: root.call.opensAsDiff ? diffOutput : textOutput
        }
    }

    Component {
        id: diffOutput
        AgentDiffOutputView {
            output: root.call.output || ""
            filePath: root.call.input || ""
        }
    }
    Component {
        id: textOutput
        Rectangle {
            implicitHeight: Math.min(200, outputText.implicitHeight + 16)
            radius: 6
            color: ZorvaColor.codeBlockBackground
            clip: true
            Flickable {
                id: flick
                anchors.fill: parent
                contentHeight: outputText.implicitHeight + 16
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                TextEdit {
                    id: outputText
                    objectName: "toolCallOutputText"
                    x: 8
                    y: 8
                    width: flick.width - 16
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.WrapAnywhere
                    text: root.call.outputShown || ""
                    font: ZorvaFont.codeFootnote
                    color: ZorvaColor.textSecondary
                    selectionColor: ZorvaColor.selectionPurple
                }
            }
        }
    }
}
