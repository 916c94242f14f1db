import QtQuick
import Zorva.Ui
import Zorva.Content

// The text of one answer as formatted content, one item per block: give it
// the message's raw text and whether it is still streaming. While the text
// grows only the last rows change; earlier rows keep their items.
Column {
    id: root
    property string text
    property bool streaming: false
    property color textColor: ZorvaColor.textPrimary
    readonly property alias blocks: blockModel
    readonly property alias citations: blockModel.citations

    spacing: 0

    MessageContentModel {
        id: blockModel
        text: root.text
        streaming: root.streaming
    }

    Repeater {
        id: rows
        objectName: "blockRows"
        model: blockModel

        delegate: Item {
            id: row
            required property int index
            required property string kind
            required property var block
            required property real gapBefore
            required property bool special
            required property string language
            required property string code
            required property string formula
            required property var headers
            required property var rows
            required property var alignments
            required property string imageSource
            required property url imageUrl

            objectName: "block" + index
            width: root.width
            height: gapBefore + (loader.item ? loader.item.height : 0)

            readonly property alias view: loader.item

            Loader {
                id: loader
                y: row.gapBefore
                width: parent.width
                sourceComponent: {
                    switch (row.kind) {
                    case "codeBlock": return codeView
                    case "mermaidBlock": return mermaidView
                    case "latexBlock": return formulaView
                    case "table": return tableView
                    case "image": return imageView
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
                        width: parent.width
                        block: row.block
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
                    code: row.code
                }
            }
            Component {
                id: mermaidView
                SourceBlockView {
                    width: loader.width
                    height: implicitHeight
                    source: row.code
                    verticalPadding: 8
                }
            }
            Component {
                id: formulaView
                SourceBlockView {
                    width: loader.width
                    height: implicitHeight
                    source: row.formula
                    verticalPadding: 12
                }
            }
            Component {
                id: tableView
                MarkdownTableView {
                    width: loader.width
                    height: implicitHeight
                    headers: row.headers
                    rows: row.rows
                    alignments: row.alignments
                }
            }
            Component {
                id: imageView
                ImageBlockView {
                    width: loader.width
                    height: implicitHeight
                    imageSource: row.imageSource
                    imageUrl: row.imageUrl
                }
            }
        }
    }
}
