import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui

// One menu entry: the title at the left, its action's shortcut (as this
// desktop writes it) at the right, a rounded highlight under the pointer
// or the keyboard.
MenuItem {
    id: entry
    readonly property string shortcutText: action ? DesignTables.shortcutText(action.shortcut) : ""
    // The title's colour while enabled (a destructive entry's is the error colour).
    property color textColor: ZorvaColor.textPrimary

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 28
    leftPadding: 14
    rightPadding: 14
    leftInset: 5
    rightInset: 5
    indicator: null
    arrow: null

    contentItem: Item {
        implicitWidth: title.implicitWidth + (shortcut.text !== "" ? 32 + shortcut.implicitWidth : 0)
        implicitHeight: title.implicitHeight
        Text {
            id: title
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: entry.text
            font: entry.font
            color: entry.enabled ? entry.textColor : ZorvaColor.textTertiary
        }
        Text {
            id: shortcut
            objectName: "shortcutText"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: entry.shortcutText
            font: entry.font
            color: ZorvaColor.textTertiary
        }
    }
    background: Rectangle {
        radius: 5
        color: entry.highlighted && entry.enabled ? ZorvaColor.hoverFill : "transparent"
    }
}
