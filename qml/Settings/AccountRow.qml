import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// One account in the switcher: its symbol, its name (with the user's role
// below an organization's), and a check mark on the account in use.
PlainButton {
    id: row
    property string symbol: "person.fill"
    property string name
    property string subtitle: ""
    property bool selected: false
    property bool accent: false
    focusPolicy: Qt.StrongFocus
    topPadding: ZorvaMetrics.spacingS
    bottomPadding: ZorvaMetrics.spacingS
    leftPadding: ZorvaMetrics.spacingXS
    rightPadding: ZorvaMetrics.spacingXS
    Accessible.name: name
    Accessible.checkable: !accent
    Accessible.checked: selected

    contentItem: RowLayout {
        spacing: ZorvaMetrics.spacingM
        Item {
            implicitWidth: 20
            implicitHeight: 16
            AppIcon {
                anchors.centerIn: parent
                systemName: row.symbol
                size: ZorvaMetrics.iconL
                color: row.accent ? ZorvaColor.accentAdaptive : ZorvaColor.textSecondary
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            ZorvaText {
                Layout.fillWidth: true
                text: row.name
                elide: Text.ElideRight
                style: ZorvaFont.subheadline
                color: row.accent ? ZorvaColor.accentAdaptive : ZorvaColor.textPrimary
            }
            ZorvaText {
                visible: row.subtitle !== ""
                text: row.subtitle
                style: ZorvaFont.micro
                color: ZorvaColor.textTertiary
            }
        }
        AppIcon {
            visible: row.selected
            systemName: "checkmark"
            size: ZorvaMetrics.iconM
            color: ZorvaColor.accentAdaptive
        }
    }
    background: Rectangle {
        radius: ZorvaMetrics.radiusS
        color: row.hovered ? ZorvaColor.hoverFill : "transparent"
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusS }
}
