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
// arrow keys move between the rows; the keyboard starts on the selected one.
// It opens as soon as it is made (the window's Loader makes it while the
// view model's showingModelSelector is true) and ends that flag when it closes.
Item {
    id: root
    property QtObject viewModel: null
    readonly property alias controller: selector
    readonly property alias opened: sheet.opened

    ModelSelectorController { id: selector; viewModel: root.viewModel }

    Popup {
        id: sheet
        parent: T.Overlay.overlay
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        anchors.centerIn: parent
        width: Math.min(460, (parent ? parent.width : 460) - 40)
        height: Math.min(640, (parent ? parent.height : 640) - 40)
        padding: 0
        background: Rectangle {
            radius: 14
            color: ZorvaColor.background
            border.width: 1
            border.color: ZorvaColor.subtleBorder
        }
        T.Overlay.modal: Rectangle { color: ZorvaColor.withOpacity("black", 0.35) }

        Component.onCompleted: open()
        onOpened: focusSelected()
        // Any close but a choice (Escape, a click beside) ends the sheet too.
        onClosed: selector.dismiss()

        function focusSelected() {
            for (let i = 0; i < rows.count(); ++i) {
                const row = rows.at(i)
                if (row.isSelected) { row.forceActiveFocus(Qt.TabFocusReason); return }
            }
            if (rows.count() > 0) rows.at(0).forceActiveFocus(Qt.TabFocusReason)
            else closeButton.forceActiveFocus(Qt.TabFocusReason)
        }

        // The rows in display order, for the arrow keys.
        QtObject {
            id: rows
            function all() {
                const list = []
                for (let g = 0; g < groupRepeater.count; ++g) {
                    const group = groupRepeater.itemAt(g)
                    if (!group) continue
                    for (let r = 0; r < group.rowCount; ++r) list.push(group.rowAt(r))
                }
                return list
            }
            function count() { return all().length }
            function at(i) { return all()[i] }
            function move(from, step) {
                const list = all()
                const i = list.indexOf(from)
                if (i < 0) return
                const next = list[Math.max(0, Math.min(list.length - 1, i + step))]
                next.forceActiveFocus(Qt.TabFocusReason)
            }
        }

        contentItem: ColumnLayout {
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 10
                Layout.topMargin: 10
                Layout.bottomMargin: 6
                Text {
                    objectName: "modelSelectorTitle"
                    Layout.fillWidth: true
                    text: "Выберите модель"
                    font: ZorvaFont.headline
                    color: ZorvaColor.textPrimary
                }
                PlainButton {
                    id: closeButton
                    objectName: "modelSelectorCloseButton"
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 5
                    bottomPadding: 5
                    Accessible.name: "Закрыть"
                    contentItem: RowLayout {
                        spacing: 6
                        AppIcon { systemName: "xmark"; size: 12; color: ZorvaColor.textPrimary }
                        Text {
                            text: "Закрыть"
                            font.family: ZorvaFont.family
                            font.pixelSize: 13
                            color: ZorvaColor.textPrimary
                        }
                    }
                    background: Rectangle {
                        radius: 6
                        color: closeButton.hovered ? ZorvaColor.hoverFill : "transparent"
                    }
                    FocusRing { cornerRadius: 6 }
                    onClicked: sheet.close()
                }
            }

            Flickable {
                id: flick
                objectName: "modelSelectorList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                contentWidth: width
                contentHeight: list.implicitHeight + 20
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: flick.contentHeight > flick.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

                function ensureVisible(item) {
                    const top = item.mapToItem(list, 0, 0).y
                    if (top < contentY) contentY = top
                    else if (top + item.height > contentY + height) contentY = top + item.height - height
                }

                Column {
                    id: list
                    width: flick.width
                    spacing: 0

                    Repeater {
                        id: groupRepeater
                        model: selector.groups
                        delegate: Column {
                            id: group
                            required property var modelData
                            readonly property int rowCount: rowRepeater.count
                            function rowAt(i) { return rowRepeater.itemAt(i) }
                            width: list.width
                            spacing: 0

                            Item {
                                visible: group.modelData.showsHeader
                                width: parent.width
                                height: visible ? header.implicitHeight + 20 : 0
                                Text {
                                    id: header
                                    objectName: "groupHeader"
                                    x: 20
                                    y: 16
                                    text: group.modelData.title.toUpperCase()
                                    textFormat: Text.PlainText
                                    font: ZorvaFont.withWeight(ZorvaFont.caption1, Font.DemiBold)
                                    color: ZorvaColor.textTertiary
                                }
                            }
                            Repeater {
                                id: rowRepeater
                                model: group.modelData.models
                                delegate: ModelRowView {
                                    required property var modelData
                                    objectName: "modelRow_" + modelData.id
                                    width: group.width
                                    model: modelData
                                    isSelected: modelData.isSelected
                                    onClicked: selector.choose(modelData.id)
                                    onActiveFocusChanged: if (activeFocus) flick.ensureVisible(this)
                                    Keys.onDownPressed: rows.move(this, 1)
                                    Keys.onUpPressed: rows.move(this, -1)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
