pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Main

// The detail column's toolbar: the chat/agent switch, the new chat (or new
// agent session) button and, in the agent section, the agent panel's controls.
// Where the bar is short of room the panel's tabs give way first, down to
// their symbols (a tab may name its `minimumWidth`); the buttons keep theirs.
Item {
    id: root
    required property MainWindowController controller
    // One button per panel tab, supplied by the agent's views (tab, selected, action).
    property Component agentTabButton: null

    implicitHeight: 44
    // The middle of the bar, where a section may put its own control (the
    // media section's tabs); empty otherwise.
    readonly property Item centerSlot: centerSlot

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: ZorvaMetrics.spacingL
        anchors.rightMargin: ZorvaMetrics.spacingL
        spacing: ZorvaMetrics.spacingM

        ModeSwitch {
            objectName: "modeSwitch"
            // Its halves still hold "Чат" and "Агент".
            Layout.fillWidth: true
            Layout.minimumWidth: 110
            Layout.maximumWidth: implicitWidth
            agentSide: root.controller.navigation.isAgentSide
            onChatPressed: root.controller.navigation.switchToChat()
            onAgentPressed: root.controller.navigation.switchToAgent()
        }

        ToolbarButton {
            id: newChatButton
            objectName: "newChatButton"
            Layout.minimumWidth: implicitWidth
            systemName: "square.and.pencil"
            help: root.controller.navigation.newChatHelp
            onClicked: root.controller.newChatOrSession()
        }

        Item { Layout.fillWidth: true }

        RowLayout {
            objectName: "agentPanelControls"
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            visible: root.controller.agentPanelControlsVisible
            spacing: ZorvaMetrics.spacingXXS

            ToolbarButton {
                objectName: "showAgentPanelButton"
                Layout.minimumWidth: implicitWidth
                visible: root.controller.hasAgent && !root.controller.agent.showSidebar
                systemName: "sidebar.right"
                iconSize: 14
                help: "Показать панель"
                onClicked: root.controller.setAgentPanelShown(true)
            }
            // The tabs stay made and only hide with the panel: a Repeater
            // emptied while the row lays itself out leaves the layout with
            // items already freed.
            Repeater {
                model: root.agentTabButton
                       // AgentSidebarTab's values: see HomeView on Qt 6.4 and foreign enumerations.
                       ? [AgentSidebarTab.Git, AgentSidebarTab.Terminal, AgentSidebarTab.Tasks, AgentSidebarTab.Plan] // qmllint disable unqualified
                       : []
                delegate: Loader {
                    required property int modelData
                    readonly property int tab: modelData
                    readonly property bool isSelected: root.controller.hasAgent && root.controller.agent.sidebarTab === modelData
                    visible: root.controller.hasAgent && root.controller.agent.showSidebar
                    function select() { root.controller.selectAgentPanelTab(modelData) }
                    sourceComponent: root.agentTabButton
                    Layout.fillWidth: true
                    // The tab button is a view of a module above this one: read at run time.
                    Layout.minimumWidth: item && item.minimumWidth !== undefined ? item.minimumWidth : implicitWidth // qmllint disable type
                    Layout.maximumWidth: implicitWidth
                }
            }
            ToolbarButton {
                objectName: "hideAgentPanelButton"
                Layout.minimumWidth: implicitWidth
                visible: root.controller.hasAgent && root.controller.agent.showSidebar
                systemName: "sidebar.trailing"
                iconSize: 14
                implicitWidth: 26
                help: "Скрыть панель"
                onClicked: root.controller.setAgentPanelShown(false)
            }
        }
    }

    Item {
        id: centerSlot
        objectName: "toolbarCenterSlot"
        // In the middle of the bar, but never over the buttons at its start.
        x: Math.max(newChatButton.x + newChatButton.width + 12 + ZorvaMetrics.spacingM, (parent.width - width) / 2)
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
