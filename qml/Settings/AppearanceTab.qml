pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Settings

// "Внешний вид": the theme in three cards, and the chat's text size with a
// sample message at that size.
SettingsPage {
    id: tab
    required property SettingsWindowModel settings
    required property ThemeManager theme

    FormSection {
        header: "Тема"
        RowLayout {
            spacing: ZorvaMetrics.spacingXL
            Layout.topMargin: ZorvaMetrics.spacingXS
            Layout.bottomMargin: ZorvaMetrics.spacingXS
            Repeater {
                model: tab.theme.allThemes
                delegate: ThemeCard {
                    required property string modelData
                    objectName: "themeCard_" + modelData
                    theme: modelData
                    settings: tab.settings
                    selected: tab.theme.currentTheme === modelData
                    onClicked: tab.theme.setTheme(modelData)
                }
            }
        }
    }
    FormSection {
        header: "Размер текста"
        RowLayout {
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingM
            Text { text: "A"; font.pixelSize: ZorvaFont.caption2.pixelSize; color: ZorvaColor.textTertiary; textFormat: Text.PlainText }
            Slider {
                id: slider
                objectName: "fontSizeSlider"
                Layout.fillWidth: true
                from: 11
                to: 20
                stepSize: 1
                snapMode: Slider.SnapAlways
                focusPolicy: Qt.StrongFocus
                value: tab.settings.chatFontSize
                onMoved: tab.settings.chatFontSize = Math.round(value)
                Accessible.name: "Размер текста"
                // The track drawn here, not from the window's palette: there the
                // filled part is the darker one, which in the dark appearance
                // reads as the empty part.
                background: Rectangle {
                    x: slider.leftPadding
                    y: slider.topPadding + slider.availableHeight / 2 - height / 2
                    implicitWidth: 200
                    implicitHeight: 4
                    width: slider.availableWidth
                    height: implicitHeight
                    radius: ZorvaMetrics.radiusXXS
                    color: ZorvaColor.hoverFill
                    Rectangle {
                        objectName: "fontSizeFilled"
                        width: slider.visualPosition * parent.width
                        height: parent.height
                        radius: ZorvaMetrics.radiusXXS
                        color: ZorvaColor.systemBlue
                    }
                }
                FocusRing { cornerRadius: ZorvaMetrics.radiusS }
            }
            Text { text: "A"; font.pixelSize: ZorvaFont.title1.pixelSize; color: ZorvaColor.textTertiary; textFormat: Text.PlainText }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: sample.implicitHeight + 24
            radius: ZorvaMetrics.radiusML
            color: ZorvaColor.subtleFill
            border.width: 0.5
            border.color: ZorvaColor.hoverFill
            Text {
                id: sample
                objectName: "fontSample"
                x: 12
                y: 12
                width: parent.width - 24
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: "Привет! Я Зорва — ваш AI-ассистент. Вот как будет выглядеть текст в чате."
                font.family: ZorvaFont.family
                font.pixelSize: tab.settings.chatFontSize
                color: ZorvaColor.textPrimary
            }
        }
        RowLayout {
            Layout.fillWidth: true
            ZorvaText {
                objectName: "fontSizeStatus"
                text: tab.settings.chatFontSizeStatus
                style: ZorvaFont.caption2
                color: ZorvaColor.textTertiary
            }
            Item { Layout.fillWidth: true }
            SettingsButton {
                objectName: "resetFontSizeButton"
                visible: tab.settings.canResetChatFontSize
                flat: true
                text: "Сбросить"
                onClicked: tab.settings.resetChatFontSize()
            }
        }
    }
}
