import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Git
import Zorva.Agent

// The agent's right-hand panel: the git panel of the working folder, a
// terminal in it, the agent's tool calls and its plan. All four stay built;
// only the selected one shows and takes input, so the terminal's shell, the
// git panel and the scroll positions live through a change of tab.
Item {
    id: root
    objectName: "agentSidebar"
    // The window's state (or a test's stand-in for it); its type belongs to a
    // module above this one, so reading its workspace is left to the runtime.
    property QtObject controller: null
    readonly property AgentWindowWorkspace workspace: controller ? controller.agent : null // qmllint disable type
    readonly property AgentViewModel viewModel: workspace ? workspace.viewModel : null
    // The tabs in the toolbar's order (AgentSidebarTab): git, terminal, tasks, plan.
    readonly property int tab: workspace ? workspace.sidebarTab : 0

    AgentSidebarModel {
        id: panel
        viewModel: root.viewModel
    }
    readonly property alias panel: panel

    GitPanel {
        objectName: "gitPanel"
        anchors.fill: parent
        visible: root.tab === 0
        workingDirectory: panel.workingDirectory
        toolCallCount: panel.completedToolCallCount
    }

    // The terminal brings its own dark backdrop and insets.
    Item {
        objectName: "terminalPanel"
        anchors.fill: parent
        visible: root.tab === 1
        AgentTerminalView {
            objectName: "agentTerminal"
            anchors.fill: parent
            workingDirectory: panel.workingDirectory
        }
    }

    Item {
        objectName: "tasksPanel"
        anchors.fill: parent
        visible: root.tab === 2

        AgentSidebarEmptyState {
            objectName: "tasksEmpty"
            anchors.fill: parent
            visible: !panel.hasMessages
            icon: "checklist"
            text: "Задачи появятся когда агент начнёт работу"
        }
        ListView {
            id: tasks
            objectName: "tasksList"
            anchors.fill: parent
            visible: panel.hasMessages
            clip: true
            spacing: ZorvaMetrics.spacingXXS
            topMargin: ZorvaMetrics.spacingM
            bottomMargin: ZorvaMetrics.spacingM
            boundsBehavior: Flickable.StopAtBounds
            model: panel.tasks
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            // The rows read the lists and the row across their components, which
            // the lint sees only in a bound file; this one cannot be bound, since
            // Qt 6.4 does not make bound components through a Loader's
            // sourceComponent (docs/architecture.md, the UI kit).
            delegate: Loader {
                required property string kind
                required property var model
                readonly property var row: model
                x: 12
                width: tasks.width - 24 // qmllint disable unqualified
                sourceComponent: kind === "section" ? sectionLabel : callRow
                // qmllint disable unqualified
                Component {
                    id: sectionLabel
                    ZorvaText {
                        objectName: "tasksSection"
                        topPadding: ZorvaMetrics.spacingM
                        bottomPadding: ZorvaMetrics.spacingXS
                        text: (row.title || "").toUpperCase()
                        style: ZorvaFont.caption2
                        weight: Font.DemiBold
                        color: ZorvaColor.textTertiary
                    }
                }
                Component {
                    id: callRow
                    SidebarToolCallRow { call: row }
                }
                // qmllint enable unqualified
            }
            // A new call scrolls the list to its end; a call finishing does not.
            Connections {
                target: panel
                property int lastCount: panel.toolCallCount
                function onChanged() {
                    if (panel.toolCallCount === lastCount) return
                    lastCount = panel.toolCallCount
                    // Qt 6.4's qmllint cannot tell Qt.callLater is a method.
                    Qt.callLater(tasks.positionViewAtEnd) // qmllint disable type
                }
            }
        }
    }

    Item {
        objectName: "planPanel"
        anchors.fill: parent
        visible: root.tab === 3
        readonly property int count: root.viewModel ? root.viewModel.plan.count : 0

        AgentSidebarEmptyState {
            objectName: "planEmpty"
            anchors.fill: parent
            visible: parent.count === 0
            icon: "list.bullet.clipboard"
            text: "План появится когда агент начнёт планировать задачу"
        }
        ListView {
            id: plan
            objectName: "planList"
            anchors.fill: parent
            visible: parent.count > 0
            clip: true
            spacing: ZorvaMetrics.spacingXS
            topMargin: ZorvaMetrics.spacingM
            bottomMargin: ZorvaMetrics.spacingM
            boundsBehavior: Flickable.StopAtBounds
            model: root.viewModel ? root.viewModel.plan : null
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: RowLayout {
                id: step
                required property string text
                required property bool isCompleted
                objectName: "planRow"
                x: 12
                width: plan.width - 24 // qmllint disable unqualified
                spacing: ZorvaMetrics.spacingM
                AppIcon {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: ZorvaMetrics.spacingS
                    systemName: step.isCompleted ? "checkmark.circle.fill" : "circle"
                    size: ZorvaMetrics.iconM
                    color: step.isCompleted ? ZorvaColor.success : ZorvaColor.textTertiary
                }
                Text {
                    objectName: "planText"
                    Layout.fillWidth: true
                    Layout.topMargin: ZorvaMetrics.spacingS
                    Layout.bottomMargin: ZorvaMetrics.spacingS
                    text: step.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Qt.font({ family: ZorvaFont.family, pixelSize: ZorvaFont.subheadline.pixelSize, strikeout: step.isCompleted })
                    color: step.isCompleted ? ZorvaColor.textSecondary : ZorvaColor.textPrimary
                }
            }
        }
    }
}
