import QtQuick
import Zorva.Ui

// A row of `length` boxes over one hidden field. Typing and pasting go into
// `code`, which never holds more than `length` user-perceived characters; the
// box where the next character goes is marked while the field is focused.
// The view takes the focus each time it is shown. `code` is read/write:
// bind it and write it back in onCodeChanged.
Item {
    id: root
    property string code
    property int length: 4
    readonly property bool isFocused: hidden.activeFocus
    readonly property var characters: DesignTables.graphemes(code)
    readonly property int activeIndex: isFocused && characters.length < length ? characters.length : -1

    implicitWidth: boxes.implicitWidth
    implicitHeight: 68

    function truncated(text) {
        return DesignTables.truncateGraphemes(text, Math.max(0, root.length))
    }

    onCodeChanged: {
        const cut = truncated(code)
        if (cut !== code) {
            code = cut
            return
        }
        if (hidden.text !== code) hidden.text = code
    }
    onLengthChanged: code = truncated(code)

    onVisibleChanged: if (visible) hidden.forceActiveFocus()
    Component.onCompleted: {
        const cut = truncated(code)
        if (cut !== code) code = cut
        hidden.text = code
        if (visible) hidden.forceActiveFocus()
    }

    TextInput {
        id: hidden
        anchors.fill: parent
        opacity: 0
        cursorVisible: false
        onTextChanged: {
            const cut = root.truncated(text)
            if (cut !== text) {
                text = cut
                return
            }
            if (root.code !== text) root.code = text
        }
    }

    Row {
        id: boxes
        anchors.centerIn: parent
        spacing: 8
        Repeater {
            model: Math.max(0, root.length)
            delegate: Rectangle {
                required property int index
                readonly property bool isActive: index === root.activeIndex
                objectName: "pinBox" + index
                width: 58
                height: 68
                radius: 12
                color: isActive ? ZorvaColor.withOpacity(ZorvaColor.glassTintActive, 0.2)
                                : ZorvaColor.withOpacity(ZorvaColor.surface, 0.6)
                Text {
                    anchors.centerIn: parent
                    text: index < root.characters.length ? root.characters[index] : ""
                    textFormat: Text.PlainText
                    font.family: ZorvaFont.family
                    font.pixelSize: 32
                    font.weight: Font.Medium
                    color: ZorvaColor.textPrimary
                }
            }
        }
    }
}
