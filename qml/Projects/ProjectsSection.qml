import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Projects

// The projects section of the main window, whole: the list of projects and,
// once one is chosen, its page with a way back. Give it the window's
// ProjectsViewModel and ChatViewModel; when the user opens or starts a chat
// of a project it asks the window to show its chats (chatSectionRequested).
// selectedProjectId can be set from outside (the sidebar's project list).
FocusScope {
    id: root
    objectName: "projectsSection"
    required property ProjectsViewModel projectsViewModel
    property QtObject chatViewModel: null
    property var selectedProjectId: null
    signal chatSectionRequested()
    // The window's own choice of project follows these: the list was asked
    // for (the page's "Проекты"), or a project was opened from the list.
    signal listRequested()
    signal projectOpened(var projectId, string name)

    property int listRevision: 0
    readonly property var selectedProject: {
        root.listRevision
        return selectedProjectId === null ? null : root.projectsViewModel.projectById(selectedProjectId)
    }

    function showProject(projectId) { selectedProjectId = projectId }
    onSelectedProjectIdChanged: {
        pageLoader.active = false
        pageLoader.active = selectedProjectId !== null
    }
    function showList() {
        selectedProjectId = null
        listRequested()
    }

    Rectangle {
        anchors.fill: parent
        color: ZorvaColor.background
    }

    ProjectsView {
        id: listView
        anchors.fill: parent
        visible: root.selectedProjectId === null
        focus: visible
        viewModel: root.projectsViewModel
        selectedProjectId: root.selectedProjectId
        onProjectSelected: (project) => {
            root.selectedProjectId = project.id
            root.projectOpened(project.id, project.name)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        visible: root.selectedProjectId !== null
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: ZorvaMetrics.spacingXL
            Layout.rightMargin: ZorvaMetrics.spacingSection
            Layout.topMargin: ZorvaMetrics.spacingL
            spacing: ZorvaMetrics.spacingM
            SectionPill {
                objectName: "backToProjectsButton"
                systemName: "chevron.left"
                text: "Проекты"
                fillOpacity: 0
                onClicked: root.showList()
            }
            ZorvaText {
                Layout.fillWidth: true
                text: root.selectedProject && root.selectedProject.name ? root.selectedProject.name : ""
                style: ZorvaFont.title3
                weight: Font.DemiBold
                elide: Text.ElideRight
                color: ZorvaColor.textPrimary
            }
        }

        Loader {
            id: pageLoader
            Layout.fillWidth: true
            Layout.fillHeight: true
            focus: true
            // A new page per project, so nothing of one project's page stays on another's.
            active: false
            // The page reads `root` across its component; a Loader cannot make a
            // bound component in Qt 6.4 (see docs/architecture.md, the UI kit).
            // qmllint disable unqualified
            sourceComponent: Component {
                ProjectDetailView {
                    viewModel: root.projectsViewModel
                    project: root.projectsViewModel.projectById(root.selectedProjectId)
                    chatViewModel: root.chatViewModel
                    onChatOpened: root.chatSectionRequested()
                    onNewChatStarted: root.chatSectionRequested()
                }
            }
            // qmllint enable unqualified
        }
    }

    Keys.onEscapePressed: (event) => {
        if (root.selectedProjectId !== null) { root.showList(); event.accepted = true }
        else event.accepted = false
    }

    // A project deleted elsewhere takes its page with it.
    Connections {
        target: root.projectsViewModel
        function onProjectsChanged() {
            root.listRevision++
            if (root.selectedProjectId === null) return
            const still = root.projectsViewModel.projectById(root.selectedProjectId)
            if (!still || still.id === undefined) root.showList()
        }
    }
}
