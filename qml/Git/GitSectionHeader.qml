import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// A collapsible section's header: the chevron, the caption, the count badge
// and the section's own button. A click (or Return, Space) on the row opens
// or closes the section; the trailing button does only its own thing.
PlainButton {
    id: header
    property string caption
    property bool expanded: false
    property int count: -1
    property string buttonIcon
    property string buttonTip
    signal buttonClicked()
    focusPolicy: Qt.StrongFocus
    leftPadding: ZorvaMetrics.spacingL
    rightPadding: ZorvaMetrics.spacingL
    topPadding: ZorvaMetrics.spacingS
    bottomPadding: ZorvaMetrics.spacingS
    Accessible.name: caption
    contentItem: RowLayout {
        spacing: ZorvaMetrics.spacingS
        Item {
            implicitWidth: 10
            implicitHeight: 10
            AppIcon {
                anchors.centerIn: parent
                systemName: header.expanded ? "chevron.down" : "chevron.right"
                size: 9
                color: ZorvaColor.textTertiary
            }
        }
        ZorvaText {
            text: header.caption
            style: ZorvaFont.caption2
            weight: Font.DemiBold
            color: ZorvaColor.textTertiary
        }
        GitCountBadge {
            visible: header.count >= 0
            count: Math.max(0, header.count)
        }
        Item { Layout.fillWidth: true; implicitHeight: 1 }
        GitIconButton {
            objectName: header.objectName + "Button"
            visible: header.buttonIcon.length > 0
            symbol: header.buttonIcon
            tip: header.buttonTip
            onClicked: header.buttonClicked()
        }
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusXS; gap: -1 }
}
