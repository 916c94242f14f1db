import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// One row of the git area's lists (a repository, an SSH host, a changed
// file): an icon, a title with an optional detail (under it, or beside it
// and cut at its start, as a file's folder), an optional trailing text and
// any trailing controls the row adds as children. The whole row is the
// button.
PlainButton {
    id: row
    property string symbol
    property color iconColor: ZorvaColor.textTertiary
    property real iconSize: 10
    property string title
    property string detail
    property bool monospacedDetail: false
    property bool detailBeside: false
    property string trailing
    // The keyboard ring: its corner, its gap and how far inside the row's
    // edge it is drawn (negative: outside).
    property real focusRadius: ZorvaMetrics.radiusS
    property real focusGap: 0
    property real focusInset: 1
    default property alias trailingItems: content.data
    focusPolicy: Qt.StrongFocus
    spacing: ZorvaMetrics.spacingM
    leftPadding: ZorvaMetrics.spacingM
    rightPadding: ZorvaMetrics.spacingM
    topPadding: 5
    bottomPadding: 5
    Accessible.name: title
    contentItem: RowLayout {
        id: content
        spacing: row.spacing
        Item {
            implicitWidth: 14
            implicitHeight: 14
            AppIcon { anchors.centerIn: parent; systemName: row.symbol; size: row.iconSize; color: row.iconColor }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            RowLayout {
                Layout.fillWidth: true
                spacing: row.spacing
                ZorvaText {
                    Layout.fillWidth: !row.detailBeside
                    Layout.minimumWidth: row.detailBeside ? Math.min(implicitWidth, 24) : 0
                    text: row.title
                    style: ZorvaFont.caption1
                    weight: Font.Medium
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: ZorvaColor.textPrimary
                }
                ZorvaText {
                    Layout.fillWidth: true
                    visible: row.detailBeside && row.detail.length > 0
                    text: row.detail
                    style: ZorvaFont.caption2
                    elide: Text.ElideLeft
                    maximumLineCount: 1
                    color: ZorvaColor.textTertiary
                }
                Item {
                    Layout.fillWidth: true
                    visible: row.detailBeside && row.detail.length === 0
                    implicitHeight: 1
                }
            }
            ZorvaText {
                Layout.fillWidth: true
                visible: !row.detailBeside && row.detail.length > 0
                text: row.detail
                elide: Text.ElideRight
                maximumLineCount: 1
                style: row.monospacedDetail ? ZorvaFont.codeMicro : ZorvaFont.micro
                color: ZorvaColor.textTertiary
            }
        }
        ZorvaText {
            visible: row.trailing.length > 0
            text: row.trailing
            style: ZorvaFont.micro
            color: ZorvaColor.textTertiary
        }
    }
    background: Rectangle {
        color: row.visualFocus ? ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.12) : "transparent"
        radius: ZorvaMetrics.radiusS
    }
    FocusRing { cornerRadius: row.focusRadius; gap: row.focusGap; anchors.margins: row.focusInset }
}
