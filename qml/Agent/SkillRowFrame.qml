import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// The frame of a skill's row, on the skills page and in the marketplace's
// results: a 36-point tile (`tile`), the name over a line or two of detail,
// and what the row offers at its trailing edge (its children).
Rectangle {
    id: frame
    property string title
    property string detail
    property int detailLines: 1
    property alias tile: tileSlot.data
    default property alias trailing: row.data

    implicitHeight: row.implicitHeight + 24
    radius: ZorvaMetrics.radiusML
    color: ZorvaColor.subtleFill

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: ZorvaMetrics.spacingL
        spacing: ZorvaMetrics.spacingL
        Rectangle {
            id: tileSlot
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            radius: ZorvaMetrics.radiusM
            color: ZorvaColor.cardFill
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingXXS
            Text {
                Layout.fillWidth: true
                text: frame.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: ZorvaFont.family
                font.pixelSize: ZorvaFont.subheadline.pixelSize
                font.weight: Font.Medium
                color: ZorvaColor.textPrimary
            }
            Text {
                Layout.fillWidth: true
                text: frame.detail
                textFormat: Text.PlainText
                wrapMode: frame.detailLines > 1 ? Text.Wrap : Text.NoWrap
                elide: Text.ElideRight
                maximumLineCount: frame.detailLines
                font.family: ZorvaFont.family
                font.pixelSize: ZorvaFont.caption2.pixelSize
                color: ZorvaColor.textTertiary
            }
        }
    }
}
