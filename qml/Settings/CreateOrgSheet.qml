import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Settings

// "Новая организация": a name and an optional description. "Создать" works
// while the name holds more than blanks and no creation runs; Return in a
// field does the same. A failure stays under the fields with the texts kept.
ZorvaSheet {
    id: sheet
    objectName: "createOrgSheet"
    required property OrganizationAdmin admin
    title: "Новая организация"
    preferredWidth: 420
    contentSpacing: ZorvaMetrics.spacingL
    cancelText: "Отмена"
    onOpened: nameField.forceActiveFocus(Qt.TabFocusReason)
    onClosed: admin.showCreateOrgSheet = false

    function create() {
        if (admin.canCreateOrg) admin.startCreateOrganization()
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: ZorvaMetrics.spacingS
        ZorvaText { text: "Название организации"; style: ZorvaFont.caption1; color: ZorvaColor.textSecondary }
        SettingsField {
            id: nameField
            objectName: "newOrgNameField"
            Layout.fillWidth: true
            text: sheet.admin.newOrgName
            onTextEdited: sheet.admin.newOrgName = text
            onAccepted: sheet.create()
            Accessible.name: "Название организации"
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: ZorvaMetrics.spacingS
        ZorvaText { text: "Описание (необязательно)"; style: ZorvaFont.caption1; color: ZorvaColor.textSecondary }
        SettingsField {
            objectName: "newOrgDescriptionField"
            Layout.fillWidth: true
            text: sheet.admin.newOrgDescription
            onTextEdited: sheet.admin.newOrgDescription = text
            onAccepted: sheet.create()
            Accessible.name: "Описание"
        }
    }
    ZorvaText {
        objectName: "createOrgError"
        Layout.fillWidth: true
        visible: sheet.admin.createOrgError !== ""
        text: sheet.admin.createOrgError
        wrapMode: Text.Wrap
        style: ZorvaFont.caption1
        color: ZorvaColor.error
    }

    buttons: [
        SettingsButton {
            objectName: "createOrgButton"
            prominent: true
            text: sheet.admin.isCreatingOrg ? "Создание..." : "Создать"
            enabled: sheet.admin.canCreateOrg
            onClicked: sheet.create()
        }
    ]
}
