import QtQuick
import QtQuick.Window
import Zorva.Ui
import Zorva.App
import Zorva.Dictation

// The one settings window ("settings"): opened or raised from the menu and
// the main window. For now it holds the appearance, the account and updates.
Window {
    id: root
    required property AppShell shell
    readonly property var auth: shell.auth

    title: "Настройки"
    minimumWidth: 720
    minimumHeight: 520
    width: 720
    height: 520
    visible: false
    color: ZorvaColor.background

    // Escape and Ctrl+W close the window; Ctrl+W also by the key's place, for a
    // Russian-only layout.
    Shortcut {
        sequences: [StandardKey.Close, "Escape"]
        onActivated: dictationPage.shown ? dictationPage.shown = false : root.close()
    }
    KeyboardShortcut {
        enabled: root.active
        key: "w"
        modifiers: ["command"]
        onActivated: root.close()
    }

    Column {
        x: 32
        y: 28
        width: root.width - 64
        spacing: 22
        // Out of the keyboard's way while the dictation page covers it.
        visible: !dictationPage.shown

        ZorvaText {
            text: "Настройки"
            style: ZorvaFont.largeTitle
            color: ZorvaColor.textPrimary
        }

        Column {
            width: parent.width
            spacing: ZorvaMetrics.spacingM
            ZorvaText {
                text: "Оформление"
                style: ZorvaFont.subheadline
                weight: Font.DemiBold
                color: ZorvaColor.textSecondary
            }
            Row {
                spacing: ZorvaMetrics.spacingS
                Repeater {
                    model: root.shell.theme.allThemes
                    delegate: PlainButton {
                        required property string modelData
                        objectName: "theme_" + modelData
                        readonly property bool selected: root.shell.theme.currentTheme === modelData
                        leftPadding: 14
                        rightPadding: 14
                        topPadding: 6
                        bottomPadding: 6
                        background: Rectangle {
                            radius: ZorvaMetrics.radiusS
                            color: parent.selected ? ZorvaColor.primaryButton : ZorvaColor.cardFill
                        }
                        contentItem: ZorvaText {
                            text: modelData
                            style: ZorvaFont.subheadline
                            color: parent.selected ? ZorvaColor.primaryButtonText : ZorvaColor.textPrimary
                        }
                        onClicked: root.shell.theme.setTheme(modelData)
                        FocusRing { cornerRadius: ZorvaMetrics.radiusS }
                    }
                }
            }
        }

        Column {
            width: parent.width
            spacing: ZorvaMetrics.spacingM
            visible: root.auth.isAuthenticated
            ZorvaText {
                text: "Аккаунт"
                style: ZorvaFont.subheadline
                weight: Font.DemiBold
                color: ZorvaColor.textSecondary
            }
            Row {
                spacing: ZorvaMetrics.spacingL
                UserAvatarView {
                    size: 40
                    name: root.auth.userDisplayName
                    email: root.auth.userEmail
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    ZorvaText {
                        text: root.auth.userDisplayName
                        style: ZorvaFont.standard
                        weight: Font.Medium
                        color: ZorvaColor.textPrimary
                    }
                    ZorvaText {
                        text: root.auth.userEmail
                        style: ZorvaFont.caption1
                        color: ZorvaColor.textSecondary
                    }
                }
            }
            PlainButton {
                objectName: "logoutButton"
                leftPadding: 14
                rightPadding: 14
                topPadding: 6
                bottomPadding: 6
                background: Rectangle { radius: ZorvaMetrics.radiusS; color: ZorvaColor.cardFill }
                contentItem: ZorvaText {
                    text: "Выйти"
                    style: ZorvaFont.subheadline
                    color: ZorvaColor.error
                }
                onClicked: root.auth.logout()
                FocusRing { cornerRadius: ZorvaMetrics.radiusS }
            }
        }

        Column {
            width: parent.width
            spacing: ZorvaMetrics.spacingM
            ZorvaText {
                text: "Диктовка"
                style: ZorvaFont.subheadline
                weight: Font.DemiBold
                color: ZorvaColor.textSecondary
            }
            PlainButton {
                objectName: "dictationSettingsButton"
                leftPadding: 14
                rightPadding: 14
                topPadding: 6
                bottomPadding: 6
                background: Rectangle { radius: ZorvaMetrics.radiusS; color: ZorvaColor.cardFill }
                contentItem: ZorvaText {
                    text: "Голосовой ввод…"
                    style: ZorvaFont.subheadline
                    color: ZorvaColor.textPrimary
                }
                onClicked: dictationPage.shown = true
                FocusRing { cornerRadius: ZorvaMetrics.radiusS }
            }
        }

        Column {
            width: parent.width
            spacing: ZorvaMetrics.spacingM
            ZorvaText {
                text: "О программе"
                style: ZorvaFont.subheadline
                weight: Font.DemiBold
                color: ZorvaColor.textSecondary
            }
            ZorvaText {
                text: "Zorva " + root.shell.version
                style: ZorvaFont.subheadline
                color: ZorvaColor.textPrimary
            }
            PlainButton {
                objectName: "checkUpdatesButton"
                enabled: root.shell.updater.canCheckForUpdates
                opacity: enabled ? 1 : 0.5
                leftPadding: 14
                rightPadding: 14
                topPadding: 6
                bottomPadding: 6
                background: Rectangle { radius: ZorvaMetrics.radiusS; color: ZorvaColor.cardFill }
                contentItem: ZorvaText {
                    text: "Проверить обновления…"
                    style: ZorvaFont.subheadline
                    color: ZorvaColor.textPrimary
                }
                onClicked: root.shell.checkForUpdates()
                FocusRing { cornerRadius: ZorvaMetrics.radiusS }
            }
        }
    }

    // The dictation page over the window, with its way back (Escape too).
    Rectangle {
        id: dictationPage
        objectName: "dictationPage"
        property bool shown: false
        anchors.fill: parent
        visible: shown
        color: ZorvaColor.background
        onShownChanged: if (shown) backButton.forceActiveFocus()
        PlainButton {
            id: backButton
            objectName: "dictationBackButton"
            x: 24
            y: 16
            focusPolicy: Qt.StrongFocus
            padding: 4
            contentItem: ZorvaText {
                text: "‹ Настройки"
                style: ZorvaFont.subheadline
                color: ZorvaColor.accentBlue
            }
            onClicked: dictationPage.shown = false
            FocusRing { cornerRadius: ZorvaMetrics.radiusS }
        }
        Loader {
            anchors.fill: parent
            anchors.topMargin: 48
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            active: dictationPage.shown
            sourceComponent: DictationSettingsTab { }
        }
    }
}
