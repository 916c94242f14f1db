pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui

// The window's menu bar in the app's font and colours (both themes). Its
// menus are ZorvaMenu.
MenuBar {
    id: bar
    // The palette the bar is drawn in: the app's, or a screen's own (the
    // always-dark sign-in), so the bar does not stand out over that screen.
    property ZorvaPalette colors: ZorvaColor
    font: ZorvaFont.standard

    delegate: MenuBarItem {
        id: entry
        font: bar.font
        leftPadding: ZorvaMetrics.spacingML
        rightPadding: ZorvaMetrics.spacingML
        topPadding: 5
        bottomPadding: 5
        contentItem: Text {
            text: entry.text
            textFormat: Text.PlainText
            font: entry.font
            color: bar.colors.textPrimary
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: ZorvaMetrics.radiusS
            color: entry.highlighted || entry.down ? bar.colors.hoverFill : "transparent"
        }
    }

    background: Rectangle {
        implicitHeight: 30
        color: bar.colors.background
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: bar.colors.border
        }
    }
}
