import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Agent

// The session history could not be read: where it was kept, until closed.
// Above every state of the agent screen, setup and install included.
Rectangle {
    id: root
    property AgentScreen screen: null

    visible: screen !== null && screen.unreadableHistoryFile !== ""
    implicitHeight: noticeRow.implicitHeight + 20
    color: ZorvaColor.withOpacity(ZorvaColor.surface, 0.94)

    RowLayout {
        id: noticeRow
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        anchors.topMargin: ZorvaMetrics.spacingML
        anchors.bottomMargin: ZorvaMetrics.spacingML
        spacing: ZorvaMetrics.spacingL
        AppIcon { systemName: "exclamationmark.triangle.fill"; size: ZorvaMetrics.iconL; color: ZorvaColor.warning }
        ColumnLayout {
            spacing: ZorvaMetrics.spacingXXS
            Layout.fillWidth: true
            ZorvaText {
                Layout.fillWidth: true
                text: "Не удалось прочитать историю сессий"
                style: ZorvaFont.subheadline
                weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            ZorvaText {
                objectName: "agentHistoryNoticePath"
                Layout.fillWidth: true
                text: "Файл сохранён как " + (root.screen ? root.screen.unreadableHistoryFile : "")
                style: ZorvaFont.caption2
                color: ZorvaColor.textSecondary
                wrapMode: Text.WrapAnywhere
            }
        }
        CapsuleButton {
            objectName: "agentHistoryNoticeClose"
            label: "Понятно"
            fontSize: 12
            fontWeight: Font.Medium
            horizontalPadding: 14
            verticalPadding: 7
            onClicked: root.screen.dismissHistoryNotice()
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
