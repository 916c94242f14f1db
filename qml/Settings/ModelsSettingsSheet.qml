pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.ComposerControls
import Zorva.Settings

// "Нейросети": each optional chat model with its mark, name and description,
// and a switch that turns it on or off in the chat's model list.
ZorvaSheet {
    id: sheet
    objectName: "modelsSettingsSheet"
    // The window's ChatViewModel.
    required property QtObject chat
    readonly property ModelsSettingsModel models: Settings.makeModelsModel(chat, sheet)
    title: "Нейросети"
    leadingTitle: true
    preferredWidth: 520
    preferredHeight: 620
    contentSpacing: 0
    fill: ZorvaColor.sheetBackground

    Repeater {
        model: sheet.models
        delegate: PlainButton {
            id: row
            required property string modelId
            required property string name
            required property string description
            required property string iconName
            required property string iconDrawing
            required property bool iconTinted
            required property bool isOn
            required property int index
            objectName: "modelRow_" + modelId
            Layout.fillWidth: true
            focusPolicy: Qt.StrongFocus
            topPadding: ZorvaMetrics.spacingML
            bottomPadding: ZorvaMetrics.spacingML
            leftPadding: ZorvaMetrics.spacingL
            rightPadding: ZorvaMetrics.spacingL
            Accessible.role: Accessible.CheckBox
            Accessible.name: name
            Accessible.checked: row.isOn
            onClicked: sheet.models.toggle(modelId)
            contentItem: RowLayout {
                spacing: ZorvaMetrics.spacingL
                ModelIcon {
                    implicitWidth: 28
                    implicitHeight: 28
                    drawing: row.iconDrawing
                    symbol: row.iconName
                    tinted: row.iconTinted
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: ZorvaMetrics.spacingXXS
                    ZorvaText { Layout.fillWidth: true; text: row.name; elide: Text.ElideRight; style: ZorvaFont.standard }
                    ZorvaText {
                        Layout.fillWidth: true
                        text: row.description
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        style: ZorvaFont.caption1
                        color: ZorvaColor.textSecondary
                    }
                }
                Switch {
                    checked: row.isOn
                    focusPolicy: Qt.NoFocus
                    onToggled: sheet.models.toggle(row.modelId)
                }
            }
            background: Rectangle {
                radius: ZorvaMetrics.radiusM
                color: ZorvaColor.surface
                Rectangle {
                    visible: row.index > 0
                    width: parent.width
                    height: 1
                    color: ZorvaColor.sheetBackground
                }
            }
            FocusRing { cornerRadius: ZorvaMetrics.radiusM }
        }
    }
    ZorvaText {
        Layout.fillWidth: true
        Layout.topMargin: ZorvaMetrics.spacingM
        wrapMode: Text.Wrap
        text: "Включите нейросети, которые хотите использовать."
        style: ZorvaFont.caption1
        color: ZorvaColor.textSecondary
    }

    buttons: [
        SettingsButton {
            objectName: "modelsDoneButton"
            prominent: true
            text: "Готово"
            onClicked: sheet.close()
        }
    ]
}
