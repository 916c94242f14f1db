import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Content
import Zorva.Media
import Zorva.Agent

// One message of the agent's conversation. The user's: the attached files as
// chips that show the file in the file manager, above the text in a bubble.
// The agent's: its text and tool calls in order, the placeholder of a media
// tool still at work, videos and audio, the status line while it streams,
// then how long it worked and the copy button.
Item {
    id: root
    property AgentMessageContent content: null
    implicitHeight: body.item ? (body.item as Item).implicitHeight : 0

    // Only the parts of the message's own kind are built.
    Loader {
        id: body
        width: parent.width
        sourceComponent: !root.content ? null : root.content.isUser ? userMessage : assistantMessage
    }

    // The two kinds read the message across their components, which the lint
    // sees only in a bound file; this one cannot be bound, since Qt 6.4 does
    // not make bound components through a Loader's sourceComponent
    // (docs/architecture.md, the UI kit).
    // qmllint disable unqualified

    // ---- the user's message ----
    Component {
        id: userMessage
        ColumnLayout {
            id: userColumn
            objectName: "userMessage"
            spacing: ZorvaMetrics.spacingS

            Repeater {
                model: root.content.attachments
                delegate: PlainButton {
                    id: chip
                    required property var modelData
                    objectName: "attachmentChip"
                    Layout.alignment: Qt.AlignRight
                    Layout.maximumWidth: root.width
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: "Показать в файлах"
                    leftPadding: ZorvaMetrics.spacingML
                    rightPadding: ZorvaMetrics.spacingML
                    topPadding: ZorvaMetrics.spacingS
                    bottomPadding: ZorvaMetrics.spacingS
                    onClicked: root.content.reveal(modelData.localPath)
                    contentItem: RowLayout {
                        spacing: ZorvaMetrics.spacingS
                        AppIcon { systemName: chip.modelData.iconName; size: ZorvaMetrics.iconXS; color: ZorvaColor.textSecondary }
                        ZorvaText {
                            Layout.maximumWidth: root.width - 60
                            text: chip.modelData.filename
                            style: ZorvaFont.caption1
                            weight: Font.Medium
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                        }
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: ZorvaColor.scrim(0.22)
                        border.width: 0.5
                        border.color: ZorvaColor.hoverFill
                    }
                    FocusRing { cornerRadius: chip.height / 2 }
                }
            }

            Rectangle {
                id: bubble
                objectName: "userBubble"
                visible: root.content && root.content.userText.length > 0
                Layout.alignment: Qt.AlignRight
                Layout.maximumWidth: root.width
                implicitWidth: Math.min(root.width, userText.implicitWidth + 32)
                implicitHeight: userText.implicitHeight + 20
                radius: ZorvaMetrics.radiusXXL
                color: ZorvaColor.subtleBorder
                border.width: 1
                border.color: ZorvaColor.hoverFill
                TextEdit {
                    id: userText
                    objectName: "userText"
                    x: 16
                    y: 10
                    width: Math.min(implicitWidth, root.width - 32)
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    text: root.content ? root.content.userText : ""
                    color: ZorvaColor.textPrimary
                    selectionColor: ZorvaColor.selectionPurple
                    font: ZorvaFont.body
                }
            }
        }

    }

    // ---- the agent's message ----
    Component {
        id: assistantMessage
        ColumnLayout {
            id: assistantColumn
            objectName: "assistantMessage"
            spacing: 5

            Repeater {
                objectName: "bodyRows"
                model: root.content.body
                delegate: Loader {
                    required property int index
                    required property string kind
                    required property var model
                    Layout.fillWidth: true
                    sourceComponent: kind === "tool" ? toolRow : textRow
                    readonly property var row: model
                    readonly property int rowIndex: index
                    Component {
                        id: textRow
                        // The text is read from the body's row in C++: a growing
                        // reply never passes through the script engine.
                        MarkdownView {
                            objectName: "replyText"
                            width: parent ? parent.width : 0
                            textModel: root.content.body
                            textRow: rowIndex
                            streaming: root.content.isStreaming
                            agentImages: true
                            textColor: ZorvaColor.textPrimary
                        }
                    }
                    Component {
                        id: toolRow
                        InlineToolCallView {
                            width: parent ? parent.width : 0
                            call: row
                        }
                    }
                }
            }

            MediaSkeletonView {
                objectName: "mediaSkeleton"
                visible: root.content && root.content.mediaInProgress
                Layout.fillWidth: true
                Layout.preferredHeight: 280
                Layout.topMargin: ZorvaMetrics.spacingXS
                Layout.bottomMargin: ZorvaMetrics.spacingXS
                skeletonHeight: 280
            }

            Repeater {
                model: root.content ? root.content.videoPaths : []
                delegate: VideoAttachmentView {
                    required property string modelData
                    Layout.preferredWidth: Math.min(480, root.width)
                    Layout.topMargin: ZorvaMetrics.spacingXS
                    Layout.bottomMargin: ZorvaMetrics.spacingXS
                    url: "file://" + encodeURI(modelData)
                    isLocalFile: true
                }
            }

            Repeater {
                model: root.content ? root.content.audioPaths : []
                delegate: AgentAudioPlayerView {
                    required property string modelData
                    Layout.fillWidth: true
                    Layout.topMargin: ZorvaMetrics.spacingXS
                    Layout.bottomMargin: ZorvaMetrics.spacingXS
                    filePath: modelData
                }
            }

            AgentStreamingStatusView {
                objectName: "streamingStatus"
                visible: root.content && root.content.isStreaming && root.content.hasStatus
                content: root.content
            }

            RowLayout {
                objectName: "workedLine"
                visible: root.content && !root.content.isStreaming && root.content.workedText.length > 0
                Layout.topMargin: ZorvaMetrics.spacingXXS
                spacing: ZorvaMetrics.spacingXS
                AppIcon { systemName: "clock"; size: ZorvaMetrics.iconXXS; color: ZorvaColor.textTertiary }
                ZorvaText {
                    objectName: "workedText"
                    text: root.content ? root.content.workedText : ""
                    style: ZorvaFont.caption2
                    color: ZorvaColor.textTertiary
                }
            }

            PlainButton {
                id: copy
                objectName: "copyReplyButton"
                property bool copied: false
                visible: root.content && root.content.showCopy
                Layout.topMargin: ZorvaMetrics.spacingXS
                Accessible.name: "Скопировать"
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: "Скопировать"
                implicitWidth: 22
                implicitHeight: 22
                contentItem: Item {
                    AppIcon {
                        anchors.centerIn: parent
                        systemName: copy.copied ? "checkmark" : "doc.on.doc"
                        size: ZorvaMetrics.iconXS
                        color: copy.copied ? ZorvaColor.success : copy.hovered ? ZorvaColor.textPrimary : ZorvaColor.textTertiary
                        Behavior on color { ColorAnimation { duration: 100; easing.type: Easing.OutQuad } }
                    }
                }
                background: Rectangle {
                    radius: 5
                    color: copy.hovered ? ZorvaColor.hoverFill : "transparent"
                    Behavior on color { ColorAnimation { duration: 100; easing.type: Easing.OutQuad } }
                }
                onClicked: {
                    root.content.copyReply()
                    copied = true
                    // The confirmation ends 1.2 s after the first click; a later click doesn't extend it.
                    if (!copiedReset.running) copiedReset.start()
                }
                Timer { id: copiedReset; interval: 1200; onTriggered: copy.copied = false }
                FocusRing { cornerRadius: 5 }
            }
        }
    }
    // qmllint enable unqualified
}
