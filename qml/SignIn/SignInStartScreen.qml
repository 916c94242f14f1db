import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic as Basic
import Zorva.Ui
import Zorva.SignIn

// The first sign-in screen: logo and greeting, the four providers, the e-mail
// field with "Продолжить", the session's error text, a spinner while a
// request runs, and the legal footer at the bottom. The page scrolls when
// the window is shorter than its content, so nothing ever overlaps.
FocusScope {
    id: root
    required property LoginFlow flow
    required property SignInPalette colors
    property url termsURL
    property url privacyURL
    readonly property AuthViewModel auth: flow.auth
    readonly property bool emailIsBlank: flow.emailInput.replace(/^[ \t]+|[ \t]+$/g, "") === ""

    focus: true

    // The e-mail field takes the focus a moment after the screen is shown.
    Timer {
        interval: 300
        running: true
        onTriggered: root.flow.isEmailFocused = true
    }

    Flickable {
        id: scroller
        objectName: "startScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, page.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: page
            width: scroller.width
            height: scroller.contentHeight
            spacing: 0

            // The two flexible spaces share the free height equally (same
            // minimum); the minimum keeps the page off the edges when it scrolls.
            Item { Layout.fillHeight: true; Layout.minimumHeight: 24 }

            RoundedImage {
                objectName: "logo"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 56
                Layout.preferredHeight: 56
                source: "qrc:/zorva/icons/zorvaLogo.svg"
                cornerRadius: 13
                shadowColor: ZorvaColor.scrim(0.4)
                shadowRadius: 16
                shadowOffset: Qt.point(0, 6)
            }
            ZorvaText {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: ZorvaMetrics.spacingXXL
                text: "Добро пожаловать"
                style: ZorvaFont.largeTitle
                weight: Font.DemiBold
                color: root.colors.ink(1)
            }
            ZorvaText {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: ZorvaMetrics.spacingXS
                text: "Войдите, чтобы продолжить"
                style: ZorvaFont.caption1
                color: root.colors.ink(0.55)
            }
            ZorvaText {
                id: errorText
                objectName: "errorText"
                visible: root.auth.errorMessage !== ""
                Layout.fillWidth: true
                Layout.topMargin: ZorvaMetrics.spacingL
                Layout.leftMargin: ZorvaMetrics.spacingSection
                Layout.rightMargin: ZorvaMetrics.spacingSection
                text: root.auth.errorMessage
                style: ZorvaFont.caption1
                wrapMode: Text.WordWrap
                maximumLineCount: 3
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                color: root.colors.systemRed
            }

            ColumnLayout {
                id: methods
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: ZorvaMetrics.spacingSection
                Layout.preferredWidth: Math.min(320, page.width - 32)
                spacing: ZorvaMetrics.spacingM

                SignInButton {
                    objectName: "appleButton"
                    Layout.fillWidth: true
                    colors: root.colors
                    systemIcon: "applelogo"
                    title: "Войти с Apple"
                    onClicked: root.flow.signInWithApple()
                }
                SignInButton {
                    objectName: "googleButton"
                    Layout.fillWidth: true
                    colors: root.colors
                    image: "googleIcon"
                    title: "Продолжить с Google"
                    onClicked: root.flow.signInWithGoogle()
                }
                SignInButton {
                    objectName: "vkButton"
                    Layout.fillWidth: true
                    colors: root.colors
                    image: "vkIcon"
                    title: "Продолжить с VK"
                    onClicked: root.flow.signInWithVK()
                }
                SignInButton {
                    objectName: "yandexButton"
                    Layout.fillWidth: true
                    colors: root.colors
                    image: "yandexIcon"
                    title: "Продолжить с Яндекс"
                    onClicked: root.flow.signInWithYandex()
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: ZorvaMetrics.spacingM
                    Layout.bottomMargin: ZorvaMetrics.spacingM
                    spacing: ZorvaMetrics.spacingL
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: root.colors.ink(0.1)
                    }
                    ZorvaText {
                        text: "или"
                        style: ZorvaFont.caption2
                        color: root.colors.ink(0.4)
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: root.colors.ink(0.1)
                    }
                }
                EmailField {
                    Layout.fillWidth: true
                    spacing: ZorvaMetrics.spacingM
                    flow: root.flow
                    colors: root.colors
                    boxName: "emailBox"
                }
                SignInButton {
                    objectName: "continueButton"
                    Layout.fillWidth: true
                    colors: root.colors
                    title: "Продолжить"
                    isPrimary: true
                    enabled: !root.emailIsBlank
                    onClicked: root.flow.submitEmail()
                }
            }

            Basic.BusyIndicator {
                objectName: "spinner"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: ZorvaMetrics.spacingL
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                visible: root.auth.isLoading
                running: visible
                palette.dark: root.colors.ink(0.7)
            }

            Item { Layout.fillHeight: true; Layout.minimumHeight: 24 }

            ColumnLayout {
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: ZorvaMetrics.spacingSection
                spacing: ZorvaMetrics.spacingXS
                ZorvaText {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Продолжая, вы соглашаетесь с"
                    style: ZorvaFont.caption2
                    color: root.colors.ink(0.4)
                }
                Row {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: ZorvaMetrics.spacingXS
                    LegalLink {
                        objectName: "termsLink"
                        colors: root.colors
                        text: "Условиями использования"
                        onClicked: root.flow.openURL(String(root.termsURL))
                    }
                    ZorvaText {
                        text: "и"
                        style: ZorvaFont.caption2
                        color: root.colors.ink(0.4)
                    }
                    LegalLink {
                        objectName: "privacyLink"
                        colors: root.colors
                        text: "Политикой конфиденциальности"
                        onClicked: root.flow.openURL(String(root.privacyURL))
                    }
                }
            }
        }
    }
}
