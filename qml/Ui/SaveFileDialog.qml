import QtQuick
import QtQuick.Dialogs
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
    // Qt 6.4's qmllint has no type for the dialog's options flags.
    options: FileDialog.DontConfirmOverwrite // qmllint disable type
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
    ZorvaAlert {
        id: replaceAlert
        objectName: "replaceFileAlert"
        property string path
        // parentWindow is declared a QWindow; the app's windows are Qt Quick
        // windows, which have the content item (unknown to the lint on a QWindow).
        parent: dialog.parentWindow ? dialog.parentWindow.contentItem : null // qmllint disable type
        title: "Заменить файл?"
        message: "Файл «" + path.substring(path.lastIndexOf("/") + 1) + "» уже есть в этой папке. Заменить его?"
        actionText: "Заменить"
        messageName: "replaceFileMessage"
        actionName: "replaceFileButton"
        cancelName: "keepFileButton"
        onAccepted: dialog.saved(path)
    }
}
