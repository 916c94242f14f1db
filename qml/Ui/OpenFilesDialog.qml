import QtQuick
import QtQuick.Dialogs
import Zorva.Ui

// The app's dialog for choosing files to open: the desktop's own where the
// desktop offers one, else Qt's, opening in the folder last used (or the home
// folder) and remembering the folder chosen from.
FileDialog {
    id: dialog
    fileMode: FileDialog.OpenFiles
    acceptLabel: "Открыть"
    rejectLabel: "Отменить"
    currentFolder: FileDialogPlaces.startFolder
    onAccepted: if (dialog.selectedFiles.length > 0) FileDialogPlaces.remember(dialog.selectedFiles[0], false)
}
