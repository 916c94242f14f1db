import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// A row of a settings-sheet card: a symbol in a 24-wide column, the title and,
// at the trailing edge, what the row shows; optionally the whole row is a
// button. `divider` draws the separator above it, from where titles start.
PlainButton {
    id: row
    property string symbol
    property color iconColor: ZorvaColor.textSecondary
    property string title
    property color titleColor: ZorvaColor.textPrimary
    property bool divider: false
    property bool interactive: false
    default property alias trailing: slot.data
    Layout.fillWidth: true
    focusPolicy: interactive ? Qt.StrongFocus : Qt.NoFocus
    enabled: true
    leftPadding: ZorvaMetrics.spacingXL
    rightPadding: ZorvaMetrics.spacingXL
    topPadding: ZorvaMetrics.spacingL
    bottomPadding: ZorvaMetrics.spacingL
    Accessible.name: title

    contentItem: RowLayout {
        spacing: ZorvaMetrics.spacingML
        Item {
            implicitWidth: 24
            implicitHeight: 18
            AppIcon { anchors.centerIn: parent; systemName: row.symbol; size: 18; color: row.iconColor }
        }
        ZorvaText {
            Layout.fillWidth: true
            text: row.title
            elide: Text.ElideRight
            style: ZorvaFont.standard
            color: row.titleColor
        }
        RowLayout {
            id: slot
            spacing: ZorvaMetrics.spacingS
        }
    }
    background: Item {
        Rectangle {
            anchors.fill: parent
            visible: row.interactive && row.hovered
            radius: ZorvaMetrics.radiusXXL
            color: ZorvaColor.hoverFill
        }
        Rectangle {
            visible: row.divider
            x: 50
            width: parent.width - 50
            height: 1
            color: ZorvaColor.withOpacity(ZorvaColor.textSecondary, 0.12)
        }
    }
    FocusRing { visible: row.interactive && row.visualFocus; cornerRadius: ZorvaMetrics.radiusXL }
}
