pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.ComposerControls
import Zorva.Agent

// The agent's composer: the files to hand over, the task's text (Return
// sends, Shift+Return breaks the line), the agent's model and reasoning
// depth, and send, or stop while the session's run goes on.
Item {
    id: root
    property AgentScreen screen: null
    // The window's agent workspace: its model and depth choice.
    property AgentWindowWorkspace workspace: null
    readonly property AgentViewModel viewModel: screen ? screen.viewModel : null

    implicitHeight: box.implicitHeight + 20

    function takeFocus() { field.forceActiveFocus() }

    Rectangle {
        id: box
        objectName: "agentComposerBox"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: ZorvaMetrics.spacingS
        width: Math.min(1100, Math.max(0, root.width - (root.width >= 640 ? 160 : 32)))
        implicitHeight: column.implicitHeight
        radius: ZorvaMetrics.radiusXXL
        color: ZorvaColor.inputBackground
        border.width: 1
        border.color: field.activeFocus ? ZorvaColor.strongBorder : ZorvaColor.border

        ColumnLayout {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            Flow {
                objectName: "agentComposerFiles"
                Layout.fillWidth: true
                Layout.leftMargin: ZorvaMetrics.spacingL
                Layout.rightMargin: ZorvaMetrics.spacingL
                Layout.topMargin: ZorvaMetrics.spacingML
                visible: root.screen && root.screen.attachments.count > 0
                spacing: ZorvaMetrics.spacingS
                Repeater {
                    model: root.screen ? root.screen.attachments : null
                    delegate: Rectangle {
                        id: file
                        required property string key
                        required property string filename
                        required property string iconName
                        implicitWidth: fileRow.implicitWidth + 16
                        implicitHeight: fileRow.implicitHeight + 10
                        radius: height / 2
                        color: ZorvaColor.hoverFill
                        RowLayout {
                            id: fileRow
                            anchors.centerIn: parent
                            spacing: ZorvaMetrics.spacingS
                            AppIcon { systemName: file.iconName; size: ZorvaMetrics.iconXS; color: ZorvaColor.textSecondary }
                            ZorvaText {
                                text: file.filename
                                style: ZorvaFont.caption1
                                Layout.maximumWidth: 220
                                elide: Text.ElideMiddle
                            }
                            PlainButton {
                                id: remove
                                objectName: "removeAgentFile"
                                Accessible.name: "Убрать файл"
                                contentItem: AppIcon { systemName: "xmark"; size: 9; color: ZorvaColor.textTertiary }
                                onClicked: root.screen.removeFile(file.key)
                                FocusRing { cornerRadius: ZorvaMetrics.radiusXS }
                            }
                        }
                    }
                }
            }

            ScrollView {
                Layout.fillWidth: true
                Layout.leftMargin: 14
                Layout.rightMargin: 14
                Layout.topMargin: ZorvaMetrics.spacingML
                Layout.preferredHeight: Math.min(200, Math.max(24, field.implicitHeight))
                TextArea {
                    id: field
                    objectName: "agentComposerField"
                    placeholderText: "Опишите задачу для агента…"
                    placeholderTextColor: ZorvaColor.textTertiary
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    font: ZorvaFont.body
                    color: ZorvaColor.textPrimary
                    selectionColor: ZorvaColor.selectionPurple
                    background: null
                    padding: 0
                    // One way from the view model; the user's edits go back.
                    text: root.viewModel ? root.viewModel.currentInput : ""
                    onTextChanged: {
                        if (!root.viewModel) return
                        if (text !== root.viewModel.currentInput) root.viewModel.currentInput = text
                        // A text put in from outside (a starter prompt) is continued where it ends.
                        else cursorPosition = length
                    }
                    // Tab moves on through the composer instead of typing a tab.
                    Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    Keys.onReturnPressed: (event) => root.submit(event)
                    Keys.onEnterPressed: (event) => root.submit(event)
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: ZorvaMetrics.spacingML
                Layout.rightMargin: ZorvaMetrics.spacingML
                Layout.topMargin: ZorvaMetrics.spacingS
                Layout.bottomMargin: ZorvaMetrics.spacingM
                spacing: ZorvaMetrics.spacingXS

                InputBarIconButton {
                    objectName: "agentAttachButton"
                    systemImage: "paperclip"
                    tooltip: "Прикрепить файлы"
                    tooltipHub: tips
                    onClicked: picker.open()
                }
                // The menus give way first where the composer is narrow, their
                // names cut short; send stays in reach. (A margin of 4 inside
                // the clip keeps the buttons' focus rings whole.)
                Item {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    Layout.preferredHeight: menus.implicitHeight + 8
                    Layout.topMargin: -4
                    Layout.bottomMargin: -4
                    Layout.leftMargin: -4
                    clip: true
                    RowLayout {
                        id: menus
                        x: 4
                        y: 4
                        width: Math.min(implicitWidth, parent.width - 8)
                        spacing: ZorvaMetrics.spacingXS
                        AgentModelMenuButton {
                            Layout.fillWidth: true
                            Layout.minimumWidth: 48
                            Layout.maximumWidth: implicitWidth
                            agent: root.workspace
                            tooltipHub: tips
                        }
                        ThinkingDepthMenuButton {
                            Layout.fillWidth: true
                            Layout.minimumWidth: 48
                            Layout.maximumWidth: implicitWidth
                            agent: root.workspace
                            tooltipHub: tips
                        }
                    }
                }
                PlainButton {
                    id: sendStop
                    objectName: "agentSendStop"
                    readonly property bool isStop: root.screen && root.screen.isGenerating
                    enabled: isStop || (root.screen && root.screen.canSend)
                    Accessible.name: isStop ? "Остановить" : "Отправить"
                    implicitWidth: 32
                    implicitHeight: 32
                    contentItem: Item {
                        AppIcon {
                            anchors.centerIn: parent
                            systemName: sendStop.isStop ? "stop.fill" : "arrow.up"
                            size: ZorvaMetrics.iconM
                            color: ZorvaColor.primaryButtonText
                        }
                    }
                    background: Rectangle {
                        radius: width / 2
                        color: ZorvaColor.primaryButton
                        opacity: sendStop.enabled ? 1 : 0.35
                    }
                    onClicked: isStop ? root.screen.stop() : root.screen.send()
                    FocusRing { cornerRadius: sendStop.width / 2 }
                }
            }
        }
    }

    function submit(event) {
        if (event.modifiers & Qt.ShiftModifier) {
            event.accepted = false
            return
        }
        event.accepted = true
        if (screen && !screen.isGenerating) screen.send()
    }

    OpenFilesDialog {
        id: picker
        title: "Файлы для агента"
        onAccepted: root.screen.addFiles(selectedFiles)
    }

    TooltipHub { id: tips; space: root }
    InputBarTooltipOverlay {
        anchors.fill: parent
        hub: tips
    }
}
