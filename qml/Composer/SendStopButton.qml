import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Composer

// The round control at the right end of the buttons row: send while nothing
// is generated; stop while a chat answer streams; in the agent section while
// the agent works, a small stop button beside the send button (the agent
// takes further messages).
RowLayout {
    id: root
    property ComposerController composer: null
    // SendVariant's values: Qt 6.4 describes a namespace named from another
    // library as a value type, whose enums its qmllint does not look up.
    readonly property int variant: composer ? composer.sendVariant : SendVariant.Send // qmllint disable unqualified
    readonly property bool canSend: composer ? composer.canSend : false
    spacing: ZorvaMetrics.spacingS

    // Agent stop.
    PlainButton {
        id: agentStop
        objectName: "agentStopButton"
        visible: root.variant === SendVariant.AgentStopAndSend // qmllint disable unqualified
        implicitWidth: 22
        implicitHeight: 22
        Accessible.name: "Остановить агента"
        ToolTip.visible: hovered
        ToolTip.text: "Остановить агента"
        ToolTip.delay: 500
        contentItem: Item {
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: ZorvaColor.surface
                border.width: 0.5
                border.color: ZorvaColor.border
            }
            AppIcon { anchors.centerIn: parent; systemName: "stop.fill"; size: 9; color: ZorvaColor.textSecondary }
        }
        FocusRing { cornerRadius: 11 }
        onClicked: root.composer.stop()
    }

    // Send (both sections) or chat stop.
    PlainButton {
        id: main
        objectName: root.variant === SendVariant.ChatStop ? "stopButton" : "sendButton" // qmllint disable unqualified
        readonly property bool isStop: root.variant === SendVariant.ChatStop // qmllint disable unqualified
        readonly property bool agentSend: root.variant === SendVariant.AgentStopAndSend // qmllint disable unqualified
        enabled: isStop || root.canSend
        implicitWidth: 30
        implicitHeight: 30
        Accessible.name: isStop ? "Остановить" : "Отправить"
        scale: hovered && enabled ? 1.08 : 1.0
        opacity: hovered && enabled ? 0.9 : 1.0
        Behavior on scale { NumberAnimation { duration: 120 } }
        contentItem: Item {
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: main.isStop || root.canSend ? ZorvaColor.textPrimary
                     : main.agentSend ? ZorvaColor.surface
                     : ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.3)
            }
            AppIcon {
                anchors.centerIn: parent
                systemName: main.isStop ? "stop.fill" : "arrow.up"
                size: main.isStop ? 12 : 14
                color: main.isStop || root.canSend ? ZorvaColor.background : ZorvaColor.textTertiary
            }
        }
        FocusRing { cornerRadius: 15 }
        onClicked: isStop ? root.composer.stop() : root.composer.send()
    }
}
