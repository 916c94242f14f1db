import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Agent

// A tab of the agent's panel in the window's toolbar: its symbol and title,
// semibold on a light fill while selected.
PlainButton {
    id: control
    // AgentSidebarTab: git, terminal, tasks, plan.
    property int tab: 0
    property bool isSelected: false

    readonly property var symbols: ["arrow.triangle.branch", "terminal", "checklist", "list.bullet.clipboard"]
    readonly property var titles: ["Git", "Терминал", "Задачи", "План"]
    readonly property color tint: isSelected ? ZorvaColor.textPrimary
                                 : hovered ? ZorvaColor.withOpacity(ZorvaColor.textPrimary, 0.8)
                                 : ZorvaColor.textTertiary

    objectName: "agentTab" + titles[tab]
    focusPolicy: Qt.StrongFocus
    Accessible.name: titles[tab]
    leftPadding: ZorvaMetrics.spacingML
    rightPadding: ZorvaMetrics.spacingML
    topPadding: ZorvaMetrics.spacingS
    bottomPadding: ZorvaMetrics.spacingS
    contentItem: RowLayout {
        spacing: ZorvaMetrics.spacingXS
        AppIcon { systemName: control.symbols[control.tab]; size: 11; color: control.tint }
        ZorvaText {
            text: control.titles[control.tab]
            style: ZorvaFont.caption1
            weight: control.isSelected ? Font.DemiBold : Font.Normal
            color: control.tint
        }
    }
    background: Rectangle {
        radius: 5
        color: control.isSelected ? ZorvaColor.withOpacity(ZorvaColor.surface, 0.6)
             : control.hovered ? ZorvaColor.withOpacity(ZorvaColor.surface, 0.3) : "transparent"
        Behavior on color { ColorAnimation { duration: 100; easing.type: Easing.OutQuad } }
    }
    FocusRing { cornerRadius: 5 }
}
