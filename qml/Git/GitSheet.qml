import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Zorva.Ui

// The frame of the clone and import sheets: a header with the title and the
// close button, an optional row under it, the scrolling content, an optional
// line under it, and the footer with "Отмена" and the sheet's action. Modal;
// keyboard focus stays inside, Escape closes it, and the focus goes back
// where it was. A field that takes the focus is scrolled into view.
Popup {
    id: sheet
    property string title
    property real sheetWidth: 480
    property real sheetHeight: 420
    property real contentSpacing: 16
    default property alias content: body.data
    property alias headerExtra: extra.data
    property alias belowContent: below.data
    property alias actions: actionSlot.data

    property Item focusBefore: null
    onAboutToShow: focusBefore = parent && parent.Window.window ? parent.Window.window.activeFocusItem : null
    onClosed: if (focusBefore) focusBefore.forceActiveFocus()

    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(sheetWidth, parent ? parent.width - 24 : sheetWidth)
    height: Math.min(sheetHeight, parent ? parent.height - 24 : sheetHeight)
    padding: 0
    background: Rectangle {
        color: ZorvaColor.background
        radius: 12
        border.width: 0.5
        border.color: ZorvaColor.subtleBorder
    }

    function ensureVisible(item) {
        if (!item || !flick.contentItem) return
        let p = item.parent
        while (p && p !== flick.contentItem) p = p.parent
        if (!p) return
        const top = item.mapToItem(flick.contentItem, 0, 0).y - 8
        const bottom = top + item.height + 16
        if (top < flick.contentY) flick.contentY = Math.max(0, top)
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(bottom - flick.height, Math.max(0, flick.contentHeight - flick.height))
    }
    Connections {
        target: sheet.opened && sheet.contentItem ? sheet.contentItem.Window.window : null
        function onActiveFocusItemChanged() { sheet.ensureVisible(sheet.contentItem.Window.window.activeFocusItem) }
    }

    contentItem: FocusScope {
        focus: true
        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: false
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.topMargin: 20
                Layout.bottomMargin: 12
                Text {
                    text: sheet.title
                    textFormat: Text.PlainText
                    font.family: ZorvaFont.family
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: ZorvaColor.textPrimary
                }
                Item { Layout.fillWidth: true }
                PlainButton {
                    objectName: "closeButton"
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: "Закрыть"
                    implicitWidth: 20
                    implicitHeight: 20
                    onClicked: sheet.close()
                    contentItem: Item {
                        AppIcon {
                            anchors.centerIn: parent
                            systemName: "xmark.circle.fill"
                            size: 16
                            color: ZorvaColor.textTertiary
                        }
                    }
                    FocusRing { cornerRadius: 10 }
                }
            }
            // Nested layouts would share the free height with the scroll area.
            ColumnLayout {
                id: extra
                Layout.fillWidth: true
                Layout.fillHeight: false
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.bottomMargin: 12
                visible: children.length > 0
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.3)
            }
            Flickable {
                id: flick
                objectName: "sheetScroll"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                contentWidth: width
                contentHeight: body.implicitHeight + 32
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                    policy: ScrollBar.AlwaysOn
                    visible: flick.contentHeight > flick.height + 1
                }
                ColumnLayout {
                    id: body
                    x: 20
                    y: 16
                    width: flick.width - 40
                    spacing: sheet.contentSpacing
                }
            }
            ColumnLayout {
                id: below
                Layout.fillWidth: true
                Layout.fillHeight: false
                visible: children.length > 0
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.3)
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: false
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.topMargin: 12
                Layout.bottomMargin: 12
                Item { Layout.fillWidth: true }
                PlainButton {
                    id: cancelButton
                    objectName: "cancelButton"
                    Layout.rightMargin: 8
                    focusPolicy: Qt.StrongFocus
                    padding: 4
                    text: "Отмена"
                    onClicked: sheet.close()
                    contentItem: Text {
                        text: cancelButton.text
                        textFormat: Text.PlainText
                        font.family: ZorvaFont.family
                        font.pixelSize: 13
                        color: ZorvaColor.textSecondary
                    }
                    FocusRing { cornerRadius: 6 }
                }
                Row { id: actionSlot }
            }
        }
    }
}
