import QtQuick
import QtQuick.Controls.Basic as Basic
import Zorva.Ui
import Zorva.SignIn

// The first sign-in screen: logo and greeting, the four providers, the e-mail
// field with "Продолжить", the session's error text, a spinner while a
// request runs, and the legal footer.
Item {
    id: root
    required property LoginFlow flow
    property url termsURL
    property url privacyURL
    readonly property AuthViewModel auth: flow.auth
    readonly property bool emailIsBlank: flow.emailInput.replace(/^[ \t]+|[ \t]+$/g, "") === ""

    // The e-mail field takes the focus a moment after the screen is shown.
    Timer {
        interval: 300
        running: true
        onTriggered: root.flow.isEmailFocused = true
    }
    Connections {
        target: root.flow
        function onIsEmailFocusedChanged() {
            if (root.flow.isEmailFocused) emailField.forceActiveFocus()
        }
    }

    Column {
        id: content
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(0, (root.height - footer.height - 24 - height) / 2)
        width: root.width
        spacing: 0

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 56
            height: 56
            sourceSize: Qt.size(112, 112)
            fillMode: Image.PreserveAspectFit
            source: "qrc:/Zorva/SignIn/images/zorvaLogo.svg"
        }
        Item { width: 1; height: 20 }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Добро пожаловать"
            font.family: ZorvaFont.family
            font.pixelSize: 22
            font.weight: Font.DemiBold
            color: "white"
        }
        Item { width: 1; height: 4 }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Войдите, чтобы продолжить"
            font.family: ZorvaFont.family
            font.pixelSize: 12
            color: Qt.rgba(1, 1, 1, 0.55)
        }
        Item { width: 1; height: 12; visible: errorText.visible }
        Text {
            id: errorText
            objectName: "errorText"
            visible: root.auth.errorMessage !== ""
            x: 24
            width: parent.width - 48
            text: root.auth.errorMessage
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            maximumLineCount: 3
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            font.family: ZorvaFont.family
            font.pixelSize: 12
            color: "#FF453A"
        }
        Item { width: 1; height: 24 }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(320, parent.width - 32)
            spacing: 8

            MacAuthButton {
                objectName: "appleButton"
                width: parent.width
                systemIcon: "applelogo"
                title: "Войти с Apple"
                onClicked: root.flow.signInWithApple()
            }
            MacAuthButton {
                objectName: "googleButton"
                width: parent.width
                image: "googleIcon"
                title: "Продолжить с Google"
                onClicked: root.flow.signInWithGoogle()
            }
            MacAuthButton {
                objectName: "vkButton"
                width: parent.width
                image: "vkIcon"
                title: "Продолжить с VK"
                onClicked: root.flow.signInWithVK()
            }
            MacAuthButton {
                objectName: "yandexButton"
                width: parent.width
                image: "yandexIcon"
                title: "Продолжить с Яндекс"
                onClicked: root.flow.signInWithYandex()
            }
            Item {
                width: parent.width
                height: 8 + orText.implicitHeight + 8
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: orText.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    height: 1
                    color: Qt.rgba(1, 1, 1, 0.1)
                }
                Text {
                    id: orText
                    anchors.centerIn: parent
                    text: "или"
                    font.family: ZorvaFont.family
                    font.pixelSize: 11
                    color: Qt.rgba(1, 1, 1, 0.4)
                }
                Rectangle {
                    anchors.left: orText.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    height: 1
                    color: Qt.rgba(1, 1, 1, 0.1)
                }
            }
            Rectangle {
                width: parent.width
                height: 36
                radius: 8
                color: Qt.rgba(1, 1, 1, 0.04)
                border.width: 1
                border.color: emailField.activeFocus ? Qt.rgba(1, 1, 1, 0.3) : Qt.rgba(1, 1, 1, 0.12)

                TextInput {
                    id: emailField
                    objectName: "emailField"
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    verticalAlignment: TextInput.AlignVCenter
                    clip: true
                    text: root.flow.emailInput
                    onTextEdited: root.flow.emailInput = text
                    onActiveFocusChanged: if (!activeFocus) root.flow.isEmailFocused = false
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    font.family: ZorvaFont.family
                    font.pixelSize: 13
                    color: "white"
                    selectionColor: Qt.rgba(1, 1, 1, 0.3)
                    onAccepted: root.flow.submitEmail()

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: emailField.text === ""
                        text: "Email"
                        font: emailField.font
                        color: Qt.rgba(1, 1, 1, 0.4)
                    }
                }
            }
            MacAuthButton {
                objectName: "continueButton"
                width: parent.width
                title: "Продолжить"
                isPrimary: true
                enabled: !root.emailIsBlank
                onClicked: root.flow.submitEmail()
            }
        }
        Item { width: 1; height: 12; visible: root.auth.isLoading }
        Basic.BusyIndicator {
            objectName: "spinner"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.auth.isLoading
            running: visible
            width: 20
            height: 20
        }
    }

    Column {
        id: footer
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        spacing: 4
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Продолжая, вы соглашаетесь с"
            font.family: ZorvaFont.family
            font.pixelSize: 11
            color: Qt.rgba(1, 1, 1, 0.4)
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            PlainButton {
                objectName: "termsLink"
                contentItem: Text {
                    text: "Условиями использования"
                    font.family: ZorvaFont.family
                    font.pixelSize: 11
                    color: Qt.rgba(1, 1, 1, 0.6)
                }
                onClicked: root.flow.openURL(root.termsURL.toString())
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
            Text {
                text: "и"
                font.family: ZorvaFont.family
                font.pixelSize: 11
                color: Qt.rgba(1, 1, 1, 0.4)
            }
            PlainButton {
                objectName: "privacyLink"
                contentItem: Text {
                    text: "Политикой конфиденциальности"
                    font.family: ZorvaFont.family
                    font.pixelSize: 11
                    color: Qt.rgba(1, 1, 1, 0.6)
                }
                onClicked: root.flow.openURL(root.privacyURL.toString())
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
        }
    }
}
