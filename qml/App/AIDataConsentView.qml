import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui
import Zorva.App

// The AI-data consent sheet: covers the window until the user accepts.
// "Отклонить" (and Escape) only explain why consent is needed; nothing but
// "Принимаю" (and Return) closes it.
Popup {
    id: sheet
    required property ConsentGate consent

    modal: true
    dim: true
    focus: true
    closePolicy: Popup.NoAutoClose
    visible: !consent.consentGiven
    anchors.centerIn: parent
    width: 520
    height: 640
    padding: 0

    background: Rectangle {
        color: ZorvaColor.background
        radius: 12
        border.width: 0.5
        border.color: ZorvaColor.hoverFill
    }

    // Return accepts and Escape declines, wherever the keyboard focus is in
    // the window (the screen underneath may have put it in a field).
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

    contentItem: FocusScope {
        id: panel
        focus: true

        Column {
            id: header
            anchors.top: parent.top
            anchors.topMargin: 36
            x: 40
            width: parent.width - 80
            spacing: 10
            SymbolIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                systemName: "shield.lefthalf.filled"
                pixelSize: 40
                color: ZorvaColor.textTertiary
            }
            Item { width: 1; height: 4 }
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
                objectName: "privacyPolicyLink"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: sheet.consent.privacyPolicyURL.toString() !== ""
                onActivated: sheet.consent.openPrivacyPolicy()
            }
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 40
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 24
            spacing: 10
            PlainButton {
                objectName: "declineButton"
                leftPadding: 12
                rightPadding: 12
                topPadding: 5
                bottomPadding: 5
                focusPolicy: Qt.NoFocus
                contentItem: Text {
                    text: "Отклонить"
                    font.family: ZorvaFont.family
                    font.pixelSize: 12
                    color: ZorvaColor.textSecondary
                }
                MacHoverBackground {
                    cornerRadius: 6
                    hoverColor: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.15)
                    pressedColor: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.2)
                }
                onClicked: sheet.consent.decline()
            }
            PlainButton {
                objectName: "acceptButton"
                leftPadding: 14
                rightPadding: 14
                topPadding: 5
                bottomPadding: 5
                focusPolicy: Qt.NoFocus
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
                MacHoverScale { scaleFactor: 1.02; hoveredOpacity: 0.88 }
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
                objectName: "alertOkButton"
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
            }
        }
    }
}
