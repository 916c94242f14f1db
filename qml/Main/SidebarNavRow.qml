import QtQuick
import Zorva.Ui
import Zorva.Main

// A navigation row of the sidebar: icon and title, drawn selected or hovered.
PlainButton {
    id: control
    property string symbol
    property string title
    property bool isSelected: false

    focusPolicy: Qt.StrongFocus
    implicitHeight: 30
    leftPadding: ZorvaMetrics.spacingML
    rightPadding: ZorvaMetrics.spacingML
    Accessible.name: title

    background: Rectangle {
        radius: ZorvaMetrics.radiusS
        color: control.isSelected ? ZorvaColor.strongBorder : (control.hovered ? ZorvaColor.hoverFill : "transparent")
    }
    contentItem: Row {
        spacing: ZorvaMetrics.spacingML
        Item {
            width: 18
            height: parent.height
            AppIcon {
                anchors.centerIn: parent
                systemName: control.symbol
                size: ZorvaMetrics.iconL
                color: ZorvaColor.textSecondary
            }
        }
        ZorvaText {
            anchors.verticalCenter: parent.verticalCenter
            text: control.title
            style: ZorvaFont.caption1
            color: ZorvaColor.textPrimary
        }
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusS }
}
