pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zorva.Ui
import Zorva.Content

// A pipe table: a bordered grid with a tinted header row, zebra-striped body
// rows and thin column rules, scrolling sideways when wider than the column.
// The rows come from a C++ model: a table that grows while its answer
// streams gains rows, and rows already there keep their items. A row's cells
// exist while it is near the scrolling view; elsewhere it holds the height
// they had, or an estimate before they were first built.
Item {
    id: root
    // The table block of the message's block model, or the "block" role of
    // its row, read in C++ (a growing table never enters the script engine).
    property var block
    property MessageContentModel source: null
    property int sourceRow: -1
    readonly property alias table: table
    readonly property real gridWidth: table.gridWidth
    readonly property alias scroller: scroller

    implicitHeight: grid.height + 16

    MarkdownTableModel {
        id: table
        block: root.source ? undefined : root.block
        source.model: root.source
        source.row: root.sourceRow
    }

    ViewportBand {
        id: band
        target: root
        step: 300
    }

    function alignmentOf(column) {
        // Read as a property, so that cells follow a separator row that streams in.
        const a = table.alignments[column] ?? 0
        return a === 1 ? TextEdit.AlignHCenter : a === 2 ? TextEdit.AlignRight : TextEdit.AlignLeft
    }

    component Cell: Item {
        id: cell
        property string cellText
        property bool header
        property int column
        // The text's width on one line, as measured with its row (-1: unknown).
        property real textWidth: -1
        readonly property real room: width - 32
        // A text that fits keeps its own width, so a wider grid only moves
        // it: laying every near cell's text out again is what made a table
        // that widens while it streams miss its frames.
        readonly property bool fits: textWidth >= 0 && Math.ceil(textWidth) + 2 <= room
        readonly property int alignment: root.alignmentOf(column)
        width: 140
        implicitHeight: edit.implicitHeight + 24

        TextEdit {
            id: edit
            x: 16 + (!cell.fits ? 0
                     : cell.alignment === TextEdit.AlignHCenter ? Math.round((cell.room - width) / 2)
                     : cell.alignment === TextEdit.AlignRight ? cell.room - width : 0)
            y: 12
            width: cell.fits ? Math.ceil(cell.textWidth) + 2 : cell.room
            readOnly: true
            selectByMouse: false
            activeFocusOnPress: false
            wrapMode: TextEdit.Wrap
            horizontalAlignment: cell.alignment
            StyledTextFill {
                document: edit.textDocument
                kind: "cell"
                text: cell.cellText
                header: cell.header
                textColor: ZorvaColor.textPrimary
                dark: ZorvaColor.dark
            }
        }
    }

    component Rules: Repeater {
        id: rules
        property real cellWidth
        property real rowHeight
        Rectangle {
            required property int index
            x: (index + 1) * rules.cellWidth - 1
            width: 1
            height: rules.rowHeight
            color: ZorvaColor.withOpacity(ZorvaColor.secondarySurface, 0.3)
        }
    }

    Flickable {
        id: scroller
        objectName: "tableScroller"
        y: 8
        width: root.width
        height: grid.height
        contentWidth: grid.width
        contentHeight: grid.height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentWidth > width
        clip: true
        ScrollBar.horizontal: ScrollBar {
            policy: scroller.contentWidth > scroller.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        Item {
            id: grid
            width: table.gridWidth
            height: column.height

            Column {
                id: column
                width: parent.width

                Item {
                    id: headerRow
                    objectName: "headerRow"
                    readonly property real cellWidth: table.gridWidth / Math.max(1, table.headers.length)
                    width: parent.width
                    height: Math.max(headerCells.height, 1)

                    RoundedFill {
                        anchors.fill: parent
                        color: ZorvaColor.surface
                        bottomRounded: table.count === 0
                    }

                    Row {
                        id: headerCells
                        // By count: a cell keeps its item while its text changes.
                        Repeater {
                            model: table.headers.length
                            Cell {
                                required property int index
                                width: headerRow.cellWidth
                                cellText: table.headers[index] ?? ""
                                textWidth: table.headerTextWidths[index] ?? -1
                                header: true
                                column: index
                            }
                        }
                    }
                    Rules {
                        model: table.headers.length
                        cellWidth: headerRow.cellWidth
                        rowHeight: headerRow.height
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: ZorvaColor.withOpacity(ZorvaColor.secondarySurface, 0.5)
                    }
                }

                Repeater {
                    objectName: "bodyRows"
                    model: table
                    Item {
                        id: bodyRow
                        required property int index
                        required property var cells
                        required property real estimatedHeight
                        required property bool last
                        required property var textWidths
                        readonly property color color: index % 2 === 1
                            ? Qt.tint(ZorvaColor.background, ZorvaColor.withOpacity(ZorvaColor.secondarySurface, 0.3))
                            : "transparent"
                        // Near the scrolling view (in the table's coordinates). A
                        // row is made at the column's top and placed below the
                        // header only later: until then it is nowhere.
                        readonly property bool near: y > 0 && y + 8 + height >= band.top && y + 8 <= band.bottom
                        // The height its cells had when last built, kept while
                        // they are dropped so that nothing below it moves. A
                        // wider grid leaves it unless the row's estimate moves
                        // (the model tells only those rows), so widening costs
                        // the rows it reflows, not every row of the table.
                        property real builtHeight: -1
                        // (While the cells exist they keep it up to date themselves.)
                        onEstimatedHeightChanged: if (!cellsItem) builtHeight = -1
                        onCellsChanged: if (!cellsItem) builtHeight = -1
                        // The cells while they exist.
                        property Item cellsItem: null

                        objectName: "bodyRow" + index
                        width: column.width
                        height: cellsItem ? cellsItem.height : builtHeight >= 0 ? builtHeight : estimatedHeight

                        // Everything the row draws exists only near the view: a
                        // long table streamed past it, or scrolled through, keeps
                        // a screenful of cells, not thousands.
                        // (One or none, made by a Repeater: Qt 6.4's Loader cannot
                        // make the bound component this file's delegates are.)
                        Repeater {
                            model: 0
                            // Deferred: building the cells changes the row's height,
                            // which is part of what "near" reads.
                            // Starts with none until the delayed binding first lands;
                            // Qt 6.4's qmllint takes a value beside it for a clash.
                            Binding on model { // qmllint disable property
                                value: bodyRow.near ? 1 : 0
                                delayed: true
                            }
                            onItemAdded: (index, item) => bodyRow.cellsItem = item
                            onItemRemoved: (index, item) => { if (bodyRow.cellsItem === item) bodyRow.cellsItem = null }
                            delegate: Item {
                                id: built
                                readonly property real cellWidth: table.gridWidth / Math.max(1, bodyRow.cells.length)
                                width: bodyRow.width
                                height: cells.height
                                onHeightChanged: bodyRow.builtHeight = height
                                Component.onCompleted: bodyRow.builtHeight = height

                                RoundedFill {
                                    anchors.fill: parent
                                    color: bodyRow.color
                                    topRounded: false
                                    bottomRounded: bodyRow.last
                                }
                                Row {
                                    id: cells
                                    // By count: the streaming row keeps its cell
                                    // items while the text of its last one grows.
                                    Repeater {
                                        model: bodyRow.cells.length
                                        Cell {
                                            required property int index
                                            width: built.cellWidth
                                            cellText: bodyRow.cells[index] ?? ""
                                            textWidth: bodyRow.textWidths[index] ?? -1
                                            column: index
                                        }
                                    }
                                }
                                Rules {
                                    model: bodyRow.cells.length
                                    cellWidth: built.cellWidth
                                    rowHeight: cells.height
                                }
                            }
                        }
                    }
                }
            }

            Rectangle {
                anchors.fill: parent
                color: "transparent"
                radius: ZorvaMetrics.radiusL
                border.width: 1
                border.color: ZorvaColor.withOpacity(ZorvaColor.secondarySurface, 0.5)
            }
        }
    }
}
