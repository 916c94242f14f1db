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
            border.color: field.activeFocus ? ZorvaColor.accentBlue : ZorvaColor.border
        }
        onTextEdited: dialog.edited(text)
        Keys.onReturnPressed: dialog.save()
        Keys.onEnterPressed: dialog.save()
    }
    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Button {
            id: cancelButton
            objectName: "renameCancel"
            text: "Отмена"
            Layout.bottomMargin: 14
            onClicked: dialog.cancel()
            background: Rectangle {
                implicitWidth: 80
                implicitHeight: 30
                radius: 6
                color: cancelButton.down ? ZorvaColor.hoverFill : ZorvaColor.cardFill
                border.color: ZorvaColor.border
            }
            contentItem: Text {
                text: cancelButton.text
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: ZorvaFont.family
                font.pixelSize: 13
                color: ZorvaColor.textPrimary
            }
            FocusRing { cornerRadius: 6 }
        }
        // The default action in the palette's primary colours in both themes
        // (the stock highlighted look read as disabled on the light theme).
        Button {
            id: saveButton
            objectName: "renameSave"
            text: "Сохранить"
            highlighted: true
            Layout.rightMargin: 16
            Layout.bottomMargin: 14
            onClicked: dialog.save()
            background: Rectangle {
                implicitWidth: 96
                implicitHeight: 30
                radius: 6
                color: ZorvaColor.primaryButton
                opacity: saveButton.down ? 0.85 : 1
            }
            contentItem: Text {
                text: saveButton.text
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: ZorvaFont.family
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: ZorvaColor.primaryButtonText
            }
            FocusRing { cornerRadius: 6 }
        }
    }
}
