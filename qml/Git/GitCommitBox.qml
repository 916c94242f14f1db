import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Git

// The commit box: the message (one to four lines, then it scrolls), the
// button that has the agent's model write it, and Commit, enabled once the
// message has more than white space. Ctrl+Return in the field commits.
ColumnLayout {
    id: box
    required property GitPanelViewModel panel
    spacing: ZorvaMetrics.spacingM

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: messageRow.implicitHeight + 16
        radius: ZorvaMetrics.radiusS
        color: ZorvaColor.surface
        border.width: messageField.activeFocus ? 1.5 : 0.5
        border.color: messageField.activeFocus ? ZorvaColor.accentAdaptive : ZorvaColor.subtleBorder
        RowLayout {
            id: messageRow
            anchors.fill: parent
            anchors.margins: ZorvaMetrics.spacingM
            spacing: 0
            ScrollView {
                id: messageScroll
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                Layout.preferredHeight: Math.min(messageField.implicitHeight, 4 * messageField.lineHeight + 2)
                contentWidth: availableWidth
                // Lines wrap: no sideways bar lying over the text and taking its clicks.
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                TextArea {
                    id: messageField
                    // The whole box takes clicks, not only the typed text.
                    width: messageScroll.availableWidth
                    objectName: "commitMessageField"
                    readonly property real lineHeight: fontMetrics.lineSpacing
                    padding: 0
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font: ZorvaFont.caption1
                    color: ZorvaColor.textPrimary
                    placeholderText: "Сообщение коммита..."
                    placeholderTextColor: ZorvaColor.textTertiary
                    selectByMouse: true
                    background: null
                    Accessible.name: "Сообщение коммита"
                    text: box.panel.commitMessage
                    onTextChanged: if (text !== box.panel.commitMessage) box.panel.commitMessage = text
                    // Tab leaves the field, as in every other field of the panel.
                    Keys.onTabPressed: (event) => {
                        event.accepted = true
                        nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    }
                    Keys.onBacktabPressed: (event) => {
                        event.accepted = true
                        nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    }
                    Keys.onPressed: (event) => {
                        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                && (event.modifiers & Qt.ControlModifier)) {
                            event.accepted = true
                            box.panel.startCommit()
                        }
                    }
                    FontMetrics { id: fontMetrics; font: messageField.font }
                }
            }
            PlainButton {
                id: generateButton
                objectName: "generateButton"
                Layout.alignment: Qt.AlignTop
                focusPolicy: Qt.StrongFocus
                enabled: !box.panel.isGeneratingMessage
                implicitWidth: 18
                implicitHeight: 18
                Accessible.name: "Сгенерировать сообщение из изменений"
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: "Сгенерировать сообщение из изменений"
                onClicked: box.panel.startGenerateMessage()
                contentItem: Item {
                    AppIcon {
                        anchors.centerIn: parent
                        visible: !box.panel.isGeneratingMessage
                        systemName: "sparkles"
                        size: ZorvaMetrics.iconS
                        color: ZorvaColor.accentAdaptive
                    }
                    BusyIndicator {
                        anchors.centerIn: parent
                        visible: box.panel.isGeneratingMessage
                        running: visible
                        implicitWidth: 16
                        implicitHeight: 16
                        padding: 0
                    }
                }
                FocusRing { cornerRadius: ZorvaMetrics.radiusXS }
            }
        }
    }

    PlainButton {
        id: commitButton
        objectName: "commitButton"
        Layout.fillWidth: true
        focusPolicy: Qt.StrongFocus
        enabled: box.panel.hasMessage
        topPadding: ZorvaMetrics.spacingS
        bottomPadding: ZorvaMetrics.spacingS
        Accessible.name: "Commit"
        onClicked: box.panel.startCommit()
        contentItem: RowLayout {
            spacing: 5
            Item { Layout.fillWidth: true; implicitHeight: 1 }
            AppIcon {
                systemName: "checkmark"
                size: ZorvaMetrics.iconXS
                color: commitButton.enabled ? ZorvaColor.textOnBrightFill : ZorvaColor.textTertiary
            }
            ZorvaText {
                text: "Commit"
                style: ZorvaFont.caption1
                weight: Font.DemiBold
                color: commitButton.enabled ? ZorvaColor.textOnBrightFill : ZorvaColor.textTertiary
            }
            Item { Layout.fillWidth: true; implicitHeight: 1 }
        }
        background: Rectangle {
            radius: ZorvaMetrics.radiusS
            color: commitButton.enabled ? ZorvaColor.brightFill : ZorvaColor.surface
            border.width: commitButton.enabled ? 0.5 : 0
            border.color: ZorvaColor.subtleBorder
        }
        FocusRing { cornerRadius: ZorvaMetrics.radiusS }
    }
}
