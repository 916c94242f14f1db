import QtQuick
import QtQuick.Controls
import Zorva.Ui
import Zorva.Agent

// The messages of the session on screen. Only the rows in view (and a
// margin) are built. A new message scrolls to the end with a short ease-out;
// text streaming into the last one keeps the end in view.
ListView {
    id: list
    property AgentViewModel viewModel: null
    // 80 points each side, less where the section is narrow.
    readonly property real sidePadding: width >= 640 ? 80 : 16
    readonly property real columnWidth: Math.min(1100, Math.max(0, width - 2 * sidePadding))

    clip: true
    spacing: ZorvaMetrics.spacingXL
    cacheBuffer: 800
    boundsBehavior: Flickable.StopAtBounds
    model: viewModel ? viewModel.messages : null
    header: Item { height: 16; width: 1 }
    footer: Item { objectName: "bottom"; height: 17; width: 1 }
    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AsNeeded
        onPressedChanged: list.readerMoved(pressed)
    }

    // The rows read the list across their component, which the lint sees
    // only in a bound file; this one cannot be bound, since Qt 6.4 does not
    // make a bound header or footer (docs/architecture.md, the UI kit).
    delegate: AgentMessageView {
        id: message
        required property int index
        x: (list.width - width) / 2 // qmllint disable unqualified
        width: list.columnWidth // qmllint disable unqualified
        content: AgentMessageContent {
            viewModel: list.viewModel // qmllint disable unqualified
            row: message.index
        }
    }

    NumberAnimation {
        id: toEnd
        target: list
        property: "contentY"
        duration: 200
        easing.type: Easing.OutQuad
        // The rows may have grown while it glided.
        onFinished: list.holdEnd()
    }
    function endY() { return Math.max(originY, originY + contentHeight - height) }

    // Whether the end is to stay in view: true until the reader scrolls up
    // (a flick, the wheel, the scroll bar), again once they scroll back to
    // the end. The list's own moves, and the shifts of its rows as they are
    // measured, do not count.
    property bool followsEnd: true
    function readerMoved(stillMoving) { followsEnd = !stillMoving && endY() - contentY < 24 }
    onMovementStarted: readerMoved(true)
    onMovementEnded: readerMoved(false)
    function placeAtEnd() { positionViewAtEnd() }
    // A row that grows as its run ends (the "Работал" line, the copy button, a
    // picture that has loaded), or a composer that grows and takes height
    // from the list, leaves the end where it was: it is brought back.
    // (Qt 6.4's qmllint cannot tell Qt.callLater is a method.)
    function holdEnd() {
        if (followsEnd && !toEnd.running && count > 0) Qt.callLater(placeAtEnd) // qmllint disable type
    }
    onContentHeightChanged: holdEnd()
    onHeightChanged: holdEnd()

    Connections {
        target: list.viewModel ? list.viewModel.messages : null
        function onCountChanged() {
            // Laid out first, then scrolled to the new end.
            Qt.callLater(() => { // qmllint disable type
                list.followsEnd = true
                list.placeAtEnd()
                const end = list.contentY
                list.contentY = Math.max(list.originY, end - 60)
                toEnd.to = end
                toEnd.restart()
            })
        }
        function onDataChanged(from, to) {
            if (to.row !== list.count - 1) return
            list.followsEnd = true
            list.holdEnd()
        }
        function onModelReset() {
            list.followsEnd = true
            Qt.callLater(list.placeAtEnd) // qmllint disable type
        }
    }
}
