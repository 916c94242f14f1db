import QtQuick
import Zorva.Ui
import Zorva.WebSearch

// The sources an answer cites, under it: a thin line and a wrapping row of
// chips, in the order given ({index, url, domain} entries).
Column {
    id: root
    property var sources: []
    // Or a list model of them (its role "source", the entry), whose rows change one
    // by one as an answer streams: only new sources make new chips.
    property QtObject citationModel: null
    readonly property var chips: citationModel ? [] : WebSearchFormat.citationChips(sources)
    topPadding: ZorvaMetrics.spacingM
    spacing: ZorvaMetrics.spacingM

    Rectangle {
        width: root.width
        height: 1
        color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.3)
    }
    Flow {
        objectName: "chips"
        width: root.width
        spacing: ZorvaMetrics.spacingS
        Repeater {
            model: root.citationModel ? root.citationModel : root.chips
            CitationChip {
                // Its rows come from a list model (role `source`) or a plain list
                // (modelData): a required property cannot name both, so it reads them
                // from its context, which Qt 6.4's qmllint cannot see.
                chip: root.citationModel ? WebSearchFormat.citationChip(model.source) : modelData // qmllint disable unqualified
                onOpenRequested: (address) => WebSearchFormat.open(address)
            }
        }
    }
}
