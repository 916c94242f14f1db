import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui
import Zorva.App

// The main window's menus: "Файл" with "Новая беседа" (Ctrl+N), the settings
// and quitting; "Справка" with the update check.
ZorvaMenuBar {
    id: bar
    required property AppShell shell

    ZorvaMenu {
        title: "Файл"
        Action {
            objectName: "newChatAction"
            text: "Новая беседа"
            shortcut: "Ctrl+N"
            onTriggered: bar.shell.newChat()
        }
        Action {
            text: "Настройки…"
            shortcut: "Ctrl+,"
            onTriggered: bar.shell.openSettings()
        }
        ZorvaMenuSeparator {}
        Action {
            text: "Выход"
            // StandardKey: an enum of Qt's key sequences that Qt 6.4's lint does not know.
            shortcut: StandardKey.Quit // qmllint disable unqualified
            onTriggered: Qt.quit()
        }
    }
    ZorvaMenu {
        title: "Справка"
        Action {
            text: "Проверить обновления…"
            enabled: bar.shell.updater.canCheckForUpdates
            onTriggered: bar.shell.checkForUpdates()
        }
    }
}
