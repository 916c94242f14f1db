import QtQuick
import Zorva.Ui
import Zorva.SignIn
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

// The root view: the screen the session's flags select, and over it the
// splash until the first session check has ended. A check that ends while the
// splash is up fades it out in 0.3 s; otherwise it just goes. The splash and
// the window behind wear the colours of the screen under the splash, so the
// dark sign-in screens never come after a light splash.
Item {
    id: root
    required property AppShell shell
    readonly property RootRouter router: shell.router
    // The one palette of the sign-in screens (dark whatever the theme).
    readonly property SignInPalette signInColors: SignInPalette {}
    readonly property ZorvaPalette routedColors: router.screen === RootRouter.SignIn ? signInColors : ZorvaColor
    // What the window shows behind the screens.
    readonly property color backdrop: routedColors.background
    // The routed screen's title for the window: only the main window names one.
    readonly property string windowTitle: routed.item && routed.item.windowTitle !== undefined
                                          ? routed.item.windowTitle : "Zorva"

    // Back from under a modal sheet: the screen's own focus returns.
    onEnabledChanged: if (enabled) routed.forceActiveFocus()

    Loader {
        id: routed
        objectName: "routedScreen"
        anchors.fill: parent
        focus: true
        opacity: root.router.showSplash ? 0 : 1
        Behavior on opacity {
            enabled: root.router.splashFades
            NumberAnimation { duration: 300; easing.type: Easing.OutQuad }
        }
        sourceComponent: root.router.screen === RootRouter.Offline ? offlineScreen
                       : root.router.screen === RootRouter.Main ? homeScreen
                       : signInScreen
    }

    SplashScreen {
        id: splash
        objectName: "splash"
        anchors.fill: parent
        colors: root.routedColors
        visible: opacity > 0
        opacity: root.router.showSplash ? 1 : 0
        Behavior on opacity {
            enabled: root.router.splashFades
            NumberAnimation { duration: 300; easing.type: Easing.OutQuad }
        }
    }

    Component {
        id: offlineScreen
        NoConnectionView { router: root.router }
    }
    Component {
        id: homeScreen
        HomeView {
            id: home
            shell: root.shell
            imageViewer: Component { ImageViewerOverlay { } }
            imageViewerPresented: ImageViewer.state.isPresented

            // The window's projects, made with the window.
            readonly property ProjectsViewModel windowProjects: parts ? parts.projects : null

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
                    selectedProjectId: parent ? parent.projectId : null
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
                    tab: parent ? parent.tab : 0
                    isSelected: parent ? parent.isSelected : false
                    onClicked: parent.select()
                }
            }
            tourSheet: Component {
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
                    shell: root.shell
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
                    cloneRepoSheet: Component { CloneRepoSheet { form: sidebarView.sidebar.cloneSheet } }
                    importProjectSheet: Component { ImportProjectSheet { form: sidebarView.sidebar.importSheet } }
                }
            }
        }
    }
    Component {
        id: signInScreen
        LoginView {
            shell: root.shell
            colors: root.signInColors
            focus: true
        }
    }
}
