import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// A confirmation over the settings: a title, a message, the action first
// (in red when it destroys) and "Отмена". "Отмена" has the focus when it
// opens, so Return alone never destroys anything; Escape cancels. Any way of
// closing it reports dismissed().
ZorvaSheet {
    id: alert
    property string message
    property string actionText: "Удалить"
    property bool destructive: true
    property bool showsCancel: true
    signal accepted()
    signal dismissed()

    preferredWidth: 340
    padding: 20
    fill: ZorvaColor.sheetBackground
    onOpened: (showsCancel ? cancelButton : actionButton).forceActiveFocus(Qt.TabFocusReason)
    onClosed: dismissed()

    contentItem: ColumnLayout {
        spacing: ZorvaMetrics.spacingL
        ZorvaText {
            objectName: "alertTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: alert.title
            style: ZorvaFont.standard
            weight: Font.Bold
        }
        ZorvaText {
            objectName: "alertMessage"
            Layout.fillWidth: true
            visible: alert.message !== ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: alert.message
            style: ZorvaFont.caption1
            color: ZorvaColor.textSecondary
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingM
            SettingsButton {
                id: actionButton
                objectName: "alertActionButton"
                Layout.fillWidth: true
                text: alert.actionText
                destructive: alert.destructive
                onClicked: {
                    alert.accepted()
                    alert.close()
                }
            }
            SettingsButton {
                id: cancelButton
                objectName: "alertCancelButton"
                Layout.fillWidth: true
                visible: alert.showsCancel
                text: "Отмена"
                onClicked: alert.close()
            }
        }
    }
}
