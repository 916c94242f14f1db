import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// One page in the settings sidebar: its symbol and title on the whole row's
// width; the selected row is filled, a hovered one faintly.
PlainButton {
    id: row
    property string section
    property string title
    property string symbol
    property bool selected: false
    focusPolicy: Qt.NoFocus
    leftPadding: ZorvaMetrics.spacingML
    rightPadding: ZorvaMetrics.spacingML
    topPadding: ZorvaMetrics.spacingS
    bottomPadding: ZorvaMetrics.spacingS
    Accessible.name: title
    Accessible.role: Accessible.PageTab

    contentItem: RowLayout {
        spacing: ZorvaMetrics.spacingML
        Item {
            implicitWidth: 18
            implicitHeight: 16
            AppIcon {
                anchors.centerIn: parent
                systemName: row.symbol
                size: ZorvaMetrics.iconL
                color: ZorvaColor.textSecondary
            }
        }
        ZorvaText {
            Layout.fillWidth: true
            text: row.title
            elide: Text.ElideRight
            style: ZorvaFont.caption1
            color: ZorvaColor.textPrimary
        }
    }
    background: Rectangle {
        radius: ZorvaMetrics.radiusS
        color: row.selected ? ZorvaColor.strongBorder : row.hovered ? ZorvaColor.hoverFill : "transparent"
    }
}
