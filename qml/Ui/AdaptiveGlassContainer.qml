import QtQuick

// The outer column of the settings and consent screens: the children stacked
// vertically and centred horizontally, `spacing` apart (8 when not given).
Column {
    id: root
    spacing: ZorvaMetrics.spacingM

    function centreChildren() {
        for (let i = 0; i < children.length; ++i) {
            const child = children[i]
            child.x = Qt.binding(function() { return Math.round((root.width - child.width) / 2) })
        }
    }
    onChildrenChanged: centreChildren()
    Component.onCompleted: centreChildren()
}
