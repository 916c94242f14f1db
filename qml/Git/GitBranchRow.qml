import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui

// One branch: a click switches to it (the current branch does nothing and
// never highlights); a secondary click (or the menu key) opens switch, merge
// and delete. A remote-tracking branch offers switching only.
PlainButton {
    id: row
    property string name
    property bool isCurrent: false
    property bool isRemote: false
    signal checkout()
    signal merge()
    signal remove()
    focusPolicy: Qt.StrongFocus
    leftPadding: ZorvaMetrics.spacingML
    rightPadding: ZorvaMetrics.spacingL
    topPadding: 3
    bottomPadding: 3
    Accessible.name: name
    onClicked: if (!row.isCurrent) row.checkout()
    Keys.onMenuPressed: row.openMenu(row.width / 2, row.height)

    function openMenu(x, y) {
        if (row.isCurrent) return
        menu.popup(row, x, y)
    }

    contentItem: RowLayout {
        spacing: ZorvaMetrics.spacingM
        Item {
            implicitWidth: 14
            implicitHeight: 14
            AppIcon {
                anchors.centerIn: parent
                systemName: "arrow.triangle.branch"
                size: ZorvaMetrics.iconXXS
                color: row.isCurrent ? ZorvaColor.accentAdaptive : ZorvaColor.textTertiary
            }
        }
        ZorvaText {
            Layout.preferredWidth: implicitWidth
            Layout.minimumWidth: Math.min(implicitWidth, 24)
            text: row.name
            style: ZorvaFont.codeSmall
            weight: row.isCurrent ? Font.DemiBold : Font.Normal
            elide: Text.ElideRight
            maximumLineCount: 1
            color: row.isCurrent ? ZorvaColor.accentAdaptive : ZorvaColor.textPrimary
        }
        Rectangle {
            objectName: "headBadge"
            visible: row.isCurrent
            implicitWidth: headLabel.implicitWidth + 8
            implicitHeight: headLabel.implicitHeight + 2
            radius: height / 2
            color: ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.15)
            ZorvaText {
                id: headLabel
                anchors.centerIn: parent
                text: "HEAD"
                style: ZorvaFont.withWeight(Qt.font({ family: ZorvaFont.family, pixelSize: 9 }), Font.Bold)
                color: ZorvaColor.accentAdaptive
            }
        }
        Item { Layout.fillWidth: true; implicitHeight: 1 }
    }
    background: Rectangle {
        color: row.hovered && !row.isCurrent ? ZorvaColor.withOpacity(ZorvaColor.surface, 0.3) : "transparent"
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusXS; gap: -1 }

    ContextMenuArea { onRequested: (position) => row.openMenu(position.x, position.y) }

    ZorvaMenu {
        id: menu
        objectName: "branchMenu"
        ZorvaMenuItem {
            objectName: "checkoutItem"
            text: "Переключиться"
            onTriggered: row.checkout()
        }
        ZorvaMenuItem {
            objectName: "mergeItem"
            visible: !row.isRemote
            height: visible ? implicitHeight : 0
            text: "Слить в текущую ветку"
            onTriggered: row.merge()
        }
        ZorvaMenuSeparator {}
        ZorvaMenuItem {
            objectName: "deleteItem"
            visible: !row.isRemote
            height: visible ? implicitHeight : 0
            text: "Удалить ветку"
            textColor: ZorvaColor.error
            onTriggered: row.remove()
        }
    }
}
