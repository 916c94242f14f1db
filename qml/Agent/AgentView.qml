import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Agent

// The agent section's screen: setup while no runtime is installed, the
// install's progress while one runs, else the conversation (the update
// banner, the chips of sessions generating elsewhere, the welcome or the
// messages) above the agent's own composer. It follows the window's agent
// view model, which follows the store's active session.
Item {
    id: root
    objectName: "agentView"
    // The window's state (or a test's stand-in for it); its agent workspace
    // holds the view model. Its type belongs to a module above this one, so
    // reading its workspace is left to the runtime.
    property QtObject controller: null
    readonly property AgentWindowWorkspace workspace: controller ? controller.agent : null // qmllint disable type
    readonly property AgentViewModel viewModel: workspace ? workspace.viewModel : null
    // The runtime updater and session store; none: the app's shared ones.
    property AgentUpdater updater: null
    property AgentSessionStore sessionStore: null
    readonly property alias screen: screen
    // How much of the bottom the composer takes (the window's prompts stand above it).
    readonly property real composerHeight: composer.visible ? composer.height : 0

    AgentScreen {
        id: screen
        updater: root.updater
        sessionStore: root.sessionStore
        viewModel: root.viewModel
    }

    // Each time the section comes into view the session and the runtime are looked at again.
    onVisibleChanged: if (visible) screen.appear()
    Component.onCompleted: if (visible) screen.appear()

    Rectangle {
        anchors.fill: parent
        color: ZorvaColor.background
    }

    // Files dropped on the conversation join the composer's files.
    DropArea {
        objectName: "agentDropArea"
        anchors.fill: parent
        enabled: screen.state === AgentScreen.Conversation
        onEntered: (drag) => { drag.accepted = drag.hasUrls }
        onDropped: (drop) => {
            if (!drop.hasUrls) return
            screen.addFiles(drop.urls)
            drop.accept(Qt.CopyAction)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AgentHistoryNotice {
            objectName: "agentHistoryNotice"
            Layout.fillWidth: true
            screen: screen
        }

        // The screen's states, one at a time, below the notice.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AgentSetupView {
                objectName: "agentSetup"
                anchors.fill: parent
                visible: screen.state === AgentScreen.Setup
                screen: screen
            }

            AgentInstallingView {
                objectName: "agentInstalling"
                anchors.fill: parent
                visible: screen.state === AgentScreen.Installing
                screen: screen
            }

            ColumnLayout {
                objectName: "agentConversation"
                anchors.fill: parent
                spacing: 0
                visible: screen.state === AgentScreen.Conversation

                AgentUpdateBanner {
                    objectName: "agentUpdateBanner"
                    Layout.fillWidth: true
                    visible: screen.showBanner
                    screen: screen
                }
                AgentBackgroundTasksView {
                    objectName: "agentBackgroundTasks"
                    Layout.fillWidth: true
                    screen: screen
                }
                AgentWelcomeView {
                    objectName: "agentWelcome"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: screen.showWelcome
                }
                AgentMessageList {
                    objectName: "agentMessageList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: !screen.showWelcome
                    viewModel: root.viewModel
                }
                AgentComposer {
                    id: composer
                    objectName: "agentComposer"
                    Layout.fillWidth: true
                    screen: screen
                    workspace: root.workspace
                }
            }
        }
    }
}
