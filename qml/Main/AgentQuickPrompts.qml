pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Main

// The three starter cards of an empty agent session, with the close button
// above them at the trailing end. They rise in one after another each time
// the block is built.
ColumnLayout {
    id: root
    required property MainWindowController controller
    spacing: ZorvaMetrics.spacingS

    StaggeredReveal {
        Layout.alignment: Qt.AlignRight
        delay: 0
        PlainButton {
            id: close
            objectName: "quickPromptsCloseButton"
            implicitWidth: 22
            implicitHeight: 22
            focusPolicy: Qt.StrongFocus
            Accessible.name: "Скрыть подсказки"
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: "Скрыть подсказки"
            background: Rectangle {
                radius: 11
                color: close.hovered ? ZorvaColor.subtleBorder : ZorvaColor.cardFill
                border.width: 1
                border.color: ZorvaColor.hoverFill
                Behavior on color { ColorAnimation { duration: 120 } }
            }
            contentItem: Item {
                AppIcon {
                    anchors.centerIn: parent
                    systemName: "xmark"
                    size: ZorvaMetrics.iconXXS
                    color: close.hovered ? ZorvaColor.onFill : ZorvaColor.textTertiary
                }
            }
            onClicked: root.controller.dismissQuickPrompts()
            FocusRing { cornerRadius: 11 }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: ZorvaMetrics.spacingML
        Repeater {
            model: root.controller.quickPrompts
            delegate: StaggeredReveal {
                id: reveal
                required property var modelData
                required property int index
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                implicitHeight: card.implicitHeight
                delay: index * 0.07 + 0.06
                AgentQuickPromptCard {
                    id: card
                    objectName: "quickPromptCard" + reveal.index
                    width: reveal.width
                    emoji: reveal.modelData.emoji
                    title: reveal.modelData.title
                    onClicked: root.controller.chooseQuickPrompt(reveal.index)
                }
            }
        }
    }
}
