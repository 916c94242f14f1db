import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Composer

// The stand-in of a menu button of the bar (`kind` "model" or "thinking"):
// its label with a chevron; a click opens the items with the chosen one
// checked. Until the bar's own menu buttons are plugged in.
PlainButton {
    id: root
    property ComposerController composer: null
    property Item bar: null
    property string kind: "model"
    readonly property bool isModel: kind === "model"
    readonly property string label: !composer ? "" : isModel ? composer.modelLabel : composer.thinkingLabel
    readonly property var items: !composer ? [] : isModel ? composer.modelItems : composer.thinkingItems
    readonly property string selected: !composer ? "" : isModel ? composer.selectedModel : composer.thinkingLevel
    readonly property string tooltipText: isModel ? "Выберите модель" : "Глубина размышлений"

    objectName: isModel ? "modelMenuButton" : "thinkingMenuButton"
    leftPadding: 8
    rightPadding: 8
    implicitHeight: 30
    Accessible.name: tooltipText + ": " + label
    background: Rectangle {
        radius: 8
        color: root.hovered || menu.visible ? ZorvaColor.hoverFill : "transparent"
    }
    contentItem: RowLayout {
        spacing: 4
        Text {
            text: root.label
            font: ZorvaFont.subheadline
            color: ZorvaColor.textSecondary
            elide: Text.ElideRight
            Layout.maximumWidth: 220
        }
        AppIcon { systemName: "chevron.down"; size: 10; color: ZorvaColor.textTertiary }
    }
    FocusRing { cornerRadius: 8 }
    onClicked: menu.visible ? menu.close() : menu.popup(root, 0, root.height)
    onHoveredChanged: {
        if (!composer || !bar) return
        if (hovered && !menu.visible)
            composer.showTooltip(tooltipText, "", root.mapToItem(bar, width / 2, 0))
        else
            composer.hideTooltip(tooltipText)
    }

    ZorvaMenu {
        id: menu
        onAboutToShow: if (root.composer) root.composer.hideTooltip(root.tooltipText)
        Instantiator {
            model: root.items
            delegate: MenuItem {
                required property var modelData
                text: modelData.name
                checkable: true
                checked: modelData.id === root.selected
                onTriggered: root.isModel ? root.composer.selectModel(modelData.id)
                                          : root.composer.selectThinkingLevel(modelData.id)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
