import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui

// The line between groups of a ZorvaMenu.
MenuSeparator {
    topPadding: ZorvaMetrics.spacingXS
    bottomPadding: ZorvaMetrics.spacingXS
    leftPadding: ZorvaMetrics.spacingML
    rightPadding: ZorvaMetrics.spacingML
    contentItem: Rectangle {
        implicitHeight: 1
        color: ZorvaColor.border
    }
}
