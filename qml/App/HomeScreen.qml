import QtQuick
import Zorva.Ui
import Zorva.Main
import Zorva.Composer
import Zorva.Projects
import Zorva.Git
import Zorva.Media
import Zorva.ComposerControls
import Zorva.Agent
import Zorva.Dictation
import Zorva.Onboarding
import Zorva.App
import Zorva.Settings

// The signed-in screen with its sections, sheets and panels. It is a file of
// its own, loaded by address, so that none of its types is read before the
// first signed-in frame: the sign-in screen starts without them.
// Every component here is made by one of HomeView's Loaders, which cannot
// make bound components in Qt 6.4 (docs/architecture.md, the UI kit): the
// file stays unbound, and the components' lookups of `home` are left to the
// runtime. So are what they read of the Loader that makes them (`parent`).
HomeView {
    id: home
    imageViewer: Component { ImageViewerOverlay { } }
    // The viewer hands its state out as a plain object.
    imageViewerPresented: ImageViewer.state.isPresented // qmllint disable type

    // The window's projects, made with the window (of a type of a module the
    // main window's own does not import).
    readonly property ProjectsViewModel windowProjects: parts ? parts.projects : null // qmllint disable type

    // qmllint disable unqualified

    projectsSection: Component {
        ProjectsSection {
            projectsViewModel: home.windowProjects
            chatViewModel: home.controller.chat
            onChatSectionRequested: home.controller.navigation.showChatsFromProject()
            onProjectOpened: (projectId, name) => home.controller.navigation.openProject(projectId, name)
        }
    }
    projectDetail: Component {
        ProjectsSection {
            projectsViewModel: home.windowProjects
            chatViewModel: home.controller.chat
            selectedProjectId: parent ? parent.projectId : null // qmllint disable type
            onChatSectionRequested: home.controller.navigation.showChatsFromProject()
            onListRequested: home.controller.navigation.closeProject()
        }
    }
    // A fresh media screen (tab, lists) each time the section is shown.
    mediaSection: Component { MediaSection { } }
    // The mini player: slides in from the top edge and fades while music is on.
    musicPlayer: Component {
        FloatingMusicPlayer {
            id: miniPlayer
            readonly property bool shown: MusicPlayback.controller.isVisible
            opacity: shown ? 1 : 0
            visible: opacity > 0
            enabled: shown
            slideOffset: shown ? 0 : -(height + 54)
            Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
            Behavior on slideOffset { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
        }
    }
    // A fresh page (search, category, mode) each time the section is shown.
    skillsSection: Component {
        AgentSkillsView {
            page: AgentSkillsPage {
                onSendToAgent: (text) => home.controller.sendToAgent(text)
            }
        }
    }
    artifactSheet: Component {
        ArtifactSheet { controller: home.controller }
    }
    // The agent section's screen with its own composer, its panel and the panel's tabs.
    agentScreen: Component {
        AgentView { controller: home.controller }
    }
    agentPanel: Component {
        AgentSidebarView { controller: home.controller }
    }
    agentTabButton: Component {
        AgentSidebarTabButton {
            tab: parent ? parent.tab : 0 // qmllint disable type
            isSelected: parent ? parent.isSelected : false // qmllint disable type
            onClicked: parent.select() // qmllint disable type
        }
    }
    // The AI-data consent, whose sheet covers the window and holds the
    // keyboard until it is given; a tour that is due waits for it.
    property ConsentGate consent: null
    tourSheet: consent && !consent.consentGiven ? null : tour
    Component {
        id: tour
        OnboardingTourSheet {
            kind: home.controller.sheets.showingAppOnboarding ? "app"
                : home.controller.sheets.showingAgentOnboarding ? "agent" : ""
            onFinished: (runPrimaryAction) => home.controller.onboardingFinished(kind, runPrimaryAction)
        }
    }
    composer: Component {
        ComposerBar { controller: home.controller }
    }
    modelSelectorSheet: Component {
        ModelSelectorSheet { viewModel: home.controller.chat }
    }
    settingsSheet: Component {
        SettingsSheet {
            shell: home.shell
            Component.onCompleted: open()
            onClosed: home.controller.sheets.showingSettings = false
        }
    }
    modelsSettingsSheet: Component {
        ModelsSettingsSheet {
            chat: home.controller.chat
            Component.onCompleted: open()
            onClosed: home.controller.sheets.showingModelsSettings = false
        }
    }
    // The offer of dictation; "Включить" opens its onboarding in place of the card.
    dictationPromo: Component {
        DictationPromoBanner {
            hostVisible: home.controller.sheets.showDictationPromo
            onEnableRequested: {
                home.controller.sheets.showDictationPromo = false
                home.controller.sheets.requestDictationOnboarding()
            }
            onDismissed: home.controller.sheets.showDictationPromo = false
        }
    }
    dictationOnboardingSheet: Component {
        DictationOnboardingSheet {
            Component.onCompleted: open()
            onClosed: home.controller.sheets.dictationOnboardingClosed()
        }
    }
    sidebarContent: Component {
        SidebarView {
            id: sidebarView
            sidebar: home.parts ? home.parts.sidebar : null
            createProjectSheet: Component { CreateProjectSheet { viewModel: home.windowProjects } }
            cloneRepoSheet: Component { CloneRepoSheet { form: sidebarView.sidebar.sheets.cloneSheet } }
            importProjectSheet: Component { ImportProjectSheet { form: sidebarView.sidebar.sheets.importSheet } }
        }
    }
    // qmllint enable unqualified
}
