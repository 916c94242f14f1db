import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui

// The line between groups of a ZorvaMenu.
MenuSeparator {
    topPadding: 4
    bottomPadding: 4
    leftPadding: 10
    rightPadding: 10
    contentItem: Rectangle {
        implicitHeight: 1
        color: ZorvaColor.border
    }
}
