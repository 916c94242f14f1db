import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Agent

// A tab of the agent's panel in the window's toolbar: its symbol and title,
// semibold on a light fill while selected. Given less than its full width
// (a narrow window), it shows the symbol alone, down to `minimumWidth`.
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

    // The full width whatever is shown, so the toolbar's layout decides.
    implicitWidth: leftPadding + symbol.implicitWidth + face.spacing + title.implicitWidth + rightPadding
    readonly property real minimumWidth: 2 * ZorvaMetrics.spacingS + symbol.implicitWidth
    readonly property bool compact: width < implicitWidth - 0.5

    objectName: "agentTab" + titles[tab]
    focusPolicy: Qt.StrongFocus
    Accessible.name: titles[tab]
    leftPadding: ZorvaMetrics.spacingML
    rightPadding: ZorvaMetrics.spacingML
    topPadding: ZorvaMetrics.spacingS
    bottomPadding: ZorvaMetrics.spacingS
    contentItem: Item {
        implicitHeight: face.implicitHeight
        Row {
            id: face
            anchors.centerIn: parent
            spacing: ZorvaMetrics.spacingXS
            AppIcon {
                id: symbol
                anchors.verticalCenter: parent.verticalCenter
                systemName: control.symbols[control.tab]
                size: ZorvaMetrics.iconXS
                color: control.tint
            }
            ZorvaText {
                id: title
                objectName: "agentTabTitle"
                anchors.verticalCenter: parent.verticalCenter
                visible: !control.compact
                text: control.titles[control.tab]
                style: ZorvaFont.caption1
                weight: control.isSelected ? Font.DemiBold : Font.Normal
                color: control.tint
            }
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
