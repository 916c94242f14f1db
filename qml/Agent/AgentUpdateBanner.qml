import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Agent

// A newer runtime is offered: the installed and offered versions, the
// button that updates and why the last update failed.
Rectangle {
    id: root
    property AgentScreen screen: null

    implicitHeight: row.implicitHeight + 20
    color: ZorvaColor.withOpacity(ZorvaColor.surface, 0.94)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        anchors.topMargin: ZorvaMetrics.spacingML
        anchors.bottomMargin: ZorvaMetrics.spacingML
        spacing: ZorvaMetrics.spacingL

        AppIcon { systemName: "arrow.down.circle"; size: ZorvaMetrics.iconL; color: ZorvaColor.accentAdaptive }
        ColumnLayout {
            spacing: ZorvaMetrics.spacingXXS
            Layout.fillWidth: true
            ZorvaText {
                Layout.fillWidth: true
                text: "Доступна новая версия агента"
                style: ZorvaFont.subheadline
                weight: Font.DemiBold
                elide: Text.ElideRight
            }
            ZorvaText {
                objectName: "agentVersionSummary"
                Layout.fillWidth: true
                text: root.screen ? root.screen.versionSummary : ""
                style: ZorvaFont.caption2
                color: ZorvaColor.textSecondary
                elide: Text.ElideRight
            }
            // The last update from here failed: why, until the next try.
            ZorvaText {
                objectName: "agentUpdateError"
                Layout.fillWidth: true
                visible: text !== ""
                text: root.screen ? root.screen.updateError : ""
                style: ZorvaFont.caption2
                color: ZorvaColor.error
                wrapMode: Text.Wrap
            }
        }
        CapsuleButton {
            objectName: "updateAgentButton"
            Layout.leftMargin: ZorvaMetrics.spacingL
            label: "Обновить"
            fontSize: 12
            fontWeight: Font.Medium
            horizontalPadding: 14
            verticalPadding: 7
            onClicked: root.screen.install()
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: ZorvaColor.withOpacity(ZorvaColor.border, 0.6)
    }
}
