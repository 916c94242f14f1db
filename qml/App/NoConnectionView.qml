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
        spacing: ZorvaMetrics.spacingXL
        SymbolIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            systemName: "wifi.slash"
            pixelSize: 48
            color: ZorvaColor.textSecondary
        }
        ZorvaText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Нет подключения к интернету"
            style: ZorvaFont.largeTitle
            color: ZorvaColor.textPrimary
        }
        ZorvaText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Проверьте подключение и попробуйте снова"
            style: ZorvaFont.standard
            color: ZorvaColor.textSecondary
        }
        PlainButton {
            id: retry
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            leftPadding: ZorvaMetrics.spacingXL
            rightPadding: ZorvaMetrics.spacingXL
            topPadding: ZorvaMetrics.spacingS
            bottomPadding: ZorvaMetrics.spacingS
            onClicked: root.router.retry()
            background: Rectangle {
                radius: ZorvaMetrics.radiusS
                color: retry.down ? Qt.darker(ZorvaColor.systemBlue, 1.15) : ZorvaColor.systemBlue
            }
            contentItem: ZorvaText {
                text: "Повторить"
                style: ZorvaFont.standard
                weight: Font.Medium
                color: ZorvaColor.onFill
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }
}
