import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui

// A small alert: a title, an optional message, an optional text field and
// "Отмена" beside one action. Return runs the action, Escape cancels; any
// way of closing it reports dismissed().
ZorvaSheet {
    id: alert
    property string message
    property bool hasField: false
    property string fieldPlaceholder: "Название"
    property alias fieldText: field.text
    property string actionText: "Сохранить"
    property bool destructive: false
    signal accepted()
    signal dismissed()

    preferredWidth: 300
    padding: 18
    fill: ZorvaColor.sheetBackground
    onOpened: hasField ? field.forceActiveFocus() : actionButton.forceActiveFocus()
    onClosed: dismissed()

    function runAction() {
        alert.accepted()
        alert.close()
    }

    contentItem: ColumnLayout {
        spacing: ZorvaMetrics.spacingL
        ZorvaText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: alert.title
            style: ZorvaFont.standard
            weight: Font.Bold
            color: ZorvaColor.textPrimary
        }
        ZorvaText {
            Layout.fillWidth: true
            visible: alert.message.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: alert.message
            style: ZorvaFont.caption1
            color: ZorvaColor.textSecondary
        }
        TextField {
            id: field
            objectName: "alertField"
            Layout.fillWidth: true
            visible: alert.hasField
            placeholderText: alert.fieldPlaceholder
            placeholderTextColor: ZorvaColor.textTertiary
            font: ZorvaFont.subheadline
            color: ZorvaColor.textPrimary
            padding: 6
            background: Rectangle {
                radius: ZorvaMetrics.radiusS
                color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.10)
                border.width: field.activeFocus ? 1 : 0.5
                border.color: field.activeFocus ? ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.8)
                                                : ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.2)
            }
            onAccepted: alert.runAction()
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingM
            SheetButton {
                objectName: "alertCancelButton"
                Layout.fillWidth: true
                text: "Отмена"
                onClicked: alert.close()
            }
            PlainButton {
                id: actionButton
                objectName: "alertActionButton"
                Layout.fillWidth: true
                focusPolicy: Qt.StrongFocus
                topPadding: 6
                bottomPadding: 6
                contentItem: ZorvaText {
                    horizontalAlignment: Text.AlignHCenter
                    text: alert.actionText
                    style: ZorvaFont.subheadline
                    weight: Font.Medium
                    color: alert.destructive ? ZorvaColor.error : ZorvaColor.onFill
                }
                background: Rectangle {
                    radius: ZorvaMetrics.radiusS
                    color: alert.destructive ? ZorvaColor.withOpacity(ZorvaColor.error, 0.12) : ZorvaColor.systemBlue
                }
                FocusRing { cornerRadius: ZorvaMetrics.radiusS }
                onClicked: alert.runAction()
            }
        }
    }
}
