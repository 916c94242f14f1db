import QtQuick
import QtQuick.Controls.Basic as B
import Zorva.Ui

// A search field on a card fill: a magnifying glass, then the text. It shows
// the value it is given and reports edits (`edited`); Return reports
// `submitted`.
Rectangle {
    id: root
    property string text
    property string placeholder
    property real horizontalPadding: ZorvaMetrics.spacingML
    property real verticalPadding: 7
    property bool busy: false
    property alias field: input
    signal edited(string text)
    signal submitted()

    implicitHeight: input.implicitHeight + 2 * verticalPadding
    radius: ZorvaMetrics.radiusM
    color: ZorvaColor.cardFill
    border.color: input.activeFocus ? ZorvaColor.systemBlue : ZorvaColor.subtleBorder
    border.width: input.activeFocus ? 1 : 0.5

    Row {
        anchors.fill: parent
        anchors.leftMargin: root.horizontalPadding
        anchors.rightMargin: root.horizontalPadding
        spacing: ZorvaMetrics.spacingS
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            systemName: "magnifyingglass"
            pixelSize: ZorvaMetrics.iconS
            color: ZorvaColor.textTertiary
        }
        B.TextField {
            id: input
            objectName: root.objectName + "Input"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 18 - (spinner.visible ? spinner.width + 6 : 0)
            text: root.text
            placeholderText: root.placeholder
            placeholderTextColor: ZorvaColor.textTertiary
            color: ZorvaColor.textPrimary
            font.family: ZorvaFont.family
            font.pixelSize: ZorvaFont.subheadline.pixelSize
            background: null
            padding: 0
            selectByMouse: true
            onTextEdited: root.edited(text)
            onAccepted: root.submitted()
        }
        B.BusyIndicator {
            id: spinner
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            visible: root.busy
            running: visible
        }
    }
}
