pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Agent

// A file-changing tool's result as a compact card: the shortened path and a
// copy button (the whole output), then the first 3000 characters line by
// line, additions green, removals red, the rest grey, in a scroll area of at
// most 200 points.
Rectangle {
    id: root
    property string output: ""
    property string filePath: ""

    readonly property color addedColour: ZorvaColor.success
    readonly property color removedColour: ZorvaColor.error

    implicitWidth: 320
    implicitHeight: column.implicitHeight
    color: ZorvaColor.codeBlockBackground
    radius: ZorvaMetrics.radiusS
    clip: true

    AgentDiffOutput {
        id: diff
        output: root.output
        filePath: root.filePath
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: ZorvaMetrics.spacingM
            Layout.rightMargin: ZorvaMetrics.spacingM
            Layout.topMargin: 5
            Layout.bottomMargin: 5
            spacing: ZorvaMetrics.spacingS

            SymbolIcon {
                systemName: "doc.badge.gearshape"
                pixelSize: ZorvaMetrics.iconXXS
                color: ZorvaColor.accentAdaptive
            }
            Text {
                objectName: "diffPath"
                Layout.fillWidth: true
                text: diff.shortPath
                textFormat: Text.PlainText
                font.family: ZorvaFont.monoFamily
                font.pixelSize: ZorvaFont.caption2.pixelSize
                font.weight: Font.Medium
                color: ZorvaColor.textPrimary
                elide: Text.ElideLeft
                maximumLineCount: 1
            }
            PlainButton {
                id: copyButton
                objectName: "diffCopy"
                Accessible.name: "Копировать"
                contentItem: SymbolIcon {
                    systemName: "doc.on.doc"
                    pixelSize: ZorvaMetrics.iconXXS
                    color: ZorvaColor.textTertiary
                }
                onClicked: diff.copyOutput()
                FocusRing { cornerRadius: 3 }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: ZorvaColor.border
            opacity: 0.3
        }

        Flickable {
            id: scroller
            objectName: "diffScroll"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(200, lines.implicitHeight + 8)
            contentWidth: width
            contentHeight: lines.implicitHeight + 8
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: lines
                x: 4
                y: 4
                width: scroller.width - 8

                Repeater {
                    model: diff
                    delegate: Rectangle {
                        required property string text
                        required property string kind
                        objectName: "diffLine"
                        width: lines.width
                        implicitHeight: lineText.implicitHeight + 2
                        color: kind === "added" ? ZorvaColor.withOpacity(ZorvaColor.success, 0.06)
                             : kind === "removed" ? ZorvaColor.withOpacity(ZorvaColor.error, 0.06)
                             : "transparent"
                        Text {
                            id: lineText
                            y: 1
                            width: parent.width
                            text: parent.text
                            textFormat: Text.PlainText
                            wrapMode: Text.WrapAnywhere
                            font.family: ZorvaFont.monoFamily
                            font.pixelSize: ZorvaFont.caption2.pixelSize
                            color: parent.kind === "added" ? root.addedColour
                                 : parent.kind === "removed" ? root.removedColour
                                 : ZorvaColor.textSecondary
                        }
                    }
                }
            }

            // Visible scroll indicator, as the card's scroll area has.
            Rectangle {
                visible: scroller.contentHeight > scroller.height
                x: scroller.width - 4
                y: scroller.contentY + scroller.visibleArea.yPosition * scroller.height
                width: 3
                height: Math.max(12, scroller.visibleArea.heightRatio * scroller.height)
                radius: 1.5
                color: ZorvaColor.textTertiary
                opacity: 0.5
            }
        }
    }
}
