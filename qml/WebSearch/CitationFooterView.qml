import QtQuick
import Zorva.Ui
import Zorva.WebSearch

// The sources an answer cites, under it: a thin line and a wrapping row of
// chips, in the order given ({index, url, domain} entries).
Column {
    id: root
    property var sources: []
    readonly property var chips: WebSearchFormat.citationChips(sources)
    topPadding: 8
    spacing: ZorvaMetrics.spacingM

    Rectangle {
        width: root.width
        height: 1
        color: Qt.rgba(ZorvaColor.textTertiary.r, ZorvaColor.textTertiary.g, ZorvaColor.textTertiary.b, 0.3)
    }
    Flow {
        objectName: "chips"
        width: root.width
        spacing: ZorvaMetrics.spacingS
        Repeater {
            model: root.chips
            CitationChip {
                chip: modelData
                onOpenRequested: (address) => WebSearchFormat.open(address)
            }
        }
    }
}
