import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// A notice over the window, with a warning sign and a close button, shown
// while it has a text and until it is closed: what the app could not do for
// the user (open a link, keep a sign-in), said where the user is.
Rectangle {
    id: root
    // Empty hides it.
    property string text: ""
    // Whether this window is the one to say it.
    property bool here: true
    property string textName: ""
    property string closeName: ""
    // The most it may be wide: its parent's width less the margins unless told.
    property real maximumWidth: parent ? parent.width - 2 * ZorvaMetrics.spacingXL : 480
    signal closeClicked()

    visible: text !== "" && here
    radius: ZorvaMetrics.radiusL
    color: ZorvaColor.surface
    border.color: ZorvaColor.border
    border.width: 1
    implicitWidth: Math.min(row.implicitWidth + 2 * ZorvaMetrics.spacingXL, maximumWidth)
    implicitHeight: row.implicitHeight + 2 * ZorvaMetrics.spacingL
    z: 100
    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.text

    // Nothing of the pointer over the notice reaches what lies beneath it.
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
            objectName: root.textName
            Layout.fillWidth: true
            Layout.maximumWidth: 460
            text: root.text
            style: ZorvaFont.subheadline
            wrapMode: Text.Wrap
        }
        GlassIconButton {
            objectName: root.closeName
            iconName: "xmark"
            implicitWidth: 28
            implicitHeight: 28
            Accessible.name: "Закрыть"
            onClicked: root.closeClicked()
        }
    }
}
