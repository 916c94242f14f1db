import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Settings

// "Настройки орг.": the active organization's name (Return saves, Escape
// restores the stored name), its id and member count, and for its owner the
// deletion behind a fold and a confirmation that names it. Without an active
// organization the page is empty.
SettingsPage {
    id: tab
    required property SettingsWindowModel settings
    readonly property OrganizationAdmin admin: settings.admin

    Component.onCompleted: settings.orgSettingsShown()
    Connections {
        target: tab.settings
        function onOrgNameFieldUnfocusRequested() { if (nameField.activeFocus) tab.forceActiveFocus() }
    }

    FormSection {
        header: "Название"
        visible: tab.settings.hasActiveOrganization
        RowLayout {
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingM
            SettingsField {
                id: nameField
                objectName: "orgNameField"
                Layout.fillWidth: true
                placeholderText: "Введите название"
                text: tab.settings.editingOrgName
                onTextEdited: tab.settings.editingOrgName = text
                onAccepted: tab.settings.saveOrgName()
                Keys.onEscapePressed: tab.settings.revertOrgName()
                Accessible.name: "Название организации"
            }
            BusyIndicator {
                objectName: "orgNameSpinner"
                visible: tab.admin.isSavingOrgName
                running: visible
                implicitWidth: 20
                implicitHeight: 20
            }
            RowLayout {
                objectName: "orgNameSaved"
                visible: !tab.admin.isSavingOrgName && tab.admin.orgNameSaved
                spacing: ZorvaMetrics.spacingXS
                AppIcon { systemName: "checkmark"; size: ZorvaMetrics.iconS; color: ZorvaColor.success }
                ZorvaText { text: "Готово"; style: ZorvaFont.caption1; color: ZorvaColor.success }
            }
            SettingsButton {
                objectName: "saveOrgNameButton"
                visible: !tab.admin.isSavingOrgName && !tab.admin.orgNameSaved
                text: "Сохранить"
                enabled: tab.settings.canSaveOrgName
                onClicked: tab.settings.saveOrgName()
            }
        }
    }
    FormSection {
        header: "Информация"
        visible: tab.settings.hasActiveOrganization
        FormRow {
            objectName: "orgIdRow"
            label: "ID"
            value: tab.settings.activeOrgShortId
        }
        FormRow {
            objectName: "orgMemberCountRow"
            label: "Участников"
            value: String(tab.settings.activeOrgMemberCount)
        }
    }
    FormSection {
        visible: tab.settings.hasActiveOrganization && tab.settings.viewerIsOwner
        PlainButton {
            id: fold
            objectName: "deleteOrgDisclosure"
            property bool open: false
            Layout.fillWidth: true
            focusPolicy: Qt.StrongFocus
            onClicked: open = !open
            Accessible.name: "Удаление организации"
            contentItem: RowLayout {
                spacing: ZorvaMetrics.spacingS
                AppIcon {
                    systemName: fold.open ? "chevron.down" : "chevron.right"
                    size: ZorvaMetrics.iconS
                    color: ZorvaColor.textSecondary
                }
                ZorvaText { text: "Удаление организации"; style: ZorvaFont.subheadline }
                Item { Layout.fillWidth: true }
            }
            FocusRing { cornerRadius: ZorvaMetrics.radiusS }
        }
        ZorvaText {
            visible: fold.open
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: "Это действие необратимо. Все данные организации, включая подписку и историю, будут удалены."
            style: ZorvaFont.caption2
            color: ZorvaColor.textSecondary
        }
        SettingsButton {
            objectName: "deleteOrgButton"
            visible: fold.open
            destructive: true
            text: tab.admin.isDeletingOrg ? "Удаление..." : "Удалить организацию"
            enabled: !tab.admin.isDeletingOrg
            onClicked: tab.settings.showDeleteOrgAlert = true
        }
    }

    ZorvaAlert {
        objectName: "deleteOrgAlert"
        visible: tab.settings.showDeleteOrgAlert
        title: "Удалить организацию?"
        message: tab.settings.deleteOrgMessage
        actionText: "Удалить"
        onAccepted: tab.settings.confirmDeleteOrganization()
        onDismissed: tab.settings.showDeleteOrgAlert = false
    }
}
