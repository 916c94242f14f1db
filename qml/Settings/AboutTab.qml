import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Settings

// "О приложении": the version, the update check and the service's two pages.
SettingsPage {
    id: tab
    required property SettingsWindowModel settings
    // The application object: its updater and the service's page addresses.
    required property AppShell shell

    FormSection {
        FormRow {
            label: "Версия"
            value: tab.settings.appVersion
        }
        SettingsButton {
            objectName: "checkUpdatesButton"
            text: "Проверить обновления…"
            enabled: tab.shell.updater.canCheckForUpdates
            onClicked: tab.shell.checkForUpdates()
        }
    }
    FormSection {
        SettingsButton {
            objectName: "privacyLink"
            flat: true
            symbol: "arrow.up.right"
            text: "Политика конфиденциальности"
            Accessible.role: Accessible.Link
            onClicked: DesignTables.openLink(tab.shell.privacyURL)
        }
        SettingsButton {
            objectName: "termsLink"
            flat: true
            symbol: "arrow.up.right"
            text: "Условия использования"
            Accessible.role: Accessible.Link
            onClicked: DesignTables.openLink(tab.shell.termsURL)
        }
    }
}
