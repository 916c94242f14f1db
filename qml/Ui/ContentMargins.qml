import QtQuick

// Content margins of a scroll view: `length` on the given edges
// (Qt.TopEdge | Qt.BottomEdge | Qt.LeftEdge | Qt.RightEdge) of the target
// Flickable (ListView, GridView…), insetting the scrollable content and not
// the scroll bars. Edges not listed get no margin.
//   ListView { id: list; ContentMargins { target: list; edges: Qt.TopEdge; length: 16 } }
QtObject {
    id: root
    property Flickable target: null
    property int edges: 0
    property real length: 0

    function apply() {
        if (!root.target) return
        root.target.topMargin = (root.edges & Qt.TopEdge) ? root.length : 0
        root.target.bottomMargin = (root.edges & Qt.BottomEdge) ? root.length : 0
        root.target.leftMargin = (root.edges & Qt.LeftEdge) ? root.length : 0
        root.target.rightMargin = (root.edges & Qt.RightEdge) ? root.length : 0
    }
    onTargetChanged: apply()
    onEdgesChanged: apply()
    onLengthChanged: apply()
    Component.onCompleted: apply()
}
