import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// One row of the import sheet's lists (a repository, an SSH host): an icon,
// a title with an optional second line, and an optional trailing text. The
// whole row is the button.
PlainButton {
    id: row
    property string symbol
    property color iconColor: ZorvaColor.textTertiary
    property real iconSize: 10
    property string title
    property string detail
    property bool monospacedDetail: false
    property string trailing
    focusPolicy: Qt.StrongFocus
    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5
    Accessible.name: title
    contentItem: RowLayout {
        spacing: ZorvaMetrics.spacingM
        Item {
            implicitWidth: 14
            implicitHeight: 14
            AppIcon { anchors.centerIn: parent; systemName: row.symbol; size: row.iconSize; color: row.iconColor }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            ZorvaText {
                Layout.fillWidth: true
                text: row.title
                style: ZorvaFont.caption1
                weight: Font.Medium
                elide: Text.ElideRight
                maximumLineCount: 1
                color: ZorvaColor.textPrimary
            }
            ZorvaText {
                Layout.fillWidth: true
                visible: row.detail.length > 0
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
    FocusRing { cornerRadius: ZorvaMetrics.radiusS; gap: 0; anchors.margins: 1 }
}
