pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Settings

// "Аккаунт": who is signed in, the switch between the personal account and
// each organization, creating an organization, and signing out.
SettingsPage {
    id: tab
    required property SettingsWindowModel settings
    readonly property OrganizationAdmin admin: settings.admin

    FormSection {
        header: "Профиль"
        visible: tab.settings.hasUser
        FormRow {
            objectName: "profileName"
            label: "Имя"
            value: tab.settings.userDisplayName
        }
        FormRow {
            objectName: "profileEmail"
            visible: tab.settings.userEmail !== ""
            label: "Email"
            value: tab.settings.userEmail
        }
    }
    FormSection {
        header: "Аккаунт"
        visible: tab.settings.hasUser
        Repeater {
            model: tab.settings.accountRows
            delegate: AccountRow {
                required property var model
                required property string kind
                required property string organizationId
                required property string roleLabel
                required property int index
                name: model.name
                selected: model.selected
                objectName: "accountRow_" + index
                Layout.fillWidth: true
                symbol: kind === "personal" ? "person.fill" : "building.2.fill"
                subtitle: roleLabel
                onClicked: kind === "personal" ? tab.settings.switchToPersonal()
                                               : tab.settings.switchToOrganization(organizationId)
            }
        }
        AccountRow {
            objectName: "createOrganizationRow"
            symbol: "plus.circle.fill"
            name: "Создать организацию"
            accent: true
            onClicked: tab.admin.showCreateOrgSheet = true
        }
    }
    FormSection {
        SettingsButton {
            objectName: "logoutButton"
            text: "Выйти из аккаунта"
            destructive: true
            onClicked: tab.settings.showLogoutConfirmation = true
        }
    }

    ZorvaAlert {
        objectName: "logoutAlert"
        visible: tab.settings.showLogoutConfirmation
        title: "Выйти из аккаунта?"
        message: "Вы уверены, что хотите выйти?"
        actionText: "Выйти"
        onAccepted: tab.settings.confirmLogout()
        onDismissed: tab.settings.showLogoutConfirmation = false
    }
    CreateOrgSheet {
        admin: tab.admin
        visible: tab.admin.showCreateOrgSheet
    }
}
