import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zorva.Ui

// Says in the window that a link, or a file or folder of the app's, could not
// be opened (the desktop has no browser, mail program or program for it), or
// that an update check the user asked for failed, until it is closed or the
// next attempt. Each top-level window holds one; only the one that was active
// shows it. It lies in the window's overlay, above any sheet: a failure from
// a sheet (an exported file's «Открыть») is seen over it.
Rectangle {
    id: root
    objectName: "linkFailureToast"
    parent: T.Overlay.overlay
    visible: LinkFailureNotice.text !== ""
             && (LinkFailureNotice.window === null || LinkFailureNotice.window === root.Window.window)
    radius: ZorvaMetrics.radiusL
    color: ZorvaColor.surface
    border.color: ZorvaColor.border
    border.width: 1
    implicitWidth: Math.min(row.implicitWidth + 2 * ZorvaMetrics.spacingXL,
                            parent ? parent.width - 2 * ZorvaMetrics.spacingXL : 480)
    implicitHeight: row.implicitHeight + 2 * ZorvaMetrics.spacingL
    z: 100
    Accessible.role: Accessible.AlertMessage
    Accessible.name: LinkFailureNotice.text

    PointerShield { }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: ZorvaMetrics.spacingXL
        anchors.rightMargin: ZorvaMetrics.spacingM
        anchors.topMargin: ZorvaMetrics.spacingL
        anchors.bottomMargin: ZorvaMetrics.spacingL
        spacing: ZorvaMetrics.spacingM
        AppIcon { systemName: "exclamationmark.triangle.fill"; size: ZorvaMetrics.iconL; color: ZorvaColor.warning }
        ZorvaText {
            objectName: "linkFailureText"
            Layout.fillWidth: true
            Layout.maximumWidth: 460
            text: LinkFailureNotice.text
            style: ZorvaFont.subheadline
            wrapMode: Text.Wrap
        }
        GlassIconButton {
            objectName: "linkFailureClose"
            iconName: "xmark"
            implicitWidth: 28
            implicitHeight: 28
            Accessible.name: "Закрыть"
            onClicked: LinkFailureNotice.dismiss()
        }
    }
}
