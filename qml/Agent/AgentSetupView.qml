import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Agent

// No runtime yet: what the agent does, and the button that installs it
// (with the last install's failure under it).
Item {
    id: root
    property AgentScreen screen: null

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 520)
        spacing: ZorvaMetrics.spacingSection

        Image {
            Layout.alignment: Qt.AlignHCenter
            // Black is no tint: the logo in its own colours.
            source: DesignTables.iconSourceForDrawing("zorvaLogo", "black")
            sourceSize.width: 64
            sourceSize.height: 64
            Layout.preferredWidth: 64
            Layout.preferredHeight: 64
            fillMode: Image.PreserveAspectFit
        }
        ZorvaText {
            Layout.alignment: Qt.AlignHCenter
            text: "Агент"
            style: ZorvaFont.largeTitle
            weight: Font.DemiBold
            color: ZorvaColor.textPrimary
        }
        ZorvaText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            lineHeight: 1.25
            text: "Выполняет задачи на вашем компьютере:\nредактирует файлы, запускает команды,\nищет информацию."
            style: ZorvaFont.standard
            color: ZorvaColor.textSecondary
        }
        CapsuleButton {
            objectName: "installAgentButton"
            Layout.alignment: Qt.AlignHCenter
            symbol: "arrow.down.circle"
            label: "Установить агента"
            fontSize: 14
            horizontalPadding: ZorvaMetrics.spacingSection
            verticalPadding: ZorvaMetrics.spacingML
            onClicked: root.screen.install()
        }
        ZorvaText {
            objectName: "agentSetupError"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: root.screen && root.screen.updateError.length > 0
            text: root.screen ? root.screen.updateError : ""
            style: ZorvaFont.caption1
            color: ZorvaColor.error
        }
    }
}
