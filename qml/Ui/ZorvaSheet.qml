import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Zorva.Ui

// The one sheet of the app: modal over the window's overlay, the keyboard
// kept inside (Tab goes round the sheet's own controls, and a control that
// goes away while it has the keyboard hands it to the sheet), the focus given back
// where it was on close, Escape closes, never wider or taller than the window
// allows, and a control that takes the focus scrolled into view.
//
// The frame: a header with the title (centred, or leading with a close
// button, or centred after a "Закрыть" button), an optional row under it, the
// content, an optional row under that, and the footer with "Отмена" (when
// cancelText is set) and the sheet's buttons. The content scrolls as a whole,
// or (scrollsBody false) fills the room, for a sheet whose list scrolls
// itself. A sheet replaces contentItem only for a layout the frame cannot
// hold, and points `scroller` at its own Flickable; the behaviour stays the
// same. Such a sheet declares everything (pickers, alerts, shortcuts) inside
// its contentItem: the frame's content list is not made when it is replaced.
Popup {
    id: sheet
    property string title
    // Leading title with a close button, or a centred title without one.
    property bool leadingTitle: false
    // A "Закрыть" button before a centred title (or alone, without one) or
    // after a leading one, for a sheet that shows rather than asks.
    property string closeText: ""
    // The name callers find that button by.
    property string closeButtonName: "sheetCloseButton"
    property font titleFont: ZorvaFont.sheetTitle
    property bool headerDivider: true
    // The content's inset from the sheet's sides, and whether it sits in the
    // middle of the room (a sheet of steps with a fixed size) or at the top.
    property real bodyMargin: ZorvaMetrics.spacingXXL
    property bool centresBody: false
    // False for a body whose list scrolls itself: it then fills the room
    // edge to edge and keeps its own insets.
    property bool scrollsBody: true
    property string cancelText: ""
    // Width and height the sheet asks for; the window's size minus the margin
    // caps both. A preferred height of 0 means as tall as the content.
    property real preferredWidth: 480
    property real preferredHeight: 0
    property real windowMargin: ZorvaMetrics.spacingL
    property real contentSpacing: ZorvaMetrics.spacingXL
    property color fill: ZorvaColor.background
    property real cornerRadius: ZorvaMetrics.radiusL
    // Whether Escape (and the close button) close the sheet; a sheet that
    // must be answered handles the key itself.
    property bool escapeCloses: true
    default property alias content: body.data
    property alias headerExtra: extra.data
    property alias belowContent: below.data
    property alias buttons: buttonSlot.data
    // The Flickable whose focused children are kept in view.
    property Flickable scroller: frameScroll
    // The "Закрыть" button, for a sheet whose keyboard starts there.
    readonly property Item closeButton: closeTextButton

    readonly property Item windowItem: parent
    readonly property real roomWidth: windowItem ? windowItem.width - 2 * windowMargin : preferredWidth
    readonly property real roomHeight: windowItem ? windowItem.height - 2 * windowMargin : implicitHeight

    property Item focusBefore: null
    onAboutToShow: focusBefore = parent && parent.Window.window ? parent.Window.window.activeFocusItem : null
    onClosed: {
        const item = focusBefore
        focusBefore = null
        if (item) item.forceActiveFocus()
    }

    modal: true
    dim: true
    focus: true
    closePolicy: escapeCloses ? Popup.CloseOnEscape : Popup.NoAutoClose
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.max(0, Math.min(preferredWidth, roomWidth))
    height: Math.max(0, Math.min(preferredHeight > 0 ? preferredHeight : implicitHeight, roomHeight))
    padding: 0
    background: Rectangle {
        color: sheet.fill
        radius: sheet.cornerRadius
        border.width: 0.5
        border.color: ZorvaColor.subtleBorder
        PointerShield { }
    }

    // Scrolls `item` into view when it sits in the scroller's content.
    function ensureVisible(item) {
        const flick = sheet.scroller
        if (!item || !flick || !flick.contentItem) return
        let p = item.parent
        while (p && p !== flick.contentItem) p = p.parent
        if (!p) return
        const top = item.mapToItem(flick.contentItem, 0, 0).y - ZorvaMetrics.spacingM
        const bottom = top + item.height + 2 * ZorvaMetrics.spacingM
        if (top < flick.contentY) flick.contentY = Math.max(0, top)
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(bottom - flick.height, Math.max(0, flick.contentHeight - flick.height))
    }
    // Whether `item` lies in a popup: this sheet, or one opened over it.
    function inPopup(item) {
        for (let p = item; p; p = p.parent)
            if (p === T.Overlay.overlay) return true
        return false
    }
    // A control that held the keyboard and then went (disabled or hidden,
    // as a sheet's button is while its request runs) leaves it outside the
    // sheet, where Escape is the window's: the sheet takes it back.
    function keepKeyboard() {
        const window = sheet.opened && sheet.contentItem ? sheet.contentItem.Window.window : null
        if (window && !sheet.inPopup(window.activeFocusItem)) sheet.contentItem.forceActiveFocus()
    }
    Connections {
        target: sheet.opened && sheet.contentItem ? sheet.contentItem.Window.window : null
        function onActiveFocusItemChanged() {
            const item = sheet.contentItem.Window.window.activeFocusItem
            // Qt 6.4's qmllint cannot tell Qt.callLater is a method.
            if (!sheet.inPopup(item)) Qt.callLater(sheet.keepKeyboard) // qmllint disable type
            else sheet.ensureVisible(item)
        }
    }

    contentItem: FocusScope {
        focus: true
        implicitWidth: column.implicitWidth
        implicitHeight: column.implicitHeight
        ColumnLayout {
            id: column
            anchors.fill: parent
            spacing: 0
            // One row: the close button goes to the trailing edge with a
            // leading title, before a centred one otherwise.
            GridLayout {
                id: header
                readonly property bool textClose: sheet.closeText !== ""
                Layout.fillWidth: true
                Layout.fillHeight: false
                Layout.leftMargin: textClose && !sheet.leadingTitle ? ZorvaMetrics.spacingML : ZorvaMetrics.spacingXXL
                Layout.rightMargin: textClose ? ZorvaMetrics.spacingML : ZorvaMetrics.spacingXXL
                Layout.topMargin: textClose ? ZorvaMetrics.spacingML
                                  : sheet.leadingTitle ? ZorvaMetrics.spacingXXL : ZorvaMetrics.spacingL
                Layout.bottomMargin: textClose ? ZorvaMetrics.spacingML : ZorvaMetrics.spacingL
                rows: 1
                columnSpacing: 5
                visible: sheet.title !== "" || textClose
                ZorvaText {
                    Layout.column: sheet.leadingTitle ? 0 : 2
                    Layout.fillWidth: !sheet.leadingTitle
                    horizontalAlignment: sheet.leadingTitle ? Text.AlignLeft : Text.AlignHCenter
                    elide: Text.ElideRight
                    text: sheet.title
                    style: sheet.titleFont
                }
                Item { Layout.column: 1; Layout.fillWidth: true; visible: sheet.leadingTitle }
                PlainButton {
                    // Nameless where the text button stands in its stead.
                    objectName: header.textClose ? "" : "closeButton"
                    Layout.column: 3
                    visible: sheet.leadingTitle && !header.textClose
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: "Закрыть"
                    implicitWidth: 20
                    implicitHeight: 20
                    onClicked: sheet.close()
                    contentItem: Item {
                        AppIcon {
                            anchors.centerIn: parent
                            systemName: "xmark.circle.fill"
                            size: ZorvaMetrics.iconL
                            color: ZorvaColor.textTertiary
                        }
                    }
                    FocusRing { cornerRadius: ZorvaMetrics.radiusML }
                }
                PlainButton {
                    id: closeTextButton
                    objectName: sheet.closeButtonName
                    Layout.column: sheet.leadingTitle ? 4 : 0
                    visible: header.textClose
                    focusPolicy: Qt.StrongFocus
                    leftPadding: ZorvaMetrics.spacingML
                    rightPadding: ZorvaMetrics.spacingML
                    topPadding: 5
                    bottomPadding: 5
                    Accessible.name: sheet.closeText
                    onClicked: sheet.close()
                    contentItem: RowLayout {
                        spacing: ZorvaMetrics.spacingS
                        AppIcon { systemName: "xmark"; size: ZorvaMetrics.iconS; color: ZorvaColor.textPrimary }
                        ZorvaText {
                            text: sheet.closeText
                            style: ZorvaFont.subheadline
                            color: ZorvaColor.textPrimary
                        }
                    }
                    HoverBackground { cornerRadius: ZorvaMetrics.radiusS }
                    FocusRing { cornerRadius: ZorvaMetrics.radiusS }
                }
                // Balances the "Закрыть" button so a centred title stays centred.
                Item {
                    Layout.column: 5
                    visible: header.textClose && !sheet.leadingTitle
                    implicitWidth: closeTextButton.implicitWidth
                }
            }
            // Nested layouts would share the free height with the scroll area.
            ColumnLayout {
                id: extra
                Layout.fillWidth: true
                Layout.fillHeight: false
                Layout.leftMargin: ZorvaMetrics.spacingXXL
                Layout.rightMargin: ZorvaMetrics.spacingXXL
                Layout.bottomMargin: ZorvaMetrics.spacingL
                visible: children.length > 0
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                visible: (header.visible && sheet.headerDivider) || extra.visible
                color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.25)
            }
            Flickable {
                id: frameScroll
                objectName: "sheetScroll"
                Layout.fillWidth: true
                Layout.fillHeight: true
                implicitHeight: sheet.scrollsBody ? contentHeight : body.implicitHeight
                clip: true
                interactive: sheet.scrollsBody
                contentWidth: width
                contentHeight: sheet.scrollsBody ? body.implicitHeight + 2 * ZorvaMetrics.spacingXL : height
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                    policy: ScrollBar.AlwaysOn
                    visible: frameScroll.contentHeight > frameScroll.height + 1
                }
                ColumnLayout {
                    id: body
                    x: sheet.scrollsBody ? sheet.bodyMargin : 0
                    y: !sheet.scrollsBody ? 0
                       : sheet.centresBody ? Math.max(ZorvaMetrics.spacingXL, (frameScroll.height - implicitHeight) / 2)
                       : ZorvaMetrics.spacingXL
                    width: frameScroll.width - 2 * x
                    height: sheet.scrollsBody ? implicitHeight : frameScroll.height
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
                visible: footer.visible
                color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.25)
            }
            RowLayout {
                id: footer
                Layout.fillWidth: true
                Layout.fillHeight: false
                Layout.leftMargin: ZorvaMetrics.spacingXXL
                Layout.rightMargin: ZorvaMetrics.spacingXXL
                Layout.topMargin: ZorvaMetrics.spacingL
                Layout.bottomMargin: ZorvaMetrics.spacingL
                visible: sheet.cancelText !== "" || buttonSlot.children.length > 0
                spacing: ZorvaMetrics.spacingM
                Item { Layout.fillWidth: true }
                PlainButton {
                    id: cancelButton
                    objectName: "cancelButton"
                    visible: sheet.cancelText !== ""
                    focusPolicy: Qt.StrongFocus
                    padding: ZorvaMetrics.spacingXS
                    text: sheet.cancelText
                    onClicked: sheet.close()
                    contentItem: ZorvaText {
                        text: cancelButton.text
                        style: ZorvaFont.subheadline
                        color: ZorvaColor.textSecondary
                    }
                    FocusRing { cornerRadius: ZorvaMetrics.radiusS }
                }
                RowLayout {
                    id: buttonSlot
                    // A nested layout would take half the free width from the spacer.
                    Layout.fillWidth: false
                    spacing: ZorvaMetrics.spacingM
                }
            }
        }
    }
}
