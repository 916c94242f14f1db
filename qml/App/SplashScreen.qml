import QtQuick
import Zorva.Ui

// The logo and the name while the first session check runs, in `colors`
// (the palette of the screen it covers).
Rectangle {
    id: root
    property ZorvaPalette colors: ZorvaColor
    color: colors.background

    Column {
        anchors.centerIn: parent
        spacing: ZorvaMetrics.spacingXL
        Image {
            objectName: "splashLogo"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 100
            height: 100
            sourceSize.width: 200
            sourceSize.height: 200
            fillMode: Image.PreserveAspectFit
            // Drawn by the app's icon renderer in its own colours (it has no
            // tint): the first frame then loads none of Qt's image format plugins.
            source: DesignTables.iconSourceForDrawing("zorvaLogo", "black")
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: ZorvaMetrics.spacingML
            ZorvaText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Zorva"
                style: ZorvaFont.displayLarge
                weight: Font.DemiBold
                color: root.colors.textPrimary
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: ai.implicitWidth + 20
                height: ai.implicitHeight + 8
                radius: ZorvaMetrics.radiusM
                color: "transparent"
                border.width: 1.5
                border.color: root.colors.accentAdaptive
                ZorvaText {
                    id: ai
                    anchors.centerIn: parent
                    text: "AI"
                    style: ZorvaFont.title1
                    weight: Font.DemiBold
                    color: root.colors.accentAdaptive
                }
            }
        }
    }
}
