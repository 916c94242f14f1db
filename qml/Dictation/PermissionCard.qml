import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// A numbered permission card of the onboarding: a check mark once granted,
// its description and button only while it is the active step.
Rectangle {
    id: root
    property int number: 1
    property string title
    property string description
    property string buttonTitle
    property bool isGranted: false
    property bool isActive: false
    property bool isDisabled: false
    readonly property bool expanded: isActive && !isGranted
    readonly property alias button: actionButton
    signal triggered()

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 28
    radius: ZorvaMetrics.radiusL
    color: isActive ? ZorvaColor.hoverFill : ZorvaColor.subtleFill
    border.width: 0.5
    border.color: isActive ? ZorvaColor.strongBorder : ZorvaColor.subtleBorder
    opacity: isGranted || isActive ? 1 : 0.5

    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: parent.width - 28
        spacing: ZorvaMetrics.spacingM
        RowLayout {
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingML
            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 22
                implicitHeight: 22
                radius: 11
                color: root.isGranted ? ZorvaColor.checkmarkGreen
                     : root.isActive ? ZorvaColor.primaryButton : ZorvaColor.hoverFill
                AppIcon {
                    visible: root.isGranted
                    anchors.centerIn: parent
                    systemName: "checkmark"
                    size: ZorvaMetrics.iconS
                    color: ZorvaColor.onFill
                }
                ZorvaText {
                    visible: !root.isGranted
                    anchors.centerIn: parent
                    text: String(root.number)
                    style: ZorvaFont.caption1
                    weight: Font.DemiBold
                    color: root.isActive ? ZorvaColor.primaryButtonText : ZorvaColor.textSecondary
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: ZorvaMetrics.spacingXS
                ZorvaText {
                    objectName: "cardTitle"
                    Layout.fillWidth: true
                    text: root.title
                    style: ZorvaFont.subheadline
                    weight: Font.DemiBold
                    color: root.isGranted || root.isActive ? ZorvaColor.textPrimary : ZorvaColor.textSecondary
                    wrapMode: Text.Wrap
                }
                ZorvaText {
                    objectName: "cardDescription"
                    visible: root.expanded
                    Layout.fillWidth: true
                    text: root.description
                    style: ZorvaFont.caption2
                    color: ZorvaColor.textSecondary
                    wrapMode: Text.Wrap
                }
            }
        }
        RowLayout {
            visible: root.expanded
            Layout.fillWidth: true
            Layout.topMargin: ZorvaMetrics.spacingXXS
            Item { Layout.fillWidth: true }
            PermissionButton {
                id: actionButton
                objectName: "cardButton"
                text: root.buttonTitle
                enabled: !root.isDisabled
                onClicked: root.triggered()
            }
        }
    }
}
