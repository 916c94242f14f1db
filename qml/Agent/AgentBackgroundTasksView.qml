pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Agent

// The sessions generating while another one is shown, one chip each; a chip
// opens its session. Nothing at all while there are none.
Rectangle {
    id: root
    property AgentScreen screen: null
    readonly property int count: screen ? screen.backgroundTasks.count : 0

    visible: count > 0
    implicitHeight: visible ? strip.implicitHeight + 17 : 0
    color: ZorvaColor.withOpacity(ZorvaColor.surface, 0.6)

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: ZorvaColor.border
        opacity: 0.3
    }

    Flickable {
        anchors.fill: parent
        anchors.topMargin: 9
        anchors.bottomMargin: ZorvaMetrics.spacingM
        anchors.leftMargin: ZorvaMetrics.spacingXL
        anchors.rightMargin: ZorvaMetrics.spacingXL
        contentWidth: strip.implicitWidth
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        RowLayout {
            id: strip
            spacing: ZorvaMetrics.spacingM
            Repeater {
                model: root.screen ? root.screen.backgroundTasks : null
                delegate: PlainButton {
                    id: chip
                    required property string key
                    required property string symbol
                    required property string label
                    required property string clock
                    objectName: "backgroundChip"
                    Accessible.name: label
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: "Перейти к сессии"
                    leftPadding: ZorvaMetrics.spacingML
                    rightPadding: ZorvaMetrics.spacingML
                    topPadding: 5
                    bottomPadding: 5
                    onClicked: root.screen.openSession(key)
                    contentItem: RowLayout {
                        spacing: ZorvaMetrics.spacingS
                        BusyIndicator { running: true; implicitWidth: 12; implicitHeight: 12; padding: 0 }
                        AppIcon { systemName: chip.symbol; size: ZorvaMetrics.iconXS; color: ZorvaColor.accentAdaptive }
                        ZorvaText {
                            objectName: "chipLabel"
                            text: chip.label
                            style: ZorvaFont.caption2
                            weight: Font.Medium
                            color: ZorvaColor.textSecondary
                        }
                        ZorvaText {
                            objectName: "chipClock"
                            text: chip.clock
                            style: ZorvaFont.codeMicro
                            color: ZorvaColor.textTertiary
                        }
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.1)
                        border.width: 0.5
                        border.color: ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.2)
                    }
                    FocusRing { cornerRadius: chip.height / 2 }
                }
            }
        }
    }
}
