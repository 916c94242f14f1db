import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Zorva.Ui

// A modal sheet over the window: a title, a divider, the content, a divider
// and the button row. Keyboard focus stays inside while it is open; Escape
// closes it.
Popup {
    id: sheet
    property string title
    default property alias content: body.data
    property alias buttons: buttonRow.data

    // Keyboard focus goes back where it was when the popup closes.
    property Item focusBefore: null
    onAboutToShow: focusBefore = parent && parent.Window.window ? parent.Window.window.activeFocusItem : null
    onClosed: if (focusBefore) focusBefore.forceActiveFocus()
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    padding: 0
    background: Rectangle {
        color: ZorvaColor.background
        radius: 12
        border.width: 0.5
        border.color: ZorvaColor.subtleBorder
    }

    contentItem: FocusScope {
        implicitWidth: column.implicitWidth
        implicitHeight: column.implicitHeight
        focus: true
        ColumnLayout {
            id: column
            anchors.fill: parent
            spacing: 0
            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 14
                Layout.bottomMargin: 12
                text: sheet.title
                textFormat: Text.PlainText
                font.family: ZorvaFont.family
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: ZorvaColor.textPrimary
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.2) }
            ColumnLayout {
                id: body
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.topMargin: 14
                Layout.bottomMargin: 14
                spacing: 12
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.2) }
            RowLayout {
                id: buttonRow
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.topMargin: 10
                Layout.bottomMargin: 10
                spacing: 8
                Item { Layout.fillWidth: true }
            }
        }
    }
}
