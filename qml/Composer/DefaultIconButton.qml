import QtQuick
import Zorva.Ui
import Zorva.Composer

// A plain icon button of the buttons row that asks the composer for its
// tooltip while hovered. The attach slot's stand-in (a "+" that opens the
// file dialog) until the bar's own icon buttons are plugged in.
PlainButton {
    id: root
    property ComposerController composer: null
    property Item bar: null
    property string systemImage: "plus"
    property string tooltipText: "Прикрепить файл"
    property string shortcutText: "Ctrl+U"
    signal activated()

    implicitWidth: 30
    implicitHeight: 30
    Accessible.name: tooltipText
    background: Rectangle {
        radius: 8
        color: root.hovered ? ZorvaColor.hoverFill : "transparent"
    }
    contentItem: Item {
        AppIcon { anchors.centerIn: parent; systemName: root.systemImage; size: 16; color: ZorvaColor.textSecondary }
    }
    FocusRing { cornerRadius: 8 }
    onClicked: activated()
    onHoveredChanged: {
        if (!composer || !bar) return
        if (hovered)
            composer.showTooltip(tooltipText, shortcutText, root.mapToItem(bar, width / 2, 0))
        else
            composer.hideTooltip(tooltipText)
    }
}
