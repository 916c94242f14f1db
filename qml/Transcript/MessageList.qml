pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import Zorva.Ui
import Zorva.Transcript

// One chat's messages in a bounded column. Where it scrolls is decided by
// its TranscriptScroller; the list reports its geometry and performs the
// scrolls. ListView only estimates the height of rows it has not built, so a
// jump to the end is repeated once the rows around it are laid out.
ListView {
    id: list
    objectName: "messageList"
    // The window's MainWindowController (see TranscriptView).
    required property QtObject controller
    readonly property ChatViewModel chat: controller.chat // qmllint disable type
    readonly property bool showScrollToBottom: scroller.showScrollToBottom
    readonly property bool textArrivingBelow: scroller.textArrivingBelow
    readonly property real columnWidth: Math.min(1100, width) - 160
    // Still being brought to a row: gliding there, or holding it while the
    // rows around it are built.
    readonly property bool settling: glide.running || settle.running

    function scrollToBottomPressed() { scroller.scrollToBottomPressed() }

    // False once another chat is about to replace this list.
    property bool showing: true
    model: showing ? chat.messages : null
    spacing: ZorvaMetrics.spacingXL
    topMargin: 16 + 16
    bottomMargin: 16 + 40
    cacheBuffer: awaitingTheEnd ? 0 : 2000
    reuseItems: false
    boundsBehavior: Flickable.StopAtBounds
    opacity: scroller.chatContentOpacity
    clip: true
    Basic.ScrollBar.vertical: Basic.ScrollBar { policy: Basic.ScrollBar.AsNeeded }

    delegate: MessageRow {
        x: (list.width - list.columnWidth) / 2
        width: list.columnWidth
        controller: list.controller
    }

    TranscriptScroller {
        id: scroller
        chat: list.chat
        onScrollToEndRequested: (row, animated) => list.scrollToRow(row, ListView.End, animated)
        onPinRequested: (row, animated) => list.scrollToRow(row, ListView.Beginning, animated)
    }

    // A tap anywhere takes the keyboard focus from the composer; the rows'
    // own controls still get their clicks.
    TapHandler {
        gesturePolicy: TapHandler.DragThreshold
        onTapped: list.controller.isInputFocused = false
    }

    property int pendingRow: -1
    property int pendingMode: ListView.End
    NumberAnimation {
        id: glide
        target: list
        property: "contentY"
        duration: 250
        easing.type: Easing.OutQuad
        // Its target was taken from estimated row heights; rows built on the
        // way change them, so the target is settled once the glide ends.
        onFinished: {
            list.placedY = list.contentY
            list.placedHeight = list.contentHeight
            list.placedOriginY = list.originY
            list.settleRounds = 0
            settle.restart()
        }
    }

    function position(row, mode) {
        if (row === count - 1 && mode === ListView.End) {
            // positionViewAtEnd() stops short of the bottom margin.
            positionViewAtEnd()
            contentY = Math.max(originY - topMargin, originY + contentHeight + bottomMargin - height)
        } else {
            positionViewAtIndex(row, mode)
        }
    }
    function scrollToRow(row, mode, animated) {
        if (row < 0 || row >= count) return
        glide.stop()
        settle.stop()
        pendingRow = row
        pendingMode = mode
        if (animated) {
            const from = contentY
            position(row, mode)
            const to = contentY
            contentY = from
            glide.from = from
            glide.to = to
            glide.start()
            return
        }
        place()
        // Built rows change the estimate: position once more after they settle.
        settleRounds = 0
        settle.restart()
    }
    // Rows built around the target change the estimate for a few frames;
    // keep the target in place until then, unless the reader takes over.
    property int settleRounds: 0
    Timer {
        id: settle
        interval: 30
        repeat: true
        onTriggered: {
            if (list.moving || list.pendingRow < 0 || list.pendingRow >= list.count || ++list.settleRounds > 10) {
                stop()
                return
            }
            // Moved further than the rows' new heights explain since the last
            // placing (a scroll bar, a key, another scroll): the target is let go.
            const moved = Math.abs(list.contentY - list.placedY)
            const relaid = Math.abs(list.contentHeight - list.placedHeight) + Math.abs(list.originY - list.placedOriginY)
            if (moved > relaid + 0.5) {
                stop()
                return
            }
            list.place()
        }
    }
    property real placedY: 0
    property real placedHeight: 0
    property real placedOriginY: 0
    function place() {
        position(pendingRow, pendingMode)
        placedY = contentY
        placedHeight = contentHeight
        placedOriginY = originY
    }

    function reportGeometry() {
        scroller.geometryChanged(contentHeight + topMargin + bottomMargin,
                                 contentY - originY + topMargin, height)
    }
    onContentHeightChanged: {
        holdTheEnd()
        reportGeometry()
    }
    onOriginYChanged: holdTheEnd()
    onContentYChanged: reportGeometry()
    onHeightChanged: {
        holdTheEnd()
        reportGeometry()
    }
    // A chat that will jump to its end is laid out from its end at once, so
    // the rows of its top are not built (and measured) only to be dropped
    // when the jump comes; the jump itself still follows, as the scroller says.
    // Until then the end is held while the new rows fill in and change their
    // heights, so the first frames already show the end, not a place above it.
    property bool holdingTheEnd: false
    property bool holding: false
    // Until then no row is built from the top (the fill area, buffer included,
    // ends above the list), as those rows would only be dropped again.
    property bool awaitingTheEnd: true
    displayMarginEnd: awaitingTheEnd ? -height - 1 : 0
    function layOutFromTheEnd() {
        holdingTheEnd = !scroller.initialScrollDone && !chat.isGenerating && count > 0
        // Placed at the end first, then the fill area opens there.
        holdTheEnd()
        if (count > 0 || scroller.initialScrollDone || chat.isGenerating) awaitingTheEnd = false
        holdTheEnd()
    }
    function holdTheEnd() {
        if (!holdingTheEnd || holding) return
        if (scroller.initialScrollDone || chat.isGenerating || moving || count === 0) {
            holdingTheEnd = false
            return
        }
        holding = true
        position(count - 1, ListView.End)
        holding = false
    }
    // After the model's change is through (not from inside its signal), so
    // the list positions over its new rows; a timer of the list's own, so a
    // list that goes with its chat is not called after it has gone.
    onCountChanged: layOutLater.restart()
    Timer {
        id: layOutLater
        interval: 0
        onTriggered: list.layOutFromTheEnd()
    }
    Component.onCompleted: {
        layOutFromTheEnd()
        scroller.appeared()
    }
}
