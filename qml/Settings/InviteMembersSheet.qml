import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Settings

// "Пригласить участников": addresses pasted or typed (separated by commas,
// blanks or lines), counted as one types, and invited in one request into the
// organization in use. "Отмена" clears the text and the message; the sheet
// closes by itself 2 s after a successful invitation.
ZorvaSheet {
    id: sheet
    objectName: "inviteMembersSheet"
    required property OrganizationAdmin admin
    preferredWidth: 440
    onOpened: editor.forceActiveFocus(Qt.TabFocusReason)
    onClosed: if (admin.showInviteSheet) admin.showInviteSheet = false

    ColumnLayout {
        Layout.fillWidth: true
        spacing: ZorvaMetrics.spacingS
        ZorvaText { text: "Пригласить участников"; style: ZorvaFont.title3; weight: Font.DemiBold }
        ZorvaText {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: "Введите email адреса через запятую для приглашения в организацию."
            style: ZorvaFont.caption1
            color: ZorvaColor.textSecondary
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: ZorvaMetrics.spacingS
        ZorvaText { text: "Email адреса"; style: ZorvaFont.caption1; weight: Font.Medium; color: ZorvaColor.textSecondary }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 90
            radius: ZorvaMetrics.radiusM
            color: ZorvaColor.cardFill
            border.width: editor.activeFocus ? 1.5 : 0.5
            border.color: editor.activeFocus ? ZorvaColor.systemBlue : ZorvaColor.subtleBorder
            ScrollView {
                anchors.fill: parent
                anchors.margins: 5
                TextArea {
                    id: editor
                    objectName: "inviteEmailsEditor"
                    text: sheet.admin.inviteEmails
                    onTextChanged: if (text !== sheet.admin.inviteEmails) sheet.admin.inviteEmails = text
                    placeholderText: "Вставьте email адреса через запятую..."
                    placeholderTextColor: ZorvaColor.textTertiary
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font: ZorvaFont.subheadline
                    color: ZorvaColor.textPrimary
                    background: null
                    // Tab leaves the editor; a new line comes from Return.
                    KeyNavigation.priority: KeyNavigation.BeforeItem
                    KeyNavigation.tab: sendButton
                    Accessible.name: "Email адреса"
                }
            }
        }
        ZorvaText {
            objectName: "inviteCount"
            visible: sheet.admin.inviteEmails !== ""
            text: "Найдено адресов: " + sheet.admin.inviteAddressCount
            style: ZorvaFont.caption2
            color: ZorvaColor.textTertiary
        }
    }
    ZorvaText {
        objectName: "inviteMessage"
        Layout.fillWidth: true
        visible: sheet.admin.hasOrgActionMessage
        text: sheet.admin.orgActionMessage
        wrapMode: Text.Wrap
        style: ZorvaFont.caption1
        color: sheet.admin.orgActionMessageIsError ? ZorvaColor.signalRed : ZorvaColor.signalGreen
    }

    buttons: [
        SettingsButton {
            objectName: "inviteCancelButton"
            text: "Отмена"
            onClicked: {
                sheet.admin.cancelInvite()
                sheet.close()
            }
        },
        SettingsButton {
            id: sendButton
            objectName: "sendInvitesButton"
            prominent: true
            text: sheet.admin.isInviting ? "Отправка..." : "Отправить приглашения"
            enabled: sheet.admin.canSendInvites
            onClicked: sheet.admin.startInviteToCurrent()
        }
    ]
}
