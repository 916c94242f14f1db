import QtQuick
import Zorva.Ui

// A single-line field in a rounded box, 50 high with 24 of padding on each
// side, an optional leading symbol and optional hidden entry. The box is the
// 60 % surface until focused, then inputBackground. A click anywhere on the
// box focuses the field. `text` is read/write: bind it and write the edits
// back in onTextEdited.
Item {
    id: root
    property string placeholder
    property alias text: field.text
    property string iconName
    property bool isSecure: false
    readonly property bool isFocused: field.activeFocus
    signal textEdited(string text)
    signal accepted()

    implicitWidth: 320
    implicitHeight: 50

    function forceActiveFocus() { field.forceActiveFocus() }

    Rectangle {
        id: box
        anchors.fill: parent
        radius: ZorvaMetrics.radiusL
        color: root.isFocused ? ZorvaColor.inputBackground : ZorvaColor.withOpacity(ZorvaColor.surface, 0.6)
    }

    TapHandler {
        onTapped: field.forceActiveFocus()
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: ZorvaMetrics.spacingSection
        anchors.rightMargin: ZorvaMetrics.spacingSection
        spacing: ZorvaMetrics.spacingL

        SymbolIcon {
            id: symbol
            visible: root.iconName !== ""
            anchors.verticalCenter: parent.verticalCenter
            systemName: root.iconName
            pixelSize: 18
            color: ZorvaColor.secondaryLabel
        }

        TextInput {
            id: field
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (symbol.visible ? symbol.width + parent.spacing : 0)
            height: parent.height
            verticalAlignment: TextInput.AlignVCenter
            clip: true
            font: ZorvaFont.body
            color: ZorvaColor.textPrimary
            selectionColor: ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.35)
            selectedTextColor: ZorvaColor.textPrimary
            echoMode: root.isSecure ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            onTextEdited: root.textEdited(text)
            onAccepted: root.accepted()

            ZorvaText {
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                visible: field.text.length === 0
                text: root.placeholder
                style: ZorvaFont.body
                color: ZorvaColor.textPlaceholder
                elide: Text.ElideRight
            }
        }
    }
}
