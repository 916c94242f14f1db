import QtQuick
import Zorva.Ui

// A new, empty chat: the logo and the question, in the middle of the area.
Item {
    Column {
        anchors.centerIn: parent
        spacing: ZorvaMetrics.spacingXL
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            // Black is no tint: the logo in its own colours.
            source: DesignTables.iconSourceForDrawing("zorvaLogo", "black")
            sourceSize.width: 40
            sourceSize.height: 40
            width: 40
            height: 40
            fillMode: Image.PreserveAspectFit
        }
        ZorvaText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Чем могу помочь?"
            style: ZorvaFont.body
            weight: Font.DemiBold
            color: ZorvaColor.textPrimary
        }
    }
}
