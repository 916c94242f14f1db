import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui

// The app's one alert: a title, an optional message, an optional text field,
// and one action with "Отмена" before it (or the action alone, for a notice).
// The focus on opening: the field when there is one (Return in it runs the
// action); "Отмена" when the action destroys, so Return alone never destroys
// anything; else the action. Escape cancels; any way of closing it reports
// dismissed(). An alert is destructive unless it says otherwise, so a new
// confirmation starts on the safe side.
ZorvaSheet {
    id: alert
    property string message
    property bool hasField: false
    property string fieldPlaceholder: "Название"
    property alias fieldText: field.text
    property string actionText: "OK"
    property bool destructive: true
    property bool showsCancel: true
    // A long message (git's own output) stops after this many lines; text
    // laid out in lines of its own reads better from the left.
    property int messageLines: 12
    property int messageAlignment: Text.AlignHCenter
    // The names a caller finds the parts by, where it knows them by its own.
    property string messageName: "alertMessage"
    property string actionName: "alertActionButton"
    property string cancelName: "alertCancelButton"
    signal accepted()
    signal dismissed()

    preferredWidth: 340
    padding: ZorvaMetrics.spacingXXL
    fill: ZorvaColor.sheetBackground
    onOpened: {
        const first = hasField ? field : destructive && showsCancel ? cancelButton : actionButton
        first.forceActiveFocus(Qt.TabFocusReason)
    }
    onClosed: dismissed()

    function runAction() {
        alert.accepted()
        alert.close()
    }

    component AlertButton: PlainButton {
        id: button
        property bool filled: false
        property color foreground: ZorvaColor.textSecondary
        property color backgroundColor: "transparent"
        Layout.fillWidth: true
        focusPolicy: Qt.StrongFocus
        topPadding: ZorvaMetrics.spacingS
        bottomPadding: ZorvaMetrics.spacingS
        Accessible.name: text
        contentItem: ZorvaText {
            horizontalAlignment: Text.AlignHCenter
            text: button.text
            style: ZorvaFont.subheadline
            weight: button.filled ? Font.Medium : Font.Normal
            color: button.foreground
        }
        background: Rectangle {
            radius: ZorvaMetrics.radiusS
            color: button.backgroundColor
        }
        HoverBackground {
            visible: !button.filled
            cornerRadius: ZorvaMetrics.radiusS
            hoverColor: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.15)
            pressedColor: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.20)
        }
        FocusRing { cornerRadius: ZorvaMetrics.radiusS }
    }

    // Its own layout, not the sheet's frame: the title and the message
    // centred in one block with no header bar, and the choices side by side
    // across the whole width rather than at the trailing end.
    contentItem: ColumnLayout {
        spacing: ZorvaMetrics.spacingL
        ZorvaText {
            objectName: "alertTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: alert.title
            style: ZorvaFont.standard
            weight: Font.Bold
            color: ZorvaColor.textPrimary
        }
        ZorvaText {
            objectName: alert.messageName
            Layout.fillWidth: true
            visible: alert.message !== ""
            horizontalAlignment: alert.messageAlignment
            wrapMode: Text.Wrap
            maximumLineCount: alert.messageLines
            elide: Text.ElideRight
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
            padding: ZorvaMetrics.spacingS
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
            AlertButton {
                id: cancelButton
                objectName: alert.cancelName
                visible: alert.showsCancel
                text: "Отмена"
                onClicked: alert.close()
            }
            AlertButton {
                id: actionButton
                objectName: alert.actionName
                filled: true
                text: alert.actionText
                foreground: alert.destructive ? ZorvaColor.error : ZorvaColor.onFill
                backgroundColor: alert.destructive ? ZorvaColor.withOpacity(ZorvaColor.error, 0.12) : ZorvaColor.systemBlue
                onClicked: alert.runAction()
            }
        }
    }
}
