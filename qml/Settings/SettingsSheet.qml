pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Settings

// The compact settings over the main window: the profile card with the
// account row (which opens the account page), the theme, the caches, the
// version with the service's two pages, and signing out. Each showing
// refreshes the user record and then the caches' size.
ZorvaSheet {
    id: sheet
    objectName: "settingsSheet"
    // The application object.
    required property AppShell shell
    readonly property SettingsWindowModel settings: Settings.makeWindowModel(shell, sheet)
    readonly property AccountSettingsModel account: Settings.makeAccountModel(shell, sheet)
    property bool showingAccount: false
    title: showingAccount ? "Аккаунт" : "Настройки"
    leadingTitle: true
    preferredWidth: 460
    preferredHeight: 680
    fill: ZorvaColor.background
    onOpened: settings.appear()

    Connections {
        target: sheet.account
        function onDismissRequested() { sheet.close() }
    }

    headerExtra: [
        SettingsButton {
            objectName: "sheetBackButton"
            visible: sheet.showingAccount
            flat: true
            symbol: "chevron.left"
            text: "Настройки"
            onClicked: sheet.showingAccount = false
        }
    ]

    AccountSettingsView {
        visible: sheet.showingAccount
        Layout.fillWidth: true
        settings: sheet.settings
        account: sheet.account
    }

    ColumnLayout {
        visible: !sheet.showingAccount
        Layout.fillWidth: true
        spacing: ZorvaMetrics.spacingXL

        // ---- profile ----
        SheetCard {
            objectName: "profileCard"
            AccountHeader {
                visible: sheet.settings.hasUser
                settings: sheet.settings
            }
            SheetRow {
                objectName: "accountRow"
                divider: sheet.settings.hasUser
                interactive: true
                symbol: "person.crop.rectangle.stack"
                iconColor: ZorvaColor.textPrimary
                title: "Аккаунт"
                onClicked: sheet.showingAccount = true
                ZorvaText {
                    Layout.maximumWidth: 180
                    text: sheet.settings.activeAccountLabel
                    elide: Text.ElideRight
                    style: ZorvaFont.subheadline
                    color: ZorvaColor.textSecondary
                }
                AppIcon { systemName: "chevron.right"; size: ZorvaMetrics.iconS; color: ZorvaColor.textTertiary }
            }
        }

        // ---- appearance ----
        SheetCard {
            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: ZorvaMetrics.spacingXL
                Layout.topMargin: 14
                Layout.bottomMargin: 14
                spacing: ZorvaMetrics.spacingML
                RowLayout {
                    spacing: ZorvaMetrics.spacingML
                    Item {
                        implicitWidth: 24
                        implicitHeight: 18
                        AppIcon { anchors.centerIn: parent; systemName: "paintbrush"; size: 18; color: ZorvaColor.selectionPurple }
                    }
                    ZorvaText { text: "Тема"; style: ZorvaFont.standard }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Repeater {
                        model: sheet.shell.theme.allThemes
                        delegate: PlainButton {
                            id: segment
                            required property string modelData
                            required property int index
                            readonly property bool selected: sheet.shell.theme.currentTheme === modelData
                            objectName: "themeSegment_" + modelData
                            // Equal thirds, whatever each name's width.
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            focusPolicy: Qt.StrongFocus
                            topPadding: 5
                            bottomPadding: 5
                            Accessible.name: modelData
                            Accessible.checkable: true
                            Accessible.checked: selected
                            onClicked: sheet.shell.theme.setTheme(modelData)
                            contentItem: ZorvaText {
                                horizontalAlignment: Text.AlignHCenter
                                text: segment.modelData
                                style: ZorvaFont.subheadline
                                weight: segment.selected ? Font.Medium : Font.Normal
                                color: segment.selected ? ZorvaColor.primaryButtonText : ZorvaColor.textPrimary
                            }
                            background: Rectangle {
                                radius: ZorvaMetrics.radiusS
                                color: segment.selected ? ZorvaColor.primaryButton : ZorvaColor.cardFill
                            }
                            FocusRing { cornerRadius: ZorvaMetrics.radiusS }
                        }
                    }
                }
            }
            SheetRow {
                divider: true
                symbol: "waveform"
                iconColor: ZorvaColor.success
                title: "Тактильный отклик"
                // This desktop has no haptic feedback: the switch stays off.
                Switch {
                    objectName: "hapticSwitch"
                    checked: false
                    onToggled: checked = false
                    Accessible.name: "Тактильный отклик"
                }
            }
        }

        // ---- storage ----
        SheetCard {
            SheetRow {
                symbol: "internaldrive"
                title: "Кеш"
                ZorvaText {
                    objectName: "sheetCacheSize"
                    text: sheet.settings.cacheSizeText
                    style: ZorvaFont.subheadline
                    color: ZorvaColor.textSecondary
                }
            }
            SheetRow {
                objectName: "sheetClearCacheRow"
                divider: true
                interactive: true
                symbol: "trash"
                iconColor: ZorvaColor.error
                title: "Очистить кеш"
                titleColor: ZorvaColor.error
                onClicked: sheet.settings.showClearCacheConfirmation = true
            }
        }

        // ---- about ----
        SheetCard {
            SheetRow {
                symbol: "info.circle"
                title: "Версия"
                ZorvaText {
                    objectName: "sheetVersion"
                    text: sheet.settings.appVersion
                    style: ZorvaFont.subheadline
                    color: ZorvaColor.textSecondary
                }
            }
            SheetRow {
                divider: true
                interactive: true
                symbol: "lock.shield"
                title: "Политика конфиденциальности"
                Accessible.role: Accessible.Link
                onClicked: DesignTables.openLink(sheet.shell.privacyURL)
                AppIcon { systemName: "arrow.up.right"; size: ZorvaMetrics.iconS; color: ZorvaColor.textTertiary }
            }
            SheetRow {
                divider: true
                interactive: true
                symbol: "doc.text"
                title: "Условия использования"
                Accessible.role: Accessible.Link
                onClicked: DesignTables.openLink(sheet.shell.termsURL)
                AppIcon { systemName: "arrow.up.right"; size: ZorvaMetrics.iconS; color: ZorvaColor.textTertiary }
            }
        }

        // ---- sign out ----
        SheetCard {
            SheetRow {
                objectName: "sheetLogoutRow"
                interactive: true
                symbol: "rectangle.portrait.and.arrow.right"
                iconColor: ZorvaColor.error
                title: "Выйти"
                titleColor: ZorvaColor.error
                onClicked: sheet.settings.showLogoutConfirmation = true
            }
        }
    }

    ZorvaAlert {
        objectName: "sheetClearCacheAlert"
        visible: sheet.settings.showClearCacheConfirmation
        title: "Очистить кеш?"
        message: "Кешированные данные и изображения будут удалены. Они загрузятся заново при необходимости."
        actionText: "Очистить"
        onAccepted: sheet.settings.confirmClearCache()
        onDismissed: sheet.settings.showClearCacheConfirmation = false
    }
    ZorvaAlert {
        objectName: "sheetLogoutAlert"
        visible: sheet.settings.showLogoutConfirmation
        title: "Выйти из аккаунта?"
        message: "Вы уверены, что хотите выйти?"
        actionText: "Выйти"
        onAccepted: {
            sheet.settings.confirmLogout()
            sheet.close()
        }
        onDismissed: sheet.settings.showLogoutConfirmation = false
    }
}
