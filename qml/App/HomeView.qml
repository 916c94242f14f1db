import QtQuick
import Zorva.Ui
import Zorva.App

// The signed-in user's window content. The chat workspace (sidebar, chats,
// composer) takes this place; until then it greets the user and leads to
// the settings.
Rectangle {
    id: root
    required property AppShell shell
    readonly property var auth: shell.auth
    color: ZorvaColor.background

    Column {
        anchors.centerIn: parent
        spacing: 14
        UserAvatarView {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 64
            name: root.auth.userDisplayName
            email: root.auth.userEmail
        }
        Text {
            objectName: "homeGreeting"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Здравствуйте, " + root.auth.userDisplayName
            textFormat: Text.PlainText
            font.family: ZorvaFont.family
            font.pixelSize: 22
            font.weight: Font.DemiBold
            color: ZorvaColor.textPrimary
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.auth.userEmail
            textFormat: Text.PlainText
            font.family: ZorvaFont.family
            font.pixelSize: 13
            color: ZorvaColor.textSecondary
        }
        PlainButton {
            objectName: "openSettingsButton"
            anchors.horizontalCenter: parent.horizontalCenter
            leftPadding: 14
            rightPadding: 14
            topPadding: 6
            bottomPadding: 6
            contentItem: Text {
                text: "Настройки"
                font.family: ZorvaFont.family
                font.pixelSize: 13
                color: ZorvaColor.textPrimary
            }
            MacHoverBackground { cornerRadius: 6 }
            background: Rectangle { radius: 6; color: ZorvaColor.cardFill }
            onClicked: root.shell.openSettings()
        }
    }
}
