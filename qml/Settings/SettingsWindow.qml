import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Window
import Zorva.Ui
import Zorva.Settings

// The settings window ("Настройки"): the sidebar of pages on the left (the
// organization's pages under its name while one is in use) and the selected
// page on the right, titled by it. Opened or raised from the menu and Ctrl+,;
// each showing refreshes the user record and the caches' size. Up and Down
// move through the pages while the sidebar has the focus; Tab goes on into
// the page; Escape and Ctrl+W close the window.
Window {
    id: root
    // The application object.
    property AppShell shell: null
    // The window that stays when a sign-out closes the others.
    property QtObject mainWindow: null
    readonly property SettingsWindowModel settings: shell ? Settings.makeWindowModel(shell, root) : null

    // The title bar names the page shown, as the window's own title.
    title: settings ? settings.selectionTitle : "Настройки"
    minimumWidth: 720
    minimumHeight: 520
    width: 860
    height: 620
    visible: false
    color: ZorvaColor.background
    // As the main window's: texts per state, so a disabled stock control
    // reads as disabled, and the composer's tooltip for help texts.
    palette.window: ZorvaColor.secondarySurface
    palette.base: ZorvaColor.background
    palette.button: ZorvaColor.background
    palette.active.windowText: ZorvaColor.textPrimary
    palette.inactive.windowText: ZorvaColor.textPrimary
    palette.disabled.windowText: ZorvaColor.textTertiary
    palette.active.text: ZorvaColor.textPrimary
    palette.inactive.text: ZorvaColor.textPrimary
    palette.disabled.text: ZorvaColor.textTertiary
    palette.active.buttonText: ZorvaColor.textPrimary
    palette.inactive.buttonText: ZorvaColor.textPrimary
    palette.disabled.buttonText: ZorvaColor.textTertiary
    palette.toolTipBase: ZorvaColor.tooltipFill
    palette.toolTipText: ZorvaColor.onFill

    onVisibleChanged: if (visible && settings) {
        settings.appear()
        sidebar.forceActiveFocus(Qt.TabFocusReason)
    }

    Shortcut {
        // StandardKey's values: Qt 6.4 describes QKeySequence to its qmllint as a
        // value type, whose enums it does not look up.
        sequences: [StandardKey.Close] // qmllint disable unqualified
        onActivated: root.close()
    }
    // Escape in the organization's name field restores the name instead.
    Shortcut {
        sequence: "Escape"
        // While a replayed tour shows, Escape is the tour's own close.
        enabled: !tour.item && !(root.activeFocusItem && root.activeFocusItem.objectName === "orgNameField")
        onActivated: root.close()
    }
    KeyboardShortcut {
        enabled: root.active
        key: "w"
        modifiers: ["command"]
        onActivated: root.close()
    }

    Connections {
        target: root.settings
        function onCloseWindowsRequested() { Settings.closeWindowsExcept(root.mainWindow) }
        function onTourRequested(kind) {
            // Without the tour's view in this program there is nothing to show.
            if (!Settings.hasView("Zorva/Onboarding/OnboardingTourSheet.qml")) root.settings.tourClosed(kind)
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // ---- sidebar ----
        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 215
            Layout.minimumWidth: 200
            Layout.maximumWidth: 240
            color: ZorvaColor.secondarySurface

            Flickable {
                id: sidebar
                objectName: "settingsSidebar"
                anchors.fill: parent
                anchors.topMargin: ZorvaMetrics.spacingM
                contentHeight: sidebarColumn.implicitHeight + 8
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                activeFocusOnTab: true
                readonly property bool visualFocus: activeFocus
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                Accessible.role: Accessible.PageTabList
                Accessible.name: "Разделы настроек"
                Keys.onUpPressed: root.settings.selectAdjacentSection(-1)
                Keys.onDownPressed: root.settings.selectAdjacentSection(1)

                Column {
                    id: sidebarColumn
                    x: 8
                    width: sidebar.width - 16
                    spacing: ZorvaMetrics.spacingXXS
                    Repeater {
                        model: root.settings ? root.settings.sidebar : null
                        // The entries read the window across their component, which the
                        // lint sees only in a bound file; this one cannot be bound, since
                        // Qt 6.4 does not make the pages' bound components through the
                        // Loader's sourceComponent (docs/architecture.md, the UI kit).
                        // qmllint disable unqualified
                        delegate: Item {
                            id: entry
                            required property string kind
                            required property string section
                            required property string title
                            required property string icon
                            width: sidebarColumn.width
                            implicitHeight: kind === "divider" ? 13 : kind === "header" ? headerText.implicitHeight + 8 : row.implicitHeight
                            Rectangle {
                                visible: entry.kind === "divider"
                                x: 4
                                width: parent.width - 8
                                y: 6
                                height: 1
                                color: ZorvaColor.subtleBorder
                            }
                            ZorvaText {
                                id: headerText
                                objectName: "sidebarOrganizationHeader"
                                visible: entry.kind === "header"
                                x: 12
                                y: 6
                                width: parent.width - 24
                                text: entry.title
                                elide: Text.ElideRight
                                style: ZorvaFont.micro
                                weight: Font.DemiBold
                                color: ZorvaColor.textTertiary
                            }
                            SidebarRow {
                                id: row
                                objectName: "sidebar_" + entry.section
                                visible: entry.kind === "section"
                                width: parent.width
                                section: entry.section
                                title: entry.title
                                symbol: entry.icon
                                selected: root.settings.selection === entry.section
                                onClicked: root.settings.selectSection(entry.section)
                                FocusRing {
                                    shown: row.selected && sidebar.visualFocus
                                    cornerRadius: ZorvaMetrics.radiusS
                                }
                            }
                        }
                        // qmllint enable unqualified
                    }
                }
            }
        }
        Rectangle {
            Layout.fillHeight: true
            implicitWidth: 1
            color: ZorvaColor.subtleBorder
        }

        // ---- the page ----
        ColumnLayout {
            id: pageColumn
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0
            // The place this window's notice takes while it shows: the page
            // gives way to it, so it covers none of the page's controls.
            Item {
                id: noticeSlot
                Layout.fillWidth: true
                Layout.topMargin: linkFailure.visible ? ZorvaMetrics.spacingM : 0
                Layout.preferredHeight: linkFailure.visible ? linkFailure.height : 0
            }
            ZorvaText {
                objectName: "pageTitle"
                Layout.fillWidth: true
                Layout.leftMargin: ZorvaMetrics.spacingSection
                Layout.topMargin: ZorvaMetrics.spacingXL
                Layout.bottomMargin: ZorvaMetrics.spacingM
                text: root.settings ? root.settings.selectionTitle : ""
                style: ZorvaFont.title1
                weight: Font.DemiBold
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                readonly property string selection: root.settings ? root.settings.selection : ""
                // The pages other areas build; shown where they are part of the program.
                readonly property string otherView: selection === "dictation" ? "Zorva/Dictation/DictationSettingsTab.qml"
                                                  : selection === "agent" ? "Zorva/Agent/AgentSettingsPage.qml" : ""
                Loader {
                    id: page
                    objectName: "settingsPage"
                    anchors.fill: parent
                    sourceComponent: parent.selection === "general" ? generalPage
                                   : parent.selection === "appearance" ? appearancePage
                                   : parent.selection === "account" ? accountPage
                                   : parent.selection === "about" ? aboutPage
                                   : parent.selection === "orgSettings" ? orgSettingsPage
                                   : parent.selection === "orgMembers" ? orgMembersPage : null
                }
                Loader {
                    objectName: "otherAreaPage"
                    anchors.fill: parent
                    active: parent.otherView !== "" && Settings.hasView(parent.otherView)
                    source: active ? "qrc:/" + parent.otherView : ""
                }
            }
        }
    }

    // The pages read the window across their components (see the sidebar's entries).
    // qmllint disable unqualified
    Component { id: generalPage; GeneralTab { settings: root.settings } }
    Component { id: appearancePage; AppearanceTab { settings: root.settings; theme: root.shell.theme } }
    Component { id: accountPage; AccountTab { settings: root.settings } }
    Component { id: aboutPage; AboutTab { settings: root.settings; shell: root.shell } }
    Component { id: orgSettingsPage; OrgSettingsTab { settings: root.settings } }
    Component { id: orgMembersPage; OrgMembersTab { settings: root.settings } }
    // qmllint enable unqualified

    // A link the desktop could not open ("Политика конфиденциальности", the
    // agent's pages), said in this window when it was the active one, over
    // the place the page keeps for it at its top.
    LinkFailureToast {
        id: linkFailure
        maximumWidth: pageColumn.width - 2 * ZorvaMetrics.spacingXL
        x: pageColumn.x + (pageColumn.width - width) / 2
        y: pageColumn.y + noticeSlot.y
    }

    // The tour replayed from "Основные", over this window, when the tours' view is in the program.
    Loader {
        id: tour
        objectName: "tourSheet"
        readonly property string kind: !root.settings ? ""
                                     : root.settings.showingAppOnboarding ? "app"
                                     : root.settings.showingAgentOnboarding ? "agent" : ""
        active: kind !== "" && Settings.hasView("Zorva/Onboarding/OnboardingTourSheet.qml")
        onActiveChanged: if (active) setSource("qrc:/Zorva/Onboarding/OnboardingTourSheet.qml", { kind: kind })
        Connections {
            target: tour.item
            ignoreUnknownSignals: true
            // The tour stores its own seen flag; the window only lowers its request.
            function onFinished() { root.settings.tourClosed(tour.kind) }
        }
    }
}
