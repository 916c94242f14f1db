import QtQuick
import Zorva.Ui

// A rounded box standing in for media: with `shimmer`, something still being
// produced; otherwise a picture or video whose own view is not shown here.
Rectangle {
    id: root
    property bool shimmer: false
    property string label: ""
    property string symbol: "photo.fill"

    radius: ZorvaMetrics.radiusL
    color: Qt.alpha(ZorvaColor.secondarySurface, 0.6)
    border.width: 1
    border.color: Qt.alpha(ZorvaColor.border, 0.5)
    clip: true

    ShimmerEffect { visible: root.shimmer }

    Row {
        anchors.centerIn: parent
        spacing: ZorvaMetrics.spacingM
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            systemName: root.shimmer ? "photo.fill" : root.symbol
            size: root.shimmer ? 32 : 18
            color: ZorvaColor.textTertiary
            SequentialAnimation on opacity {
                running: root.shimmer
                loops: Animation.Infinite
                NumberAnimation { to: 0.4; duration: 800; easing.type: Easing.InOutQuad }
                NumberAnimation { to: 1; duration: 800; easing.type: Easing.InOutQuad }
            }
        }
        ZorvaText {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.label.length > 0
            text: root.label
            style: ZorvaFont.subheadline
            elide: Text.ElideRight
            width: Math.min(implicitWidth, root.width - 60)
            color: ZorvaColor.textSecondary
        }
    }
}
