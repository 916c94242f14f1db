import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui
import Zorva.App

// The AI-data consent sheet: covers the window until the user accepts.
// "Отклонить" (and Escape) only explain why consent is needed; nothing but
// "Принимаю" (and Return) closes it. 520 × 640, or less in a smaller window:
// then the text scrolls and the buttons stay in view. While it is up the
// keyboard stays inside it.
Popup {
    id: sheet
    required property ConsentGate consent

    modal: true
    dim: true
    focus: true
    closePolicy: Popup.NoAutoClose
    visible: !consent.consentGiven
    anchors.centerIn: parent
    width: Math.min(520, parent ? parent.width - 2 * margin : 520)
    height: Math.min(640, parent ? parent.height - 2 * margin : 640)
    readonly property real margin: 16
    padding: 0

    background: Rectangle {
        color: ZorvaColor.background
        radius: 12
        border.width: 0.5
        border.color: ZorvaColor.hoverFill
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

    // The keyboard stays in the sheet: whatever the screen underneath does
    // with the focus (a field that asks for it after a delay), the sheet
    // takes it back.
    onOpened: panel.forceActiveFocus()
    Connections {
        target: sheet.opened ? sheet.panelWindow : null
        function onActiveFocusItemChanged() {
            if (!declineAlert.opened && !sheet.holds(sheet.panelWindow.activeFocusItem)) panel.forceActiveFocus()
        }
    }
    readonly property var panelWindow: panel.Window.window
    function holds(item) {
        for (let i = item; i; i = i.parent)
            if (i === panel) return true
        return false
    }

    contentItem: FocusScope {
        id: panel
        focus: true
        // Tab goes round the sheet's own controls and never leaves it.
        KeyNavigation.tab: firstControl
        KeyNavigation.backtab: acceptButton
        readonly property Item firstControl: privacyLink.visible ? privacyLink : declineButton

        Flickable {
            id: scroller
            objectName: "consentScroller"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: buttons.top
            contentWidth: width
            contentHeight: body.height
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {
                policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            Item {
                id: body
                width: scroller.width
                height: footnote.y + footnote.height + 24

                Column {
                    id: header
                    anchors.top: parent.top
                    anchors.topMargin: 36
                    x: 40
                    width: parent.width - 80
                    spacing: 10
                    // The symbol carries 4 below it: 14 from the title.
                    Item {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: shield.width
                        height: shield.height + 4
                        SymbolIcon {
                            id: shield
                            systemName: "shield.lefthalf.filled"
                            pixelSize: 40
                            color: ZorvaColor.textTertiary
                        }
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "Обработка данных"
                        font.family: ZorvaFont.family
                        font.pixelSize: 22
                        font.weight: Font.Bold
                        color: ZorvaColor.textPrimary
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: "Зорва использует сторонние AI-сервисы для обработки ваших запросов"
                        font.family: ZorvaFont.family
                        font.pixelSize: 13
                        color: ZorvaColor.textSecondary
                    }
                }

                Column {
                    id: cards
                    anchors.top: header.bottom
                    anchors.topMargin: 24
                    x: 40
                    width: parent.width - 80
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
                            required property var modelData
                            width: cards.width
                            height: cardColumn.implicitHeight + 28
                            radius: 10
                            color: ZorvaColor.cardFill
                            border.width: 0.5
                            border.color: ZorvaColor.hoverFill
                            Column {
                                id: cardColumn
                                x: 14
                                y: 14
                                width: parent.width - 28
                                spacing: 10
                                Text {
                                    text: modelData.title
                                    textFormat: Text.PlainText
                                    font.family: ZorvaFont.family
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                    color: ZorvaColor.textPrimary
                                }
                                Column {
                                    spacing: 7
                                    Repeater {
                                        model: modelData.items
                                        delegate: Row {
                                            required property string modelData
                                            spacing: 8
                                            SymbolIcon {
                                                anchors.verticalCenter: parent.verticalCenter
                                                systemName: "checkmark.circle.fill"
                                                pixelSize: 12
                                                color: ZorvaColor.success
                                            }
                                            Text {
                                                anchors.verticalCenter: parent.verticalCenter
                                                text: modelData
                                                textFormat: Text.PlainText
                                                font.family: ZorvaFont.family
                                                font.pixelSize: 12
                                                color: ZorvaColor.textSecondary
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                Column {
                    id: footnote
                    anchors.top: cards.bottom
                    anchors.topMargin: 20
                    x: 40
                    width: parent.width - 80
                    spacing: 8
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: "Данные обрабатываются на серверах провайдеров в соответствии с их политиками конфиденциальности."
                        font.family: ZorvaFont.family
                        font.pixelSize: 11
                        color: ZorvaColor.textTertiary
                    }
                    PrivacyPolicyLink {
                        id: privacyLink
                        objectName: "privacyPolicyLink"
                        KeyNavigation.tab: declineButton
                        KeyNavigation.backtab: acceptButton
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: sheet.consent.privacyPolicyURL.toString() !== ""
                        onActivated: sheet.consent.openPrivacyPolicy()
                    }
                }
            }
        }

        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 40
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 24
            spacing: 10
            PlainButton {
                id: declineButton
                objectName: "declineButton"
                KeyNavigation.tab: acceptButton
                KeyNavigation.backtab: privacyLink.visible ? privacyLink : acceptButton
                leftPadding: 12
                rightPadding: 12
                topPadding: 5
                bottomPadding: 5
                pressesOnReturn: false  // Return is the sheet's: it accepts
                contentItem: Text {
                    text: "Отклонить"
                    font.family: ZorvaFont.family
                    font.pixelSize: 12
                    color: ZorvaColor.textSecondary
                }
                HoverBackground {
                    cornerRadius: 6
                    hoverColor: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.15)
                    pressedColor: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.2)
                }
                FocusRing { cornerRadius: 6 }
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
                    radius: 6
                    color: ZorvaColor.primaryButton
                }
                contentItem: Text {
                    text: "Принимаю"
                    font.family: ZorvaFont.family
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: ZorvaColor.primaryButtonText
                }
                HoverScale { id: acceptHover; scaleFactor: 1.02; hoveredOpacity: 0.88 }
                FocusRing { cornerRadius: 6 }
                onClicked: sheet.consent.accept()
            }
        }
    }

    // The decline alert: explains and goes; the sheet stays.
    Popup {
        id: declineAlert
        objectName: "declineAlert"
        parent: sheet.contentItem
        modal: true
        focus: true
        visible: sheet.consent.showDeclineAlert
        closePolicy: Popup.CloseOnEscape
        onClosed: sheet.consent.dismissDeclineAlert()
        // The keyboard stays on the alert's one button while it is up;
        // Return and Enter close it like Escape.
        onOpened: alertOk.forceActiveFocus()
        Shortcut {
            sequences: ["Return", "Enter"]
            enabled: declineAlert.opened
            onActivated: declineAlert.close()
        }
        anchors.centerIn: parent
        width: 340
        padding: 20
        background: Rectangle {
            radius: 12
            color: ZorvaColor.sheetBackground
            border.width: 0.5
            border.color: ZorvaColor.subtleBorder
        }
        contentItem: Column {
            spacing: 12
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Требуется согласие"
                font.family: ZorvaFont.family
                font.pixelSize: 14
                font.weight: Font.Bold
                color: ZorvaColor.textPrimary
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Для использования приложения необходимо дать согласие на обработку данных AI-провайдерами."
                font.family: ZorvaFont.family
                font.pixelSize: 12
                color: ZorvaColor.textSecondary
            }
            PlainButton {
                id: alertOk
                objectName: "alertOkButton"
                pressesOnReturn: false  // Return closes the alert through the sheet's shortcut
                KeyNavigation.tab: alertOk
                KeyNavigation.backtab: alertOk
                width: parent.width
                height: 30
                background: Rectangle { radius: 6; color: ZorvaColor.systemBlue }
                contentItem: Text {
                    text: "Понятно"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.family: ZorvaFont.family
                    font.pixelSize: 13
                    color: "white"
                }
                onClicked: declineAlert.close()
                FocusRing { cornerRadius: 6 }
            }
        }
    }
}
