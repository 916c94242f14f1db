import QtQuick

// Where a right click asks a button or row for its context menu: put it in
// the button and open the menu from `requested`. A right-button TapHandler
// of the button's own makes Qt 6.4 hand the button that press too, so the
// release also clicks the button unless a modal menu already open takes it:
// a file card and the user's picture, whose menus are made on first use,
// opened the file and the viewer on a right click. Over the button, on an
// item of its own, the press is the handler's alone.
Item {
    id: area
    signal requested(point position)
    anchors.fill: parent
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (eventPoint) => area.requested(eventPoint.position)
    }
}
