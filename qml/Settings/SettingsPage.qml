import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui

// A settings page's scrolling column of sections; a control that takes the
// focus by the keyboard is scrolled into view.
Flickable {
    id: page
    default property alias sections: column.data
    property real sideMargin: ZorvaMetrics.spacingSection
    contentWidth: width
    contentHeight: column.implicitHeight + 2 * ZorvaMetrics.spacingXL
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    ColumnLayout {
        id: column
        x: page.sideMargin
        y: ZorvaMetrics.spacingS
        width: page.width - 2 * page.sideMargin
        spacing: ZorvaMetrics.spacingXL
    }

    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() {
            const item = page.Window.window.activeFocusItem
            if (!item) return
            let p = item.parent
            while (p && p !== page.contentItem) p = p.parent
            if (!p) return
            const top = item.mapToItem(page.contentItem, 0, 0).y - ZorvaMetrics.spacingM
            const bottom = top + item.height + 2 * ZorvaMetrics.spacingM
            if (top < page.contentY) page.contentY = Math.max(0, top)
            else if (bottom > page.contentY + page.height)
                page.contentY = Math.min(bottom - page.height, Math.max(0, page.contentHeight - page.height))
        }
    }
}
