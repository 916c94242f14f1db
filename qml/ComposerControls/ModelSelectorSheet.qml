import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Zorva.Ui
import Zorva.ComposerControls

// The chat model picker as the window's sheet: the models under their
// provider's name (the automatic choice without a header), the selected one
// marked. A click or Return on a row picks it (a new chat first when a
// conversation is open and the model changes) and closes; the close button,
// Escape or a click beside the sheet close it without a choice. Tab and the
// arrow keys move between the rows (the list's own current row); the
// keyboard starts on the selected one.
// It opens as soon as it is made (the window's Loader makes it while the
// view model's showingModelSelector is true) and ends that flag when it closes.
Item {
    id: root
    property QtObject viewModel: null
    readonly property alias controller: selector
    readonly property alias opened: sheet.opened

    ModelSelectorController { id: selector; viewModel: root.viewModel }

    ZorvaSheet {
        id: sheet
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        preferredWidth: 460
        preferredHeight: 640
        windowMargin: ZorvaMetrics.spacingXXL
        cornerRadius: ZorvaMetrics.radiusXL
        title: "Выберите модель"
        titleFont: ZorvaFont.headline
        leadingTitle: true
        closeText: "Закрыть"
        headerDivider: false
        // The list scrolls itself, its rows running the sheet's whole width.
        scrollsBody: false
        contentSpacing: 0
        scroller: list
        T.Overlay.modal: Rectangle { color: ZorvaColor.scrim(0.35) }

        closeButtonName: "modelSelectorCloseButton"
        Component.onCompleted: open()
        onOpened: focusSelected()
        // Any close but a choice (Escape, a click beside) ends the sheet too.
        onClosed: selector.dismiss()

        // The models in display order; a group's first row carries its header.
        readonly property var rows: {
            const out = []
            for (const group of selector.groups) {
                group.models.forEach((model, i) => out.push({ model: model, header: i === 0 && group.showsHeader ? group.title : "" }))
            }
            return out
        }

        function focusSelected() {
            const i = rows.findIndex(r => r.model.isSelected)
            if (rows.length === 0) { sheet.closeButton.forceActiveFocus(Qt.TabFocusReason); return }
            list.currentIndex = Math.max(0, i)
            list.positionViewAtIndex(list.currentIndex, ListView.Contain)
            list.forceActiveFocus(Qt.TabFocusReason)
        }

        // Up and Down move the list's current row, and the keyboard
        // follows it; the list keeps the current row in view.
        ListView {
            id: list
            objectName: "modelSelectorList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: sheet.rows
            keyNavigationEnabled: true
            keyNavigationWraps: false
            boundsBehavior: Flickable.StopAtBounds
            // Short list: every row exists, so Tab reaches them all.
            cacheBuffer: 4000
            footer: Item { width: 1; height: ZorvaMetrics.spacingXXL }
            ScrollBar.vertical: ScrollBar { policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
            // currentItem is declared an Item; it is always this list's delegate.
            onCurrentItemChanged: if (activeFocus && currentItem) currentItem.takeKeyboard() // qmllint disable type

            delegate: FocusScope {
                id: entry
                required property var modelData
                required property int index
                width: ListView.view.width
                implicitHeight: column.implicitHeight
                height: implicitHeight
                focus: ListView.isCurrentItem
                function takeKeyboard() { row.forceActiveFocus(Qt.TabFocusReason) }
                Column {
                    id: column
                    width: parent.width
                    Item {
                        visible: entry.modelData.header !== ""
                        width: parent.width
                        height: visible ? header.implicitHeight + 20 : 0
                        ZorvaText {
                            id: header
                            objectName: "groupHeader"
                            x: ZorvaMetrics.spacingXXL
                            y: ZorvaMetrics.spacingXL
                            text: entry.modelData.header.toUpperCase()
                            style: ZorvaFont.caption1
                            weight: Font.DemiBold
                            color: ZorvaColor.textTertiary
                        }
                    }
                    ModelRowView {
                        id: row
                        objectName: "modelRow_" + entry.modelData.model.id
                        focus: true
                        width: parent.width
                        model: entry.modelData.model
                        isSelected: entry.modelData.model.isSelected
                        // An id outside the delegate: Qt 6.4's qmllint sees it only in a
                        // file with bound components, which would drop the list's footer.
                        onClicked: selector.choose(entry.modelData.model.id) // qmllint disable unqualified
                        // Tab moves the list's current row along.
                        onActiveFocusChanged: if (activeFocus) entry.ListView.view.currentIndex = entry.index
                    }
                }
            }
        }
    }
}
