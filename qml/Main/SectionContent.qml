pragma ComponentBehavior: Bound
import QtQuick
import Zorva.Ui
import Zorva.Main

// What the detail column shows for the selected section (the agent screen is
// a layer of its own in HomeView). Each section's view comes from its own
// area as a component; a section whose views do not exist yet shows nothing.
Item {
    id: root
    required property MainWindowController controller
    property Component transcript: null
    property Component mediaSection: null
    property Component projectsSection: null
    property Component projectDetail: null
    property Component skillsSection: null
    // The toolbar's middle, for a section's own control there.
    property Item toolbarCenter: null

    readonly property int section: controller.navigation.selectedSection
    readonly property bool inProject: controller.chat.activeProjectId !== undefined

    Rectangle {
        anchors.fill: parent
        color: ZorvaColor.background
        // SidebarSection's values: see HomeView on Qt 6.4 and foreign enumerations.
        visible: root.section !== SidebarSection.AgentSkills // qmllint disable unqualified
    }

    // The chat screen: built anew when the chat moves into or out of a project.
    Item {
        id: chats
        objectName: "chatSection"
        anchors.fill: parent
        visible: root.section === SidebarSection.Chats // qmllint disable unqualified

        // The transcript, filling the section. A Repeater makes it, as Qt 6.4's
        // Loader cannot make the bound component it is; another model, when
        // the chat moves into or out of a project, makes it anew.
        Repeater {
            objectName: "transcriptHost"
            model: [root.inProject]
            delegate: root.transcript
        }

        GenerationErrorBanner {
            objectName: "generationErrorBanner"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: ZorvaMetrics.spacingL
            width: Math.min(parent.width - 40, 720)
            text: root.controller.chat.generationError
        }

        ScrollToBottomButton {
            objectName: "scrollToBottomButton"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 56 + 16
            shown: root.controller.scrollToBottomVisible
            streaming: root.controller.scrollToBottomStreaming
            onClicked: root.controller.scrollToBottomPressed()
        }
    }

    Loader {
        objectName: "mediaSection"
        anchors.fill: parent
        active: root.section === SidebarSection.Media // qmllint disable unqualified
        sourceComponent: root.mediaSection
        readonly property MainWindowController controller: root.controller
        readonly property Item toolbarCenter: root.toolbarCenter
    }
    Loader {
        objectName: "projectsSection"
        anchors.fill: parent
        active: root.section === SidebarSection.Projects // qmllint disable unqualified
        // A page per project: another project builds a fresh one.
        sourceComponent: root.controller.navigation.selectedProjectId === undefined ? root.projectsSection : null
        readonly property MainWindowController controller: root.controller
    }
    Repeater {
        model: root.section === SidebarSection.Projects && root.controller.navigation.selectedProjectId !== undefined // qmllint disable unqualified
               ? [root.controller.navigation.selectedProjectId] : []
        delegate: Loader {
            required property var modelData
            readonly property var projectId: modelData
            readonly property MainWindowController controller: root.controller
            anchors.fill: parent
            sourceComponent: root.projectDetail
        }
    }
    Loader {
        objectName: "skillsSection"
        anchors.fill: parent
        active: root.section === SidebarSection.AgentSkills // qmllint disable unqualified
        sourceComponent: root.skillsSection
        readonly property MainWindowController controller: root.controller
    }
}
