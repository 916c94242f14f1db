import QtQuick

// Takes every press, release, wheel turn and hover over its area, so none
// reaches what lies beneath: put it first in an overlay, sheet or pop-up,
// under its own controls, which keep working. Stopping the items beneath is
// not enough: Qt hands a press on to the pointer handlers beneath (a grid
// cell's TapHandler) as long as nothing holds it exclusively, which a
// handler that only watches (a row's TapHandler, a DragHandler before it
// drags) never does. The TapHandler here holds every press no one else holds,
// takes none from anyone, and gives it up to a handler of the overlay that
// wants it.
MouseArea {
    anchors.fill: parent
    hoverEnabled: true
    acceptedButtons: Qt.AllButtons
    onWheel: (wheel) => { wheel.accepted = true }
    TapHandler {
        acceptedButtons: Qt.AllButtons
        gesturePolicy: TapHandler.WithinBounds
        grabPermissions: PointerHandler.ApprovesTakeOverByAnything
    }
}
