import QtQuick
import Zorva.Ui

// The inner card every mock-up sits in: a faint fill, rounded 18, a thin
// stroke. The content is laid out 10 inside the edge; what outgrows the card
// is cut just inside its rounded outline, where no corner can show it.
Item {
    id: root
    default property alias content: inner.data
    // The padded area the surface lays its content out in.
    readonly property Item area: inner

    Rectangle {
        anchors.fill: parent
        radius: ZorvaMetrics.radiusBubble
        color: ZorvaColor.withOpacity(ZorvaColor.cardFill, 0.72)
    }
    Item {
        // 18 × (1 − 1/√2) ≈ 5.3: a rectangle this far in lies inside the rounded outline.
        anchors.fill: parent
        anchors.margins: ZorvaMetrics.spacingS
        clip: true
        Item {
            id: inner
            x: 4
            y: 4
            width: parent.width - 8
            height: parent.height - 8
        }
    }
    Outline { radius: ZorvaMetrics.radiusBubble; lineWidth: 0.6; lineColor: ZorvaColor.subtleBorder }
}
