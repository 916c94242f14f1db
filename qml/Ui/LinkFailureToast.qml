import QtQuick
import QtQuick.Templates as T
import Zorva.Ui

// Says in the window that a link, or a file or folder of the app's, could not
// be opened (the desktop has no browser, mail program or program for it), or
// that an update check the user asked for failed, until it is closed or the
// next attempt. Each top-level window holds one; only the one that was active
// shows it. It lies in the window's overlay, above any sheet: a failure from
// a sheet (an exported file's «Открыть») is seen over it.
NoticeToast {
    id: root
    objectName: "linkFailureToast"
    parent: T.Overlay.overlay
    textName: "linkFailureText"
    closeName: "linkFailureClose"
    text: LinkFailureNotice.text
    here: LinkFailureNotice.window === null || LinkFailureNotice.window === root.Window.window
    onCloseClicked: LinkFailureNotice.dismiss()
}
