import QtQuick
import QtQuick.Controls
import Zorva.Ui
import Zorva.WebSearch

// The card of a web search that is still running: a slowly turning globe,
// "Поиск в интернете", the query when it reads like one, and a spinner.
Rectangle {
    id: root
    property string query
    readonly property bool showsQuery: WebSearchFormat.showsQueryLine(query)

    implicitWidth: 320
    implicitHeight: row.implicitHeight + 28
    radius: ZorvaMetrics.radiusXXL
    color: ZorvaColor.secondarySurface
    border.color: ZorvaColor.border
    border.width: 1

    Row {
        id: row
        x: 16
        y: 14
        width: root.width - 32
        spacing: ZorvaMetrics.spacingL

        Item {
            width: 36
            height: 36
            anchors.verticalCenter: parent.verticalCenter
            Rectangle {
                anchors.fill: parent
                radius: ZorvaMetrics.radiusBubble
                color: ZorvaColor.withOpacity(ZorvaColor.textPrimary, 0.08)
            }
            SymbolIcon {
                id: globe
                anchors.centerIn: parent
                systemName: "globe"
                pixelSize: 18
                color: ZorvaColor.textPrimary
                RotationAnimation on rotation {
                    from: 0
                    to: 360
                    duration: 20000
                    loops: Animation.Infinite
                    running: root.visible
                }
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 36 - 24 - 2 * row.spacing
            spacing: ZorvaMetrics.spacingXXS
            ZorvaText {
                text: "Поиск в интернете"
                style: ZorvaFont.subheadline
                weight: Font.Medium
                color: ZorvaColor.textPrimary
            }
            ZorvaText {
                objectName: "queryLine"
                visible: root.showsQuery
                width: parent.width
                text: root.query
                style: ZorvaFont.caption1
                color: ZorvaColor.textSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        BusyIndicator {
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            running: root.visible
            palette.dark: ZorvaColor.textPrimary
        }
    }
}
