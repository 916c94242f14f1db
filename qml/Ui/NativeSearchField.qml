import QtQuick
import Zorva.Ui

// The sidebar's search field: a rounded field (radius 8, at least 32 high)
// with a magnifier and a clear button. Every keystroke updates `text` at once;
// focusing emits focused(), the clear button empties the text and emits cleared().
Item {
    id: root
    property alias text: field.text
    property string placeholder
    property real fieldHeight: 32
    property real cornerRadius: ZorvaMetrics.radiusM
    readonly property bool isFocused: field.activeFocus
    signal focused()
    signal cleared()
    signal textEdited(string text)

    implicitWidth: 220
    implicitHeight: Math.max(fieldHeight, 28)

    function forceActiveFocus() { field.forceActiveFocus() }

    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: ZorvaColor.withOpacity(ZorvaColor.surface, 0.8)
        border.width: 1
        border.color: root.isFocused ? ZorvaColor.strongBorder : ZorvaColor.subtleBorder
    }

    TapHandler { onTapped: field.forceActiveFocus() }

    SymbolIcon {
        id: magnifier
        anchors.left: parent.left
        anchors.leftMargin: ZorvaMetrics.spacingM
        anchors.verticalCenter: parent.verticalCenter
        systemName: "magnifyingglass"
        pixelSize: ZorvaMetrics.iconM
        color: ZorvaColor.textTertiary
    }

    TextInput {
        id: field
        anchors.left: magnifier.right
        anchors.leftMargin: ZorvaMetrics.spacingS
        anchors.right: clearButton.left
        anchors.rightMargin: ZorvaMetrics.spacingXS
        anchors.verticalCenter: parent.verticalCenter
        clip: true
        font: ZorvaFont.standard
        color: ZorvaColor.textPrimary
        selectionColor: ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.35)
        onActiveFocusChanged: if (activeFocus) root.focused()
        onTextEdited: root.textEdited(text)

        Text {
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            visible: field.text.length === 0
            text: root.placeholder
            textFormat: Text.PlainText
            font: field.font
            color: ZorvaColor.textPlaceholder
            elide: Text.ElideRight
        }
    }

    PlainButton {
        id: clearButton
        objectName: "clearButton"
        anchors.right: parent.right
        anchors.rightMargin: ZorvaMetrics.spacingS
        anchors.verticalCenter: parent.verticalCenter
        visible: field.text.length > 0
        width: visible ? 16 : 0
        height: 16
        contentItem: SymbolIcon {
            systemName: "xmark.circle.fill"
            pixelSize: ZorvaMetrics.iconM
            color: ZorvaColor.textTertiary
        }
        onClicked: {
            field.text = ""
            root.cleared()
        }
    }
}
