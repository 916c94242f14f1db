pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Zorva.Ui
import Zorva.Main
import Zorva.Transcript

// The signed-in user's main window: the sidebar column, the detail column
// with its toolbar, the section content and the agent screen kept alive
// underneath, the composer, the agent panel, the overlays and the sheets.
// The state is the window's MainWindowController; the views of other areas
// plug in through the components below (empty until those areas exist).
Rectangle {
    id: root
    objectName: "homeView"
    // The application object (Zorva.App's AppShell); the window's objects are made from it.
    property QtObject shell: null
    property WindowComposition parts: shell ? MainWindows.make(shell, root) : null
    property MainWindowController controller: parts ? parts.window : null

    // ---- views supplied by other areas ----
    property Component sidebarContent: null
    property Component transcript: Component { TranscriptView { anchors.fill: parent; controller: root.controller } }
    property Component composer: null
    property Component mediaSection: null
    property Component projectsSection: null
    property Component projectDetail: null
    property Component skillsSection: null
    property Component agentScreen: null
    property Component agentPanel: null
    property Component agentTabButton: null
    property Component dictationPromo: null
    property Component musicPlayer: null
    property Component imageViewer: null
    // Sheets: each is shown while its flag on the controller is set; closing
    // one clears the flag through the controller.
    property Component modelSelectorSheet: null      // chat.showingModelSelector
    property Component settingsSheet: null           // showingSettings
    property Component modelsSettingsSheet: null     // showingModelsSettings
    property Component artifactSheet: null           // selectedArtifactId, selectedArtifact
    property Component tourSheet: null               // showingAppOnboarding / showingAgentOnboarding, by `kind`
    property Component dictationOnboardingSheet: null  // showDictationOnboarding
    // While the full-window image viewer is up the toolbar hides.
    property bool imageViewerPresented: false

    color: ZorvaColor.background

    Component.onCompleted: controller.appear()
    Component.onDestruction: controller.disappear()

    // The window's title while this view is shown (the root view takes it
    // away with the view, so a signed-out window never shows a chat's name).
    readonly property string windowTitle: controller ? controller.windowTitle : "Zorva AI"

    RowLayout {
        anchors.fill: parent
        spacing: 0

        SidebarColumn {
            objectName: "sidebarColumn"
            Layout.fillHeight: true
            // Its width, given way down to 200 in the smallest windows (a
            // layout holds an item that does not fill at its width).
            Layout.fillWidth: true
            Layout.preferredWidth: 260
            Layout.minimumWidth: 200
            Layout.maximumWidth: 260
            controller: root.controller
            content: root.sidebarContent
        }

        ColumnLayout {
            objectName: "detailColumn"
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Beside the agent's panel, as narrow as its toolbar with the tabs
            // down to their symbols, so the three columns fit the smallest window.
            Layout.minimumWidth: root.controller.agentPanelVisible ? 300 : 360
            spacing: 0

            MainToolbar {
                id: mainToolbar
                objectName: "mainToolbar"
                Layout.fillWidth: true
                visible: !root.imageViewerPresented
                controller: root.controller
                agentTabButton: root.agentTabButton
            }

            // The content and the composer: files dropped anywhere here
            // become pending attachments, in every section.
            Item {
                id: dropZone
                Layout.fillWidth: true
                Layout.fillHeight: true

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0

                    Item {
                        id: contentArea
                        objectName: "contentArea"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        // SidebarSection's values: Qt 6.4 describes an enumeration named
                        // from another library as a value type, whose enums its lint
                        // does not look up.
                        readonly property bool agentShown:
                            root.controller.navigation.selectedSection === SidebarSection.Agent // qmllint disable unqualified

                        SectionContent {
                            objectName: "sectionContent"
                            anchors.fill: parent
                            controller: root.controller
                            transcript: root.transcript
                            mediaSection: root.mediaSection
                            toolbarCenter: mainToolbar.centerSlot
                            projectsSection: root.projectsSection
                            projectDetail: root.projectDetail
                            skillsSection: root.skillsSection
                            opacity: contentArea.agentShown ? 0 : 1
                            enabled: !contentArea.agentShown
                            visible: opacity > 0
                            Behavior on opacity { NumberAnimation { duration: 160; easing.type: Easing.InOutQuad } }
                        }

                        // Never removed, so an agent conversation keeps its state
                        // while another section is shown.
                        Loader {
                            id: agentScreenLoader
                            objectName: "agentLayer"
                            anchors.fill: parent
                            sourceComponent: root.agentScreen
                            readonly property MainWindowController controller: root.controller
                            opacity: contentArea.agentShown ? 1 : 0
                            enabled: contentArea.agentShown
                            visible: opacity > 0
                            Behavior on opacity { NumberAnimation { duration: 160; easing.type: Easing.InOutQuad } }
                        }

                        // Made while they show (a Repeater: Qt 6.4's Loader cannot make
                        // a bound component), fading in.
                        Repeater {
                            model: root.controller.quickPromptsVisible ? 1 : 0
                            delegate: AgentQuickPrompts {
                                objectName: "quickPrompts"
                                anchors.horizontalCenter: contentArea.horizontalCenter
                                anchors.bottom: contentArea.bottom
                                // Above the agent screen's own composer, when it has one
                                // (a view of a module above this one: read at run time).
                                anchors.bottomMargin: 10 + (agentScreenLoader.item && agentScreenLoader.item.composerHeight !== undefined // qmllint disable type
                                                            ? agentScreenLoader.item.composerHeight : 0) // qmllint disable type
                                width: Math.min(860, contentArea.width - 160)
                                controller: root.controller
                                NumberAnimation on opacity { from: 0; to: 1; duration: 220; easing.type: Easing.OutQuad }
                            }
                        }
                    }

                    Loader {
                        id: composerInset
                        objectName: "composerInset"
                        Layout.fillWidth: true
                        Layout.preferredHeight: item ? (item as Item).implicitHeight : 0
                        active: root.controller.composerVisible
                        sourceComponent: root.composer
                        readonly property MainWindowController controller: root.controller
                        onHeightChanged: root.controller.inputBarHeight = height
                    }
                }

                DropArea {
                    objectName: "dropArea"
                    anchors.fill: parent
                    // The agent's screen takes its own drops, for its own composer.
                    enabled: !contentArea.agentShown
                    onContainsDragChanged: root.controller.isInputDropTargeted = containsDrag
                    onEntered: (drag) => { drag.accepted = root.controller.canAcceptDrop(drag.formats) }
                    onDropped: (drop) => {
                        const format = drop.hasUrls ? "" : root.controller.imageFormat(drop.formats)
                        const data = format.length > 0 ? drop.getDataAsArrayBuffer(format) : new ArrayBuffer(0)
                        if (root.controller.dropItems(drop.urls, format, data))
                            drop.accept(Qt.CopyAction)
                    }
                }
            }
        }

        AgentPanelHandle {
            objectName: "agentPanelDivider"
            Layout.fillHeight: true
            visible: root.controller.agentPanelVisible
            controller: root.controller
        }
        Rectangle {
            id: agentPanelColumn
            objectName: "agentPanel"
            Layout.fillHeight: true
            Layout.fillWidth: true
            Layout.preferredWidth: root.controller.agentPanelWidth
            // The width it was given, but in a window too small for it and
            // the other two columns, where it gives way down to 280.
            Layout.minimumWidth: Math.min(root.controller.agentPanelWidth, 280)
            Layout.maximumWidth: root.controller.agentPanelWidth
            visible: root.controller.agentPanelVisible
            color: ZorvaColor.background
            Loader {
                anchors.fill: parent
                sourceComponent: root.agentPanel
                readonly property MainWindowController controller: root.controller
            }
        }
    }

    // ---- overlays ----
    Loader {
        objectName: "dictationPromo"
        anchors.top: parent.top
        anchors.right: parent.right
        // Both sit in the top right corner: while the mini player shows, the offer
        // moves below it rather than showing through it.
        anchors.topMargin: musicPlayerPlace.item && (musicPlayerPlace.item as Item).visible
                           ? musicPlayerPlace.y + musicPlayerPlace.height + 8 : 48
        // Kept over the detail column: the agent's panel is never covered.
        anchors.rightMargin: agentPanelColumn.visible ? agentPanelColumn.width : 0
        width: Math.min(380, parent.width - anchors.rightMargin)
        sourceComponent: root.dictationPromo
        readonly property MainWindowController controller: root.controller
    }
    Loader {
        id: musicPlayerPlace
        objectName: "musicPlayer"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 54
        anchors.rightMargin: 18
        z: 20
        sourceComponent: root.musicPlayer
    }
    Loader {
        objectName: "imageViewer"
        anchors.fill: parent
        active: root.imageViewerPresented
        sourceComponent: root.imageViewer
    }

    // ---- sheets ----
    Loader {
        objectName: "modelSelectorSheet"
        active: root.controller.chat.showingModelSelector && root.modelSelectorSheet !== null
        sourceComponent: root.modelSelectorSheet
        readonly property MainWindowController controller: root.controller
    }
    Loader {
        objectName: "settingsSheet"
        active: root.controller.sheets.showingSettings && root.settingsSheet !== null
        sourceComponent: root.settingsSheet
        readonly property MainWindowController controller: root.controller
    }
    Loader {
        objectName: "modelsSettingsSheet"
        active: root.controller.sheets.showingModelsSettings && root.modelsSettingsSheet !== null
        sourceComponent: root.modelsSettingsSheet
        readonly property MainWindowController controller: root.controller
    }
    Loader {
        objectName: "artifactSheet"
        active: root.controller.sheets.selectedArtifactId.length > 0 && root.artifactSheet !== null
        sourceComponent: root.artifactSheet
        readonly property MainWindowController controller: root.controller
    }
    Loader {
        objectName: "tourSheet"
        active: (root.controller.sheets.showingAppOnboarding || root.controller.sheets.showingAgentOnboarding) && root.tourSheet !== null
        sourceComponent: root.tourSheet
        readonly property string kind: root.controller.sheets.showingAppOnboarding ? "app" : "agent"
        readonly property MainWindowController controller: root.controller
    }
    Loader {
        objectName: "dictationOnboardingSheet"
        active: root.controller.sheets.showDictationOnboarding && root.dictationOnboardingSheet !== null
        sourceComponent: root.dictationOnboardingSheet
        readonly property MainWindowController controller: root.controller
    }
    ZorvaProInfoSheet {
        id: proInfo
        objectName: "zorvaProInfoSheet"
        onClosed: root.controller.sheets.showingZorvaProInfo = false
        onAddModels: root.controller.sheets.addModelsFromProInfo()
    }
    Connections {
        target: root.controller ? root.controller.sheets : null
        function onChanged() {
            if (root.controller.sheets.showingZorvaProInfo && !proInfo.visible) proInfo.open()
            else if (!root.controller.sheets.showingZorvaProInfo && proInfo.visible) proInfo.close()
        }
    }
}
