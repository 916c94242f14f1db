import QtQuick
import QtQuick.Controls
import Zorva.Ui
import Zorva.Content

// A pipe table: a bordered grid with a tinted header row, zebra-striped body
// rows and thin column rules, scrolling sideways when wider than the column.
Item {
    id: root
    property var headers: []
    property var rows: []
    property var alignments: []
    readonly property var geometry: ContentTools.tableGeometry(headers, rows)
    readonly property real gridWidth: geometry.width
    readonly property alias scroller: scroller

    implicitHeight: grid.height + 16

    function alignmentOf(column) {
        const a = column < alignments.length ? alignments[column] : 0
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
            width: root.gridWidth
            height: column.height

            Column {
                id: column
                width: parent.width

                Item {
                    id: headerRow
                    objectName: "headerRow"
                    width: parent.width
                    height: Math.max(headerCells.height, 1)

                    RoundedFill {
                        anchors.fill: parent
                        color: ZorvaColor.surface
                        bottomRounded: root.rows.length === 0
                    }

                    Row {
                        id: headerCells
                        Repeater {
                            model: root.headers
                            Cell {
                                required property int index
                                required property string modelData
                                width: root.geometry.cellWidth[0]
                                cellText: modelData
                                header: true
                                column: index
                            }
                        }
                    }
                    Rules {
                        model: root.headers.length
                        cellWidth: root.geometry.cellWidth[0]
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
                    model: root.rows
                    Item {
                        id: bodyRow
                        required property int index
                        required property var modelData
                        readonly property color color: index % 2 === 1
                            ? Qt.tint(ZorvaColor.background, ZorvaColor.withOpacity(ZorvaColor.secondarySurface, 0.3))
                            : "transparent"
                        objectName: "bodyRow" + index
                        width: column.width
                        height: cells.height

                        RoundedFill {
                            anchors.fill: parent
                            color: bodyRow.color
                            topRounded: false
                            bottomRounded: bodyRow.index === root.rows.length - 1
                        }

                        Row {
                            id: cells
                            Repeater {
                                model: bodyRow.modelData
                                Cell {
                                    required property int index
                                    required property string modelData
                                    width: root.geometry.cellWidth[bodyRow.index + 1]
                                    cellText: modelData
                                    column: index
                                }
                            }
                        }
                        Rules {
                            model: bodyRow.modelData.length
                            cellWidth: root.geometry.cellWidth[bodyRow.index + 1]
                            rowHeight: bodyRow.height
                        }
                    }
                }
            }

            Rectangle {
                anchors.fill: parent
                color: "transparent"
                radius: 12
                border.width: 1
                border.color: ZorvaColor.withOpacity(ZorvaColor.secondarySurface, 0.5)
            }
        }
    }
}
