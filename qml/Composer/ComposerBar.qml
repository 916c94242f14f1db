import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Composer
import Zorva.ComposerControls

// The composer at the bottom of the chat and agent sections: top to bottom
// the image to edit, the pending files, the mode chip, the text field and
// the buttons row (attach, model menu, reasoning-depth menu in the agent
// section, the send and stop control). Everything it shows comes from the
// window's ComposerController; the buttons and menus are the composer
// controls, which publish their tooltips to the bar's one hub (hidden while
// any menu is open). The chat section shows the chat model menu, the agent
// section (when the window has an agent workspace) the agent's model and
// reasoning-depth menus: never both, since both model menus use Ctrl+Shift+M.
Item {
    id: composerBar
    objectName: "composerBar"
    // The window's state; the composer is its `composer`. Its type belongs to a
    // module above this one, so what is read of it is left to the runtime.
    property QtObject controller: null
    readonly property ComposerController composer: controller ? controller.composer : null // qmllint disable type
    readonly property bool isAgent: composer !== null && composer.isAgent

    readonly property bool dropTargeted: controller ? controller.isInputDropTargeted : false // qmllint disable type

    // Opens the file dialog of the attach button (also its Ctrl+U).
    function openFilePicker() { picker.open() }

    implicitHeight: box.implicitHeight + 20

    Rectangle {
        id: box
        objectName: "composerBox"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: ZorvaMetrics.spacingML
        width: Math.min(1100, Math.max(0, composerBar.width - 160))
        implicitHeight: column.implicitHeight
        height: implicitHeight
        radius: ZorvaMetrics.radiusXXL
        color: composerBar.dropTargeted ? ZorvaColor.withOpacity(ZorvaColor.accentBlue, 0.15) : ZorvaColor.inputBackground
        border.width: composerBar.dropTargeted ? 2 : 1
        border.color: composerBar.dropTargeted ? ZorvaColor.accentBlue : ZorvaColor.border
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }
        Behavior on border.color { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }

        ColumnLayout {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            AttachmentPreviews {
                objectName: "attachmentPreviews"
                Layout.fillWidth: true
                composer: composerBar.composer
            }

            ModeChip {
                objectName: "modeChip"
                // InputMode's values: see SendStopButton on Qt 6.4 and foreign namespaces.
                visible: composerBar.composer && composerBar.composer.inputMode !== InputMode.None // qmllint disable unqualified
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: composerBar.composer && composerBar.composer.hasAttachments ? 0 : 8
                Layout.leftMargin: ZorvaMetrics.spacingL
                Layout.rightMargin: ZorvaMetrics.spacingL
                composer: composerBar.composer
            }

            // Why the last file was not attached: stays until the view model
            // lets it go (3 s) or the user closes it.
            Rectangle {
                id: errorLine
                objectName: "composerError"
                visible: composerBar.composer && composerBar.composer.errorText.length > 0
                Layout.fillWidth: true
                Layout.topMargin: ZorvaMetrics.spacingM
                Layout.leftMargin: ZorvaMetrics.spacingL
                Layout.rightMargin: ZorvaMetrics.spacingL
                implicitHeight: errorRow.implicitHeight + 16
                radius: ZorvaMetrics.radiusML
                color: ZorvaColor.withOpacity(ZorvaColor.warning, 0.15)
                RowLayout {
                    id: errorRow
                    anchors.fill: parent
                    anchors.margins: ZorvaMetrics.spacingM
                    spacing: ZorvaMetrics.spacingM
                    AppIcon { systemName: "exclamationmark.triangle.fill"; size: ZorvaMetrics.iconM; color: ZorvaColor.warning }
                    ZorvaText {
                        objectName: "composerErrorText"
                        Layout.fillWidth: true
                        text: composerBar.composer ? composerBar.composer.errorText : ""
                        style: ZorvaFont.subheadline
                        wrapMode: Text.Wrap
                        color: ZorvaColor.textPrimary
                    }
                    PlainButton {
                        objectName: "composerErrorClose"
                        Accessible.name: "Скрыть"
                        contentItem: AppIcon { systemName: "xmark"; size: ZorvaMetrics.iconXS; color: ZorvaColor.textTertiary }
                        onClicked: composerBar.composer.dismissError()
                        FocusRing { cornerRadius: ZorvaMetrics.radiusXS }
                    }
                }
            }

            ComposerTextField {
                id: field
                objectName: "composerField"
                Layout.fillWidth: true
                Layout.leftMargin: 14
                Layout.rightMargin: 14
                Layout.topMargin: ZorvaMetrics.spacingL
                Layout.bottomMargin: ZorvaMetrics.spacingM
                composer: composerBar.composer
                controller: composerBar.controller
            }

            RowLayout {
                objectName: "composerButtons"
                Layout.fillWidth: true
                Layout.leftMargin: ZorvaMetrics.spacingML
                Layout.rightMargin: ZorvaMetrics.spacingML
                Layout.bottomMargin: ZorvaMetrics.spacingM
                spacing: ZorvaMetrics.spacingXS

                AttachButton {
                    tooltipHub: tips
                    onClicked: composerBar.openFilePicker()
                }
                // The sheet of input modes and attachment sources.
                InputBarIconButton {
                    objectName: "modesButton"
                    systemImage: "slider.horizontal.3"
                    tooltip: "Режимы и вложения"
                    tooltipHub: tips
                    onClicked: composerBar.composer.showingAttachmentSheet = true
                }
                ChatModelMenuButton {
                    visible: !composerBar.isAgent
                    enabled: visible
                    viewModel: composerBar.controller ? composerBar.controller.chat : null // qmllint disable type
                    tooltipHub: tips
                }
                AgentModelMenuButton {
                    visible: composerBar.isAgent
                    enabled: visible
                    agent: composerBar.isAgent ? composerBar.controller.agent : null // qmllint disable type
                    tooltipHub: tips
                }
                ThinkingDepthMenuButton {
                    visible: composerBar.isAgent
                    enabled: visible
                    agent: composerBar.isAgent ? composerBar.controller.agent : null // qmllint disable type
                    tooltipHub: tips
                }
                Item { Layout.fillWidth: true }
                SendStopButton {
                    objectName: "sendStop"
                    composer: composerBar.composer
                }
            }
        }
    }

    // Ctrl+Return sends from anywhere in the window, only while the send
    // button is shown (never a stop button).
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        // SendVariant's values: see SendStopButton on Qt 6.4 and foreign namespaces.
        enabled: composerBar.visible && composerBar.composer !== null && composerBar.composer.sendVariant === SendVariant.Send // qmllint disable unqualified
        onActivated: composerBar.composer.submitByShortcut()
    }

    FilePicker {
        id: picker
        onPicked: (urls) => composerBar.composer.importFiles(urls)
    }

    AttachmentSheet {
        id: sheet
        objectName: "attachmentSheet"
        composer: composerBar.composer
    }

    // The hovered control's tooltip, 20 points above its top edge.
    TooltipHub { id: tips; space: composerBar }
    InputBarTooltipOverlay {
        objectName: "tooltipOverlay"
        anchors.fill: parent
        hub: tips
    }

    // Focus requests of the window (a new chat, a dropped file, back from the sheet).
    Connections {
        target: composerBar.controller
        ignoreUnknownSignals: true
        function onInputFocusRequested() { field.takeFocus() }
    }
    Component.onCompleted: if (composer) composer.appeared()
}
