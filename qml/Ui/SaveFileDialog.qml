import QtQuick
import QtQuick.Dialogs
import Zorva.Ui

// The app's save dialog: the desktop's own where the desktop offers one, else
// Qt's, opening in the folder last used (or the home folder) with
// `suggestedName` in its name field. `saved` brings the local path, with the
// chosen filter's extension added to a name typed without one. Open it with
// present(), which lays the proposal in afresh each time.
FileDialog {
    id: dialog
    property string suggestedName: ""
    signal saved(string path)

    fileMode: FileDialog.SaveFile
    title: "Сохранить"
    acceptLabel: "Сохранить"
    rejectLabel: "Отменить"
    currentFolder: FileDialogPlaces.startFolder
    defaultSuffix: selectedNameFilter.extensions.length > 0 && selectedNameFilter.extensions[0] !== "*"
        ? selectedNameFilter.extensions[0] : ""

    function present() {
        dialog.selectedFile = FileDialogPlaces.suggestedFile(dialog.suggestedName)
        dialog.open()
    }

    onAccepted: {
        const path = FileDialogPlaces.savePath(dialog.selectedFile, dialog.selectedNameFilter.extensions)
        if (path !== "") dialog.saved(path)
    }
}
