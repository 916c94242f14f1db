import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui
import Zorva.App

// The main window: 1200 × 800, the root view, the menu with "Новая беседа"
// (Ctrl+N), and the AI-data consent sheet over everything until it is accepted.
ApplicationWindow {
    id: window
    objectName: "mainWindow"
    required property AppShell shell

    width: 1200
    height: 800
    visible: true
    title: "Zorva"
    color: ZorvaColor.background
    // The menu bar and menus in the app's own colours.
    palette.window: ZorvaColor.secondarySurface
    palette.windowText: ZorvaColor.textPrimary
    palette.button: ZorvaColor.background
    palette.buttonText: ZorvaColor.textPrimary
    palette.base: ZorvaColor.background
    palette.text: ZorvaColor.textPrimary
    palette.mid: ZorvaColor.hoverFill
    palette.midlight: ZorvaColor.hoverFill
    palette.light: ZorvaColor.hoverFill
    palette.dark: ZorvaColor.border
    palette.highlight: ZorvaColor.hoverFill
    palette.highlightedText: ZorvaColor.textPrimary

    menuBar: MenuBar {
        Menu {
            title: "Файл"
            Action {
                objectName: "newChatAction"
                text: "Новая беседа"
                shortcut: "Ctrl+N"
                onTriggered: window.shell.newChat()
            }
            Action {
                text: "Настройки…"
                shortcut: "Ctrl+,"
                onTriggered: window.shell.openSettings()
            }
            MenuSeparator {}
            Action {
                text: "Выход"
                shortcut: StandardKey.Quit
                onTriggered: Qt.quit()
            }
        }
        Menu {
            title: "Справка"
            Action {
                text: "Проверить обновления…"
                enabled: window.shell.updater.canCheckForUpdates
                onTriggered: window.shell.checkForUpdates()
            }
        }
    }

    ContentView {
        id: content
        objectName: "contentView"
        anchors.fill: parent
        shell: window.shell
    }

    AIDataConsentView {
        id: consentSheet
        objectName: "consentSheet"
        consent: window.shell.consent
    }

    SettingsWindow {
        id: settingsWindow
        objectName: "settingsWindow"
        shell: window.shell
    }

    Connections {
        target: window.shell
        function onSettingsRequested() {
            settingsWindow.show()
            settingsWindow.raise()
            settingsWindow.requestActivate()
        }
        function onRaiseRequested() {
            if (window.visibility === Window.Minimized) window.showNormal()
            window.show()
            window.raise()
            window.requestActivate()
        }
    }
}
