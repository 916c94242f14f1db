import QtQuick
import Zorva.Ui
import Zorva.App

// The offline screen. It leaves by itself when the network comes back (the
// router starts a new session check); "Повторить" starts one at once.
Rectangle {
    id: root
    required property RootRouter router
    color: ZorvaColor.background

    Column {
        anchors.centerIn: parent
        spacing: 16
        SymbolIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            systemName: "wifi.slash"
            pixelSize: 48
            color: ZorvaColor.textSecondary
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Нет подключения к интернету"
            font.family: ZorvaFont.family
            font.pixelSize: 22
            font.weight: Font.Bold
            color: ZorvaColor.textPrimary
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Проверьте подключение и попробуйте снова"
            font.family: ZorvaFont.family
            font.pixelSize: 14
            color: ZorvaColor.textSecondary
        }
        PlainButton {
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            leftPadding: 16
            rightPadding: 16
            topPadding: 6
            bottomPadding: 6
            onClicked: root.router.retry()
            background: Rectangle {
                radius: 6
                color: parent.down ? Qt.darker(ZorvaColor.systemBlue, 1.15) : ZorvaColor.systemBlue
            }
            contentItem: Text {
                text: "Повторить"
                font.family: ZorvaFont.family
                font.pixelSize: 14
                font.weight: Font.Medium
                color: "white"
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }
}
