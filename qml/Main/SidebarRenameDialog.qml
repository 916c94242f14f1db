import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui

// The rename dialog of a chat or a project: a name field, "Отмена" and
// "Сохранить". The text goes as typed (an empty name too).
ZorvaSheet {
    id: dialog
    property string text
    signal save()
    signal cancel()
    signal edited(string text)

    preferredWidth: 300
    contentSpacing: ZorvaMetrics.spacingL
    fill: ZorvaColor.sheetBackground
    onOpened: { field.text = dialog.text; field.selectAll(); field.forceActiveFocus() }
    // However it closes (Escape, "Отмена"), the rename ends; after a save
    // that is already so. Later, not while the window's flag closes it.
    // Qt.callLater is a function Qt 6.4's qmllint takes for a plain value.
    onClosed: Qt.callLater(dialog.cancel) // qmllint disable type

    TextField {
        id: field
        objectName: "renameField"
        Layout.fillWidth: true
        placeholderText: "Название"
        font: ZorvaFont.subheadline
        color: ZorvaColor.textPrimary
        placeholderTextColor: ZorvaColor.textPlaceholder
        background: Rectangle {
            radius: ZorvaMetrics.radiusS
            color: ZorvaColor.inputBackground
            border.color: field.activeFocus ? ZorvaColor.accentBlue : ZorvaColor.border
        }
        onTextEdited: dialog.edited(text)
        Keys.onReturnPressed: dialog.save()
        Keys.onEnterPressed: dialog.save()
    }
    buttons: [
        Button {
            id: cancelButton
            objectName: "renameCancel"
            text: "Отмена"
            onClicked: dialog.cancel()
            background: Rectangle {
                implicitWidth: 80
                implicitHeight: 30
                radius: ZorvaMetrics.radiusS
                color: cancelButton.down ? ZorvaColor.hoverFill : ZorvaColor.cardFill
                border.color: ZorvaColor.border
            }
            contentItem: ZorvaText {
                text: cancelButton.text
                style: ZorvaFont.subheadline
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: ZorvaColor.textPrimary
            }
            FocusRing { cornerRadius: ZorvaMetrics.radiusS }
        },
        // The default action in the palette's primary colours in both themes
        // (the stock highlighted look read as disabled on the light theme).
        Button {
            id: saveButton
            objectName: "renameSave"
            text: "Сохранить"
            highlighted: true
            onClicked: dialog.save()
            background: Rectangle {
                implicitWidth: 96
                implicitHeight: 30
                radius: ZorvaMetrics.radiusS
                color: ZorvaColor.primaryButton
                opacity: saveButton.down ? 0.85 : 1
            }
            contentItem: ZorvaText {
                text: saveButton.text
                style: ZorvaFont.subheadline
                weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: ZorvaColor.primaryButtonText
            }
            FocusRing { cornerRadius: ZorvaMetrics.radiusS }
        }
    ]
}
