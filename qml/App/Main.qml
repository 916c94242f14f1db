import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui
import Zorva.App

// The main window: 1200 × 800 (at least 800 × 600), the root view, the menu
// with "Новая беседа" (Ctrl+N), and the AI-data consent sheet over everything
// until it is accepted. While the sheet is up the screen under it takes no
// keys and no focus.
ApplicationWindow {
    id: window
    objectName: "mainWindow"
    required property AppShell shell

    width: 1200
    height: 800
    minimumWidth: 800
    minimumHeight: 600
    visible: true
    title: content.windowTitle
    // The routed screen's own background (the sign-in screens are always
    // dark), so that nothing lighter shows through a fade.
    color: content.backdrop
    // The stock controls of the window (scroll bars, spinners, the menus of
    // the views) in the app's colours. Their texts are set per state: a colour
    // set for all states at once would let a disabled menu entry read as one
    // that can be chosen.
    palette.window: ZorvaColor.secondarySurface
    palette.button: ZorvaColor.background
    palette.base: ZorvaColor.background
    palette.active.windowText: ZorvaColor.textPrimary
    palette.inactive.windowText: ZorvaColor.textPrimary
    palette.disabled.windowText: ZorvaColor.textTertiary
    palette.active.buttonText: ZorvaColor.textPrimary
    palette.inactive.buttonText: ZorvaColor.textPrimary
    palette.disabled.buttonText: ZorvaColor.textTertiary
    palette.active.text: ZorvaColor.textPrimary
    palette.inactive.text: ZorvaColor.textPrimary
    palette.disabled.text: ZorvaColor.textTertiary
    // The help texts of the toolbar and the panels, as the composer's own tooltip.
    palette.toolTipBase: ZorvaColor.tooltipFill
    palette.toolTipText: ZorvaColor.onFill
    // Opaque, as the hover fill looks over the background: Qt's own file
    // dialog blends these into its current row and drops their transparency,
    // which drew that row black on black (white on white when dark).
    readonly property color hoverOpaque: Qt.tint(ZorvaColor.background, ZorvaColor.hoverFill)
    palette.mid: hoverOpaque
    palette.midlight: hoverOpaque
    palette.light: hoverOpaque
    palette.dark: ZorvaColor.border
    palette.highlight: hoverOpaque
    palette.highlightedText: ZorvaColor.textPrimary

    // Over the sign-in screens the bar wears their dark palette.
    menuBar: AppMenuBar { shell: window.shell; colors: content.routedColors }

    // The menu's shortcuts by the key's place on the keyboard, so they also
    // work when only a Russian layout is on (there Ctrl+N arrives as Ctrl+Т and
    // never matches the menu's own shortcut, which catches it first otherwise).
    KeyboardShortcut {
        enabled: window.active
        key: "n"
        modifiers: ["command"]
        onActivated: window.shell.newChat()
    }
    KeyboardShortcut {
        enabled: window.active
        key: ","
        modifiers: ["command"]
        onActivated: window.shell.openSettings()
    }
    KeyboardShortcut {
        enabled: window.active
        key: "q"
        modifiers: ["command"]
        onActivated: Qt.quit()
    }

    ContentView {
        id: content
        objectName: "contentView"
        anchors.fill: parent
        shell: window.shell
        enabled: !(consentSheet.item && (consentSheet.item as AIDataConsentView).visible)
        windowNoticeSize: linkFailure.visible ? Qt.size(linkFailure.width, linkFailure.height) : Qt.size(0, 0)
    }

    // A link the desktop could not open, said over every sheet, in the place
    // the content keeps for it at its top (the overlay starts above the menu bar).
    LinkFailureToast {
        id: linkFailure
        x: content.windowNoticePlace.x
        y: (window.menuBar && window.menuBar.visible ? window.menuBar.height : 0) + content.windowNoticePlace.y
    }

    // Made only when consent is missing at start (most starts never show it);
    // once made it closes itself on acceptance and stays.
    Loader {
        id: consentSheet
        active: false
        Component.onCompleted: active = !window.shell.consent.consentGiven
        // The sheet reads the window across its component; a Loader cannot
        // make bound components in Qt 6.4 (docs/architecture.md, the UI kit).
        sourceComponent: AIDataConsentView {
            objectName: "consentSheet"
            consent: window.shell.consent // qmllint disable unqualified
        }
    }

    // The settings window: one for the app's life, made when first asked
    // for, so that none of its pages is read at start.
    Loader {
        id: settingsWindow
        objectName: "settingsWindowLoader"
        function present() {
            if (!item)
                setSource(Qt.resolvedUrl("../Settings/SettingsWindow.qml"),
                          { objectName: "settingsWindow", shell: window.shell, mainWindow: window })
            // The settings window belongs to a module above this one: read at run time.
            item.show() // qmllint disable type
            item.raise() // qmllint disable type
            item.requestActivate() // qmllint disable type
        }
    }

    Connections {
        target: window.shell
        function onSettingsRequested() { settingsWindow.present() }
        function onRaiseRequested() {
            if (window.visibility === Window.Minimized) window.showNormal()
            window.show()
            window.raise()
            window.requestActivate()
        }
    }
}
