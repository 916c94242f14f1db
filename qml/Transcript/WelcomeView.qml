import QtQuick
import Zorva.Ui

// A new, empty chat: the logo and the question, in the middle of the area.
Item {
    Column {
        anchors.centerIn: parent
        spacing: 16
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/Zorva/SignIn/images/zorvaLogo.svg"
            sourceSize: Qt.size(40, 40)
            width: 40
            height: 40
            fillMode: Image.PreserveAspectFit
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Чем могу помочь?"
            font: Qt.font({ family: ZorvaFont.family, pixelSize: 16, weight: Font.DemiBold })
            color: ZorvaColor.textPrimary
        }
    }
}
