import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// A session without messages: what the agent is and does.
Item {
    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 520)
        spacing: 0
        Image {
            Layout.alignment: Qt.AlignHCenter
            // Black is no tint: the logo in its own colours.
            source: DesignTables.iconSourceForDrawing("zorvaLogo", "black")
            sourceSize.width: 40
            sourceSize.height: 40
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            fillMode: Image.PreserveAspectFit
        }
        ZorvaText {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: ZorvaMetrics.spacingL
            text: "Zudovada"
            style: ZorvaFont.body
            weight: Font.DemiBold
        }
        ZorvaText {
            Layout.fillWidth: true
            Layout.topMargin: ZorvaMetrics.spacingL
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            lineHeight: 1.3
            text: "Выполняет задачи на вашем компьютере:\nредактирует файлы, запускает команды, ищет информацию."
            style: ZorvaFont.caption1
            color: ZorvaColor.textSecondary
        }
    }
}
