pragma ComponentBehavior: Bound
import QtQuick
import QtQml
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui

// A form row's pop-up choice: the title on the leading side, the chosen
// label (none marked when the stored value is unknown) and a chevron on the
// trailing side; the menu lists the labels with the chosen one checked.
RowLayout {
    id: root
    property string title
    property var labels: []
    property int currentIndex: -1
    signal chosen(int index)
    readonly property alias button: button

    spacing: ZorvaMetrics.spacingM
    ZorvaText {
        Layout.fillWidth: true
        text: root.title
        style: ZorvaFont.standard
        color: ZorvaColor.textPrimary
    }
    PlainButton {
        id: button
        objectName: root.objectName + "Button"
        Accessible.name: root.title + ": " + (root.currentIndex >= 0 ? root.labels[root.currentIndex] : "")
        contentItem: RowLayout {
            spacing: ZorvaMetrics.spacingS
            ZorvaText {
                text: root.currentIndex >= 0 ? root.labels[root.currentIndex] : "—"
                style: ZorvaFont.standard
                color: ZorvaColor.textPrimary
            }
            SymbolIcon {
                systemName: "chevron.down"
                pixelSize: ZorvaMetrics.iconXXS
                color: ZorvaColor.textSecondary
            }
        }
        background: Rectangle {
            radius: ZorvaMetrics.radiusS
            color: button.hovered ? ZorvaColor.hoverFill : "transparent"
            border.width: 1
            border.color: ZorvaColor.border
        }
        leftPadding: ZorvaMetrics.spacingML
        rightPadding: ZorvaMetrics.spacingM
        topPadding: ZorvaMetrics.spacingXS
        bottomPadding: ZorvaMetrics.spacingXS
        onClicked: menu.popup(button, 0, button.height + 2)
        FocusRing { cornerRadius: ZorvaMetrics.radiusS }
    }
    ZorvaMenu {
        id: menu
        objectName: root.objectName + "Menu"
    }
    Instantiator {
        model: root.labels
        delegate: ZorvaMenuItem {
            required property int index
            required property string modelData
            text: (index === root.currentIndex ? "✓  " : "     ") + modelData
            onTriggered: root.chosen(index)
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
