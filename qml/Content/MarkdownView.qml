import QtQuick
import Zorva.Ui
import Zorva.WebContent
import Zorva.Content

// The text of one answer as formatted content: give it the message's raw
// text and whether it is still streaming. Each run of ordinary text (headers,
// paragraphs, list items) between two special blocks is one selectable text
// item, so a selection spans its paragraphs; every special block (code,
// diagram, formula, table, image, paragraph with formulas) is an item of its
// own. While the text grows only the last rows change; earlier rows keep
// their items.
// Formulas and diagrams are typeset in web views once their block is
// settled; the block still growing at the end of a streaming answer shows as
// its source, so no web page reloads on every chunk. An answer without
// formulas or diagrams makes no web view (the web engine stays unstarted).
Column {
    id: root
    // Straight into the block model: a growing answer's text is not copied
    // into the script engine on every chunk.
    property alias text: blockModel.text
    // Or the "text" role of a row of a model, read in C++ as the row changes.
    property alias textModel: blockModel.textModel
    property alias textRow: blockModel.textRow
    property alias streaming: blockModel.streaming
    // An agent's reply: remote pictures only over https, and its own local ones.
    property alias agentImages: blockModel.agentImages
    property color textColor: ZorvaColor.textPrimary
    // The window's chat view model, handed to image views (edit, animate);
    // none where there is no chat (an artifact, the agent).
    property QtObject viewModel: null
    readonly property alias blocks: blockModel
    readonly property alias citations: blockModel.citations
    // The same sources as a list model that changes row by row as they arrive.
    readonly property alias citationModel: blockModel.citationModel

    spacing: 0

    MessageContentModel {
        id: blockModel
    }

    ViewportBand {
        id: band
        target: root
    }

    Repeater {
        id: rows
        objectName: "blockRows"
        model: blockModel

        // Each row picks its block's view through a Loader's sourceComponent,
        // which cannot make bound components in Qt 6.4 (docs/architecture.md,
        // the UI kit): the file stays unbound, and the row's and its views'
        // lookups of ids outside their component are left to the runtime.
        // qmllint disable unqualified
        delegate: Item {
            id: row
            required property int index
            required property string kind
            // The row's block is read where it is needed: a text run's in
            // C++, so a growing answer's block never enters the script engine.
            required property var model
            required property bool special
            required property string language
            required property string imageSource
            required property url imageUrl
            required property url imageLink

            // Nothing after it yet while streaming: the block may still grow.
            // A row on its way out (index -1) keeps the view it has rather
            // than build the typeset one, over a block that is gone.
            readonly property bool settled: !root.streaming || (index >= 0 && index < blockModel.count - 1)

            objectName: "block" + index
            width: root.width
            height: loader.item ? (loader.item as Item).height : 0

            readonly property alias view: loader.item

            Loader {
                id: loader
                width: parent.width
                // Far outside the scrolling view: hidden, so a frame neither
                // walks nor draws it (the row keeps its height).
                visible: row.y + row.height >= band.top && row.y <= band.bottom
                sourceComponent: {
                    switch (row.kind) {
                    case "codeBlock": return codeView
                    case "mermaidBlock": return row.settled ? mermaidView : mermaidSourceView
                    case "latexBlock": return row.settled ? formulaView : formulaSourceView
                    case "table": return tableView
                    case "image": return imageView
                    case "paragraph": return row.special && row.settled ? inlineFormulaView : textView
                    default: return textView
                    }
                }
            }

            Component {
                id: textView
                Item {
                    width: loader.width
                    height: text.height + (row.special ? 12 : 0)
                    property alias edit: text
                    TextBlockView {
                        id: text
                        objectName: "textRun"
                        width: parent.width
                        source: blockModel
                        sourceRow: row.index
                        streaming: root.streaming
                        textColor: root.textColor
                    }
                }
            }
            Component {
                id: codeView
                CodeBlockView {
                    width: loader.width
                    height: implicitHeight
                    language: row.language
                    source: blockModel
                    sourceRow: row.index
                }
            }
            Component {
                id: mermaidView
                Item {
                    width: loader.width
                    height: diagram.height + 16
                    readonly property alias diagram: diagram
                    MermaidView {
                        id: diagram
                        objectName: "mermaidView"
                        y: 8
                        width: parent.width
                        height: implicitHeight
                        code: row.model.code
                    }
                }
            }
            Component {
                id: mermaidSourceView
                SourceBlockView {
                    width: loader.width
                    height: implicitHeight
                    source: row.model.code
                    verticalPadding: ZorvaMetrics.spacingM
                }
            }
            Component {
                id: formulaView
                Item {
                    width: loader.width
                    height: latex.height + 24
                    readonly property alias latex: latex
                    LaTeXView {
                        id: latex
                        objectName: "latexView"
                        y: 12
                        width: parent.width
                        height: implicitHeight
                        isBlock: true
                        formula: row.model.formula
                    }
                }
            }
            Component {
                id: formulaSourceView
                SourceBlockView {
                    width: loader.width
                    height: implicitHeight
                    source: row.model.formula
                    verticalPadding: ZorvaMetrics.spacingL
                }
            }
            Component {
                id: inlineFormulaView
                InlineFormulaParagraph {
                    width: loader.width
                    height: implicitHeight
                    block: row.model.block
                    textColor: root.textColor
                }
            }
            Component {
                id: tableView
                MarkdownTableView {
                    width: loader.width
                    height: implicitHeight
                    source: blockModel
                    sourceRow: row.index
                }
            }
            Component {
                id: imageView
                ImageBlockView {
                    width: loader.width
                    height: implicitHeight
                    imageSource: row.imageSource
                    imageUrl: row.imageUrl
                    imageLink: row.imageLink
                    viewModel: root.viewModel
                }
            }
        }
        // qmllint enable unqualified
    }
}
