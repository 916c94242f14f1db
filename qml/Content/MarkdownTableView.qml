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
    property QtObject source: null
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
        step: 500
    }

    function alignmentOf(column) {
        const a = table.alignment(column)
        return a === 1 ? TextEdit.AlignHCenter : a === 2 ? TextEdit.AlignRight : TextEdit.AlignLeft
    }

    component Cell: Item {
        id: cell
        property string cellText
        property bool header
        property int column
        width: 140
        implicitHeight: edit.implicitHeight + 24

        TextEdit {
            id: edit
            x: 16
            y: 12
            width: cell.width - 32
            readOnly: true
            selectByMouse: false
            activeFocusOnPress: false
            wrapMode: TextEdit.Wrap
            horizontalAlignment: root.alignmentOf(cell.column)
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
        property real cellWidth
        property real rowHeight
        Rectangle {
            x: (index + 1) * cellWidth - 1
            width: 1
            height: rowHeight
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
                        Repeater {
                            model: table.headers
                            Cell {
                                required property int index
                                required property string modelData
                                width: headerRow.cellWidth
                                cellText: modelData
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
                        readonly property real cellWidth: table.gridWidth / Math.max(1, cells.length)
                        readonly property color color: index % 2 === 1
                            ? Qt.tint(ZorvaColor.background, ZorvaColor.withOpacity(ZorvaColor.secondarySurface, 0.3))
                            : "transparent"
                        // Near the scrolling view (in the table's coordinates). A
                        // row is made at the column's top and placed below the
                        // header only later: until then it is nowhere.
                        readonly property bool near: y > 0 && y + 8 + height >= band.top && y + 8 <= band.bottom
                        // The height its cells had when last built, kept while
                        // they are dropped so that nothing below it moves.
                        property real builtHeight: -1
                        onCellWidthChanged: builtHeight = -1
                        onCellsChanged: builtHeight = -1

                        objectName: "bodyRow" + index
                        width: column.width
                        height: cellsLoader.item ? cellsLoader.item.height
                                                 : builtHeight >= 0 ? builtHeight : estimatedHeight

                        // Everything the row draws exists only near the view: a
                        // long table streamed past it, or scrolled through, keeps
                        // a screenful of cells, not thousands.
                        Loader {
                            id: cellsLoader
                            active: false
                            width: bodyRow.width
                            // Deferred: building the cells changes the row's height,
                            // which is part of what "near" reads.
                            Binding on active {
                                value: bodyRow.near
                                delayed: true
                            }
                            sourceComponent: Component {
                                Item {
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
                                        Repeater {
                                            model: bodyRow.cells
                                            Cell {
                                                required property int index
                                                required property string modelData
                                                width: bodyRow.cellWidth
                                                cellText: modelData
                                                column: index
                                            }
                                        }
                                    }
                                    Rules {
                                        model: bodyRow.cells.length
                                        cellWidth: bodyRow.cellWidth
                                        rowHeight: cells.height
                                    }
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
