import QtQuick
import Zorva.Ui

// One entry of a composer menu: the check mark of the current choice in a
// column at the left, then the title.
ZorvaMenuItem {
    id: entry
    property string itemId
    property bool isCurrent: false
    leftPadding: ZorvaMetrics.spacingPage

    AppIcon {
        objectName: "checkMark"
        x: 13
        anchors.verticalCenter: parent.verticalCenter
        visible: entry.isCurrent
        systemName: "checkmark"
        size: 13
        color: ZorvaColor.textPrimary
    }
}
