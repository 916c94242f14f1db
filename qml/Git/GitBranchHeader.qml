import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Git

// The panel's header: the branch (or "—"), how far it is ahead of and behind
// its upstream, the hosting service's link, and Pull, Push and Refresh
// (a small spinner in their place while a pull, push, switch or merge runs).
RowLayout {
    id: header
    required property GitPanelViewModel panel
    spacing: ZorvaMetrics.spacingM

    AppIcon { systemName: "arrow.triangle.branch"; size: ZorvaMetrics.iconS; color: ZorvaColor.accentAdaptive }
    ZorvaText {
        objectName: "branchName"
        Layout.preferredWidth: implicitWidth
        Layout.minimumWidth: Math.min(implicitWidth, 24)
        text: header.panel.branchText
        style: ZorvaFont.withWeight(ZorvaFont.codeCaption, Font.Bold)
        elide: Text.ElideRight
        maximumLineCount: 1
        color: ZorvaColor.textPrimary
    }
    RowLayout {
        objectName: "aheadBadge"
        visible: header.panel.ahead > 0
        spacing: 1
        AppIcon { systemName: "arrow.up"; size: 8; color: ZorvaColor.success }
        ZorvaText {
            text: header.panel.ahead
            style: ZorvaFont.withWeight(ZorvaFont.codeMicro, Font.Medium)
            color: ZorvaColor.success
        }
    }
    RowLayout {
        objectName: "behindBadge"
        visible: header.panel.behind > 0
        spacing: 1
        AppIcon { systemName: "arrow.down"; size: 8; color: ZorvaColor.info }
        ZorvaText {
            text: header.panel.behind
            style: ZorvaFont.withWeight(ZorvaFont.codeMicro, Font.Medium)
            color: ZorvaColor.info
        }
    }
    PlainButton {
        id: hostButton
        objectName: "hostButton"
        visible: header.panel.hostName.length > 0
        focusPolicy: Qt.StrongFocus
        leftPadding: 5
        rightPadding: 5
        topPadding: ZorvaMetrics.spacingXXS
        bottomPadding: ZorvaMetrics.spacingXXS
        Accessible.name: header.panel.hostTip
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: header.panel.hostTip
        onClicked: header.panel.openRepoInBrowser()
        contentItem: ZorvaText {
            text: header.panel.hostName
            style: ZorvaFont.withWeight(Qt.font({ family: ZorvaFont.family, pixelSize: 9 }), Font.DemiBold)
            color: ZorvaColor.textTertiary
        }
        background: Rectangle { radius: height / 2; color: ZorvaColor.surface }
        FocusRing { cornerRadius: hostButton.height / 2 }
    }
    Item { Layout.fillWidth: true; implicitHeight: 1 }
    BusyIndicator {
        objectName: "busyIndicator"
        visible: header.panel.isLoading
        running: visible
        implicitWidth: 16
        implicitHeight: 16
        padding: 0
    }
    RowLayout {
        visible: !header.panel.isLoading
        spacing: ZorvaMetrics.spacingXXS
        GitIconButton { objectName: "pullButton"; symbol: "arrow.down.circle"; tip: "Pull"; onClicked: header.panel.startPull() }
        GitIconButton { objectName: "pushButton"; symbol: "arrow.up.circle"; tip: "Push"; onClicked: header.panel.startPush() }
        GitIconButton { objectName: "refreshButton"; symbol: "arrow.clockwise"; tip: "Обновить"; onClicked: header.panel.refresh() }
    }
}
