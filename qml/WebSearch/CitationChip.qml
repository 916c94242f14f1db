import QtQuick
import Zorva.Ui

// A capsule of one cited source: its site's favicon and domain, no number.
PlainButton {
    id: root
    property var chip: ({})
    signal openRequested(string address)
    leftPadding: ZorvaMetrics.spacingML
    rightPadding: ZorvaMetrics.spacingML
    topPadding: ZorvaMetrics.spacingS
    bottomPadding: ZorvaMetrics.spacingS
    onClicked: root.openRequested(root.chip.url)
    background: Rectangle {
        radius: height / 2
        color: ZorvaColor.withOpacity(ZorvaColor.surface, root.hovered ? 1.0 : 0.8)
    }
    contentItem: Row {
        spacing: 5
        FaviconView {
            anchors.verticalCenter: parent.verticalCenter
            cornerRadius: ZorvaMetrics.radiusXXS
            source: root.chip.favicon || ""
            size: 14
            globeColor: ZorvaColor.textSecondary
        }
        ZorvaText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.chip.domain || ""
            style: ZorvaFont.caption1
            color: ZorvaColor.textSecondary
        }
    }
    FocusRing { cornerRadius: height / 2 }
}
