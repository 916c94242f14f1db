import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Zorva.Ui

// The sheet that explains the automatic model choice and leads to the
// models settings for those who prefer to choose by hand.
ZorvaSheet {
    id: sheet
    signal addModels()

    // As tall as the window allows.
    preferredWidth: 520
    preferredHeight: roomHeight
    windowMargin: ZorvaMetrics.spacingXXL
    cornerRadius: ZorvaMetrics.radiusXL
    closeText: "Закрыть"
    headerDivider: false
    contentSpacing: ZorvaMetrics.spacingXXL
    T.Overlay.modal: Rectangle { color: ZorvaColor.scrim(0.35) }

    readonly property var features: [
        { icon: "Brain", title: "Автоматический выбор модели", description: "Claude, ChatGPT, Gemini — лучшая под запрос" },
        { icon: "Eye", title: "Распознавание изображений", description: "Анализ фото, скриншотов и документов" },
        { icon: "Folder", title: "Проекты с контекстом", description: "Загрузите файлы — ИИ запомнит их содержимое" },
        { icon: "Globe", title: "Поиск в интернете", description: "Актуальная информация из сети" },
        { icon: "Music", title: "Генерация медиа", description: "Создание изображений, аудио и видео" },
        { icon: "EditPencil", title: "Работа в Canvas", description: "Редактирование текста и кода вместе с ИИ" }
    ]

    ColumnLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: ZorvaMetrics.spacingXL
        AdaptiveGlassTintCircle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 56
            implicitHeight: 56
            tint: ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.1)
            ZorvaIcon {
                anchors.centerIn: parent
                name: "Sparkles"
                size: 32
                color: ZorvaColor.accentAdaptive
            }
        }
        ZorvaText {
            Layout.alignment: Qt.AlignHCenter
            text: "Zorva"
            style: ZorvaFont.display
            color: ZorvaColor.textPrimary
        }
        ZorvaText {
            Layout.alignment: Qt.AlignHCenter
            text: "Умный выбор лучшей нейросети"
            style: ZorvaFont.title3
            color: ZorvaColor.textSecondary
        }
    }

    AdaptiveGlassStaticRect {
        Layout.fillWidth: true
        Layout.preferredHeight: featureColumn.implicitHeight
        cornerRadius: ZorvaMetrics.radiusXXL
        ColumnLayout {
            id: featureColumn
            width: parent.width
            spacing: 0
            Repeater {
                model: sheet.features
                delegate: ColumnLayout {
                    id: feature
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 0
                    Rectangle {
                        visible: feature.index > 0
                        Layout.fillWidth: true
                        Layout.leftMargin: 52
                        Layout.preferredHeight: 1
                        color: ZorvaColor.subtleBorder
                    }
                    ZorvaProFeatureRow {
                        Layout.fillWidth: true
                        Layout.leftMargin: 14
                        Layout.rightMargin: 14
                        Layout.topMargin: ZorvaMetrics.spacingL
                        Layout.bottomMargin: ZorvaMetrics.spacingL
                        icon: feature.modelData.icon
                        title: feature.modelData.title
                        description: feature.modelData.description
                    }
                }
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.topMargin: ZorvaMetrics.spacingM
        spacing: ZorvaMetrics.spacingL
        ZorvaText {
            Layout.alignment: Qt.AlignHCenter
            text: "Хотите выбирать модель вручную?"
            style: ZorvaFont.subheadline
            color: ZorvaColor.textTertiary
        }
        PlainButton {
            id: addButton
            objectName: "addModelsButton"
            Layout.fillWidth: true
            focusPolicy: Qt.StrongFocus
            topPadding: 14
            bottomPadding: 14
            Accessible.name: "Добавить нейросети"
            background: AdaptiveGlassCapsule {}
            contentItem: Item {
                implicitHeight: addRow.implicitHeight
                RowLayout {
                    id: addRow
                    anchors.centerIn: parent
                    spacing: ZorvaMetrics.spacingM
                    AppIcon { systemName: "plus"; size: 15; color: ZorvaColor.textPrimary }
                    ZorvaText {
                        text: "Добавить нейросети"
                        style: ZorvaFont.title3
                        weight: Font.DemiBold
                        color: ZorvaColor.textPrimary
                    }
                }
            }
            onClicked: sheet.addModels()
            FocusRing { cornerRadius: addButton.height / 2 }
        }
    }
}
