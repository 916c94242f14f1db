import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// A labelled row of the permissions: the title on the left, whichever of
// its values is visible on the right (a positioner, so a value that appears
// later is placed at once).
Item {
    id: root
    property string title
    default property alias values: valueRow.data
    Layout.fillWidth: true
    implicitHeight: Math.max(28, valueRow.implicitHeight)

    ZorvaText {
        anchors.left: parent.left
        anchors.right: valueRow.left
        anchors.rightMargin: ZorvaMetrics.spacingM
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        style: ZorvaFont.subheadline
        elide: Text.ElideRight
    }
    Row {
        id: valueRow
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
    }
}
