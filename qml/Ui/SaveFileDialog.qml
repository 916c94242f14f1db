import QtQuick
import QtQuick.Dialogs
import QtQuick.Layouts
import Zorva.Ui

// The app's save dialog: the desktop's own where the desktop offers one, else
// Qt's, opening in the folder last used (or the home folder) with
// `suggestedName` in its name field. `saved` brings the local path, with the
// chosen filter's extension added to a name typed without one. Open it with
// present(), which lays the proposal in afresh each time. Replacing a file
// is asked about in the window, always, for the path that will be written:
// the dialog's own question comes before the extension is added, so "foo"
// over an existing "foo.png" would go unasked.
FileDialog {
    id: dialog
    property string suggestedName: ""
    signal saved(string path)

    fileMode: FileDialog.SaveFile
    title: "Сохранить"
    acceptLabel: "Сохранить"
    rejectLabel: "Отменить"
    currentFolder: FileDialogPlaces.startFolder
    options: FileDialog.DontConfirmOverwrite
    defaultSuffix: selectedNameFilter.extensions.length > 0 && selectedNameFilter.extensions[0] !== "*"
        ? selectedNameFilter.extensions[0] : ""

    function present() {
        dialog.selectedFile = FileDialogPlaces.suggestedFile(dialog.suggestedName)
        dialog.open()
    }

    onAccepted: {
        const path = FileDialogPlaces.savePath(dialog.selectedFile, dialog.selectedNameFilter.extensions)
        if (path === "") return
        if (!FileDialogPlaces.fileExists(path)) {
            dialog.saved(path)
            return
        }
        replaceAlert.path = path
        replaceAlert.open()
    }

    // A confirmation over the window: "Отмена" has the focus, so Return
    // alone never replaces anything; Escape cancels.
    ZorvaSheet {
        id: replaceAlert
        objectName: "replaceFileAlert"
        property string path
        parent: dialog.parentWindow ? dialog.parentWindow.contentItem : null
        title: "Заменить файл?"
        preferredWidth: 340
        padding: 20
        fill: ZorvaColor.sheetBackground
        onOpened: keepButton.forceActiveFocus(Qt.TabFocusReason)

        contentItem: ColumnLayout {
            spacing: ZorvaMetrics.spacingL
            ZorvaText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: replaceAlert.title
                style: ZorvaFont.standard
                weight: Font.Bold
            }
            ZorvaText {
                objectName: "replaceFileMessage"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Файл «" + replaceAlert.path.substring(replaceAlert.path.lastIndexOf("/") + 1)
                      + "» уже есть в этой папке. Заменить его?"
                style: ZorvaFont.caption1
                color: ZorvaColor.textSecondary
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: ZorvaMetrics.spacingM
                AlertButton {
                    objectName: "replaceFileButton"
                    text: "Заменить"
                    destructive: true
                    onClicked: {
                        const path = replaceAlert.path
                        replaceAlert.close()
                        dialog.saved(path)
                    }
                }
                AlertButton {
                    id: keepButton
                    objectName: "keepFileButton"
                    text: "Отмена"
                    onClicked: replaceAlert.close()
                }
            }
        }
    }

    component AlertButton: PlainButton {
        id: button
        property bool destructive: false
        Layout.fillWidth: true
        focusPolicy: Qt.StrongFocus
        topPadding: 6
        bottomPadding: 6
        contentItem: ZorvaText {
            horizontalAlignment: Text.AlignHCenter
            text: button.text
            style: ZorvaFont.subheadline
            weight: Font.Medium
            color: button.destructive ? ZorvaColor.error : ZorvaColor.textPrimary
        }
        background: Rectangle {
            radius: ZorvaMetrics.radiusS
            color: button.destructive ? ZorvaColor.withOpacity(ZorvaColor.error, 0.12)
                                      : ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.15)
        }
        FocusRing { cornerRadius: ZorvaMetrics.radiusS }
    }
}
