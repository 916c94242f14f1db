import QtQuick
import Zorva.Ui

// A capsule naming the site of one source of an answer paragraph.
PlainButton {
    id: root
    property var badge: ({})
    signal openRequested(string address)
    leftPadding: ZorvaMetrics.spacingM
    rightPadding: ZorvaMetrics.spacingM
    topPadding: ZorvaMetrics.spacingXS
    bottomPadding: ZorvaMetrics.spacingXS
    onClicked: root.openRequested(root.badge.url)
    background: Rectangle {
        radius: height / 2
        color: ZorvaColor.withOpacity(ZorvaColor.surface, 0.8)
    }
    contentItem: Row {
        spacing: ZorvaMetrics.spacingXS
        FaviconView {
            anchors.verticalCenter: parent.verticalCenter
            cornerRadius: ZorvaMetrics.radiusXXS
            source: root.badge.favicon || ""
            size: 12
            globeColor: ZorvaColor.textSecondary
        }
        ZorvaText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.badge.domain || ""
            style: ZorvaFont.caption1
            color: ZorvaColor.textSecondary
        }
    }
    FocusRing { cornerRadius: height / 2 }
}
