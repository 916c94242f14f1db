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
    // Qt's own, drawn in the window, is opened modal: no click beside it
    // closes it or reaches the window beneath.
    onVisibleChanged: if (dialog.visible) FallbackDialogs.holdWindow(dialog.parentWindow)
}
