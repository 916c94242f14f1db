import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Settings

// "Основные": replaying the two tours, and the caches' size with clearing.
SettingsPage {
    id: tab
    required property SettingsWindowModel settings

    FormSection {
        header: "Обучение"
        SettingsButton {
            objectName: "replayAppTourButton"
            symbol: "sparkles"
            text: "Пройти обучение по приложению"
            onClicked: tab.settings.replayAppTour()
        }
        SettingsButton {
            objectName: "replayAgentTourButton"
            symbol: "terminal"
            text: "Пройти обучение по агенту"
            onClicked: tab.settings.replayAgentTour()
        }
    }
    FormSection {
        header: "Кеш"
        FormRow {
            label: "Размер"
            value: tab.settings.cacheSizeText
        }
        SettingsButton {
            objectName: "clearCacheButton"
            text: "Очистить кеш"
            destructive: true
            onClicked: tab.settings.showClearCacheConfirmation = true
        }
    }

    ZorvaAlert {
        objectName: "clearCacheAlert"
        visible: tab.settings.showClearCacheConfirmation
        title: "Очистить кеш?"
        message: "Кешированные данные и изображения будут удалены."
        actionText: "Очистить"
        onAccepted: tab.settings.confirmClearCache()
        onDismissed: tab.settings.showClearCacheConfirmation = false
    }
}
