import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.App

// The AI-data consent sheet: covers the window until the user accepts.
// "Отклонить" (and Escape) only explain why consent is needed; nothing but
// "Принимаю" (and Return) closes it. 520 × 640, or less in a smaller window:
// then the text scrolls and the buttons stay in view. While it is up the
// keyboard stays inside it.
ZorvaSheet {
    id: sheet
    required property ConsentGate consent

    escapeCloses: false
    visible: !consent.consentGiven
    preferredWidth: 520
    preferredHeight: 640
    windowMargin: ZorvaMetrics.spacingXL
    scroller: scroller

    // The keyboard stays in the sheet: whatever the screen underneath does
    // with the focus (a field that asks for it after a delay), the sheet
    // takes it back.
    onOpened: panel.forceActiveFocus()
    readonly property var panelWindow: panel.Window.window
    function holds(item) {
        for (let i = item; i; i = i.parent)
            if (i === panel) return true
        return false
    }

    // Its own layout, not the frame's: the sheet itself holds the keyboard
    // (the scope takes it on opening and again whenever the screen below
    // reaches for it; Tab starts from there; Return and Escape are its own),
    // and the page has no header bar and wider margins than the frame's.
    contentItem: FocusScope {
        id: panel
        focus: true
        // Tab goes round the sheet's own controls and never leaves it.
        KeyNavigation.tab: firstControl
        KeyNavigation.backtab: acceptButton
        readonly property Item firstControl: (privacyLink.visible ? privacyLink : declineButton) as Item

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            Flickable {
                id: scroller
                objectName: "consentScroller"
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentWidth: width
                contentHeight: body.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ScrollBar {
                    policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }

                ColumnLayout {
                    id: body
                    width: scroller.width
                    spacing: 0

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 36
                        Layout.leftMargin: 40
                        Layout.rightMargin: 40
                        spacing: ZorvaMetrics.spacingML
                        // The symbol carries 4 below it: 14 from the title.
                        SymbolIcon {
                            id: shield
                            Layout.alignment: Qt.AlignHCenter
                            Layout.bottomMargin: ZorvaMetrics.spacingXS
                            systemName: "shield.lefthalf.filled"
                            pixelSize: 40
                            color: ZorvaColor.textTertiary
                        }
                        ZorvaText {
                            Layout.alignment: Qt.AlignHCenter
                            text: "Обработка данных"
                            style: ZorvaFont.largeTitle
                        }
                        ZorvaText {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: "Зорва использует сторонние AI-сервисы для обработки ваших запросов"
                            style: ZorvaFont.subheadline
                            color: ZorvaColor.textSecondary
                        }
                    }

                    ColumnLayout {
                        id: cards
                        Layout.fillWidth: true
                        Layout.topMargin: ZorvaMetrics.spacingSection
                        Layout.leftMargin: 40
                        Layout.rightMargin: 40
                        spacing: 14
                        Repeater {
                            model: [
                                { title: "Какие данные передаются",
                                  items: ["Текстовые сообщения", "Прикреплённые файлы и изображения",
                                          "Голосовые записи (при использовании микрофона)"] },
                                { title: "Провайдеры AI",
                                  items: ["OpenAI (GPT)", "Anthropic (Claude)", "Google (Gemini)", "xAI (Grok)", "DeepSeek"] }
                            ]
                            delegate: Rectangle {
                                id: card
                                required property var modelData
                                Layout.fillWidth: true
                                implicitHeight: cardColumn.implicitHeight + 28
                                radius: ZorvaMetrics.radiusML
                                color: ZorvaColor.cardFill
                                border.width: 0.5
                                border.color: ZorvaColor.hoverFill
                                ColumnLayout {
                                    id: cardColumn
                                    anchors.fill: parent
                                    anchors.margins: 14
                                    spacing: ZorvaMetrics.spacingML
                                    ZorvaText {
                                        text: card.modelData.title
                                        style: ZorvaFont.subheadline
                                        weight: Font.DemiBold
                                    }
                                    ColumnLayout {
                                        spacing: 7
                                        Repeater {
                                            model: card.modelData.items
                                            delegate: RowLayout {
                                                id: line
                                                required property string modelData
                                                spacing: ZorvaMetrics.spacingM
                                                SymbolIcon {
                                                    systemName: "checkmark.circle.fill"
                                                    pixelSize: ZorvaMetrics.iconS
                                                    color: ZorvaColor.success
                                                }
                                                ZorvaText {
                                                    text: line.modelData
                                                    style: ZorvaFont.caption1
                                                    color: ZorvaColor.textSecondary
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }

                    ColumnLayout {
                        id: footnote
                        Layout.fillWidth: true
                        Layout.topMargin: ZorvaMetrics.spacingXXL
                        Layout.bottomMargin: ZorvaMetrics.spacingSection
                        Layout.leftMargin: 40
                        Layout.rightMargin: 40
                        spacing: ZorvaMetrics.spacingM
                        ZorvaText {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: "Данные обрабатываются на серверах провайдеров в соответствии с их политиками конфиденциальности."
                            style: ZorvaFont.caption2
                            color: ZorvaColor.textTertiary
                        }
                        PrivacyPolicyLink {
                            id: privacyLink
                            objectName: "privacyPolicyLink"
                            KeyNavigation.tab: declineButton
                            KeyNavigation.backtab: acceptButton
                            Layout.alignment: Qt.AlignHCenter
                            visible: String(sheet.consent.privacyPolicyURL) !== ""
                            onActivated: sheet.consent.openPrivacyPolicy()
                        }
                    }
                }
            }

            RowLayout {
                id: buttons
                Layout.alignment: Qt.AlignRight
                Layout.topMargin: ZorvaMetrics.spacingM
                Layout.rightMargin: 40
                Layout.bottomMargin: ZorvaMetrics.spacingSection
                spacing: ZorvaMetrics.spacingML
                PlainButton {
                    id: declineButton
                    objectName: "declineButton"
                    KeyNavigation.tab: acceptButton
                    KeyNavigation.backtab: (privacyLink.visible ? privacyLink : acceptButton) as Item
                    leftPadding: ZorvaMetrics.spacingL
                    rightPadding: ZorvaMetrics.spacingL
                    topPadding: 5
                    bottomPadding: 5
                    pressesOnReturn: false  // Return is the sheet's: it accepts
                    contentItem: ZorvaText {
                        text: "Отклонить"
                        style: ZorvaFont.caption1
                        color: ZorvaColor.textSecondary
                    }
                    HoverBackground {
                        cornerRadius: ZorvaMetrics.radiusS
                        hoverColor: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.15)
                        pressedColor: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.2)
                    }
                    FocusRing { cornerRadius: ZorvaMetrics.radiusS }
                    onClicked: sheet.consent.decline()
                }
                PlainButton {
                    id: acceptButton
                    objectName: "acceptButton"
                    KeyNavigation.tab: panel.firstControl
                    KeyNavigation.backtab: declineButton
                    leftPadding: 14
                    rightPadding: 14
                    topPadding: 5
                    bottomPadding: 5
                    pressesOnReturn: false  // Return accepts through the sheet's own shortcut
                    opacity: acceptHover.hoverOpacity
                    background: Rectangle {
                        radius: ZorvaMetrics.radiusS
                        color: ZorvaColor.primaryButton
                    }
                    contentItem: ZorvaText {
                        text: "Принимаю"
                        style: ZorvaFont.caption1
                        weight: Font.Medium
                        color: ZorvaColor.primaryButtonText
                    }
                    HoverScale { id: acceptHover; scaleFactor: 1.02; hoveredOpacity: 0.88 }
                    FocusRing { cornerRadius: ZorvaMetrics.radiusS }
                    onClicked: sheet.consent.accept()
                }
            }
        }

        // Return accepts and Escape declines wherever the focus is in the sheet
        // (while the alert is up, they close the alert).
        Shortcut {
            sequences: ["Return", "Enter"]
            enabled: sheet.opened && !declineAlert.opened
            onActivated: sheet.consent.accept()
        }

        Shortcut {
            sequence: "Escape"
            enabled: sheet.opened && !declineAlert.opened
            onActivated: sheet.consent.decline()
        }

        Connections {
            target: sheet.opened ? sheet.panelWindow : null
            function onActiveFocusItemChanged() {
                if (!declineAlert.opened && !sheet.holds(sheet.panelWindow.activeFocusItem)) panel.forceActiveFocus()
            }
        }

        // The decline alert: explains and goes; the sheet stays. Return and
        // Escape close it; the focus comes back to the sheet.
        ZorvaAlert {
            id: declineAlert
            objectName: "declineAlert"
            visible: sheet.consent.showDeclineAlert
            title: "Требуется согласие"
            message: "Для использования приложения необходимо дать согласие на обработку данных AI-провайдерами."
            actionText: "Понятно"
            destructive: false
            showsCancel: false
            actionName: "alertOkButton"
            onDismissed: sheet.consent.dismissDeclineAlert()
        }
    }

}
