pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Settings

// The settings sheet's account page: the account in use as a card, the
// switch between the personal account and the organizations, and the account's
// deletion after a confirmation that names it.
ColumnLayout {
    id: view
    required property SettingsWindowModel settings
    required property AccountSettingsModel account
    spacing: ZorvaMetrics.spacingXL

    SheetCard {
        objectName: "accountCard"
        AccountHeader {
            visible: view.settings.hasUser
            settings: view.settings
            showsKind: true
        }
    }
    SheetCard {
        id: switcher
        objectName: "switcherCard"
        readonly property bool hasOrganizations: view.settings.hasUser && view.settings.accountRows.count > 1
        Repeater {
            model: switcher.hasOrganizations ? view.settings.accountRows : null
            delegate: SheetRow {
                id: accountRow
                required property string kind
                required property string organizationId
                required property string name
                required property bool selected
                required property int index
                interactive: true
                divider: index > 0
                symbol: kind === "personal" ? "person.fill" : "building.2.fill"
                iconColor: selected ? ZorvaColor.accentAdaptive : ZorvaColor.textSecondary
                title: kind === "personal" ? "Личный" : name
                onClicked: kind === "personal" ? view.settings.switchToPersonal() : view.settings.switchToOrganization(organizationId)
                AppIcon { visible: accountRow.selected; systemName: "checkmark"; size: ZorvaMetrics.iconM; color: ZorvaColor.accentAdaptive }
            }
        }
        SheetRow {
            visible: !switcher.hasOrganizations
            symbol: "person.fill"
            iconColor: ZorvaColor.accentAdaptive
            title: "Личный аккаунт"
            AppIcon { systemName: "checkmark"; size: ZorvaMetrics.iconM; color: ZorvaColor.accentAdaptive }
        }
    }
    SheetCard {
        SheetRow {
            objectName: "deleteAccountRow"
            interactive: true
            enabled: !view.account.isDeleting
            symbol: view.account.isDeleting ? "" : "person.crop.circle.badge.minus"
            iconColor: ZorvaColor.error
            title: "Удалить аккаунт"
            titleColor: ZorvaColor.error
            onClicked: view.account.showDeleteConfirmation = true
            BusyIndicator { visible: view.account.isDeleting; running: visible; implicitWidth: 18; implicitHeight: 18 }
        }
    }

    ZorvaAlert {
        objectName: "deleteAccountAlert"
        visible: view.account.showDeleteConfirmation
        title: "Удалить аккаунт?"
        message: view.account.deleteConfirmationMessage
        actionText: "Удалить аккаунт"
        onAccepted: view.account.confirmDelete()
        onDismissed: view.account.showDeleteConfirmation = false
    }
    ZorvaAlert {
        objectName: "deleteAccountError"
        visible: view.account.showDeleteError
        title: "Не удалось удалить аккаунт"
        message: view.account.deleteErrorMessage
        actionText: "OK"
        destructive: false
        showsCancel: false
        onDismissed: view.account.showDeleteError = false
    }
}
