import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Zorva.Ui

// The rename dialog of a chat or a project: a name field, "Отмена" and
// "Сохранить". The text goes as typed (an empty name too).
Dialog {
    id: dialog
    property string text
    signal save()
    signal cancel()
    signal edited(string text)

    modal: true
    anchors.centerIn: T.Overlay.overlay
    width: 300
    closePolicy: Popup.CloseOnEscape
    onOpened: { field.text = dialog.text; field.selectAll(); field.forceActiveFocus() }
    onRejected: dialog.cancel()

    background: Rectangle {
        radius: 10
        color: ZorvaColor.sheetBackground
        border.color: ZorvaColor.subtleBorder
    }
    header: Label {
        text: dialog.title
        textFormat: Text.PlainText
        padding: 16
        bottomPadding: 4
        font.family: ZorvaFont.family
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: ZorvaColor.textPrimary
    }
    contentItem: TextField {
        id: field
        objectName: "renameField"
        placeholderText: "Название"
        font.family: ZorvaFont.family
        font.pixelSize: 13
        color: ZorvaColor.textPrimary
        placeholderTextColor: ZorvaColor.textPlaceholder
        background: Rectangle {
            radius: 6
            color: ZorvaColor.inputBackground
            border.color: field.activeFocus ? ZorvaColor.iOSBlue : ZorvaColor.border
        }
        onTextEdited: dialog.edited(text)
        Keys.onReturnPressed: dialog.save()
        Keys.onEnterPressed: dialog.save()
    }
    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Button {
            objectName: "renameCancel"
            text: "Отмена"
            Layout.bottomMargin: 14
            onClicked: dialog.cancel()
        }
        Button {
            objectName: "renameSave"
            text: "Сохранить"
            highlighted: true
            Layout.rightMargin: 16
            Layout.bottomMargin: 14
            onClicked: dialog.save()
        }
    }
}
