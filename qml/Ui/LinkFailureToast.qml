import QtQuick
import Zorva.Ui

// Says in the window that a link could not be opened (the desktop has no
// browser or mail program for it), until it is closed or another link goes
// out. Each top-level window holds one; only the one that was active shows it.
NoticeToast {
    id: root
    objectName: "linkFailureToast"
    textName: "linkFailureText"
    closeName: "linkFailureClose"
    text: LinkFailureNotice.text
    here: LinkFailureNotice.window === null || LinkFailureNotice.window === root.Window.window
    onCloseClicked: LinkFailureNotice.dismiss()
}
