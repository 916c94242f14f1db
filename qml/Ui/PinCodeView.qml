pragma ComponentBehavior: Bound
import QtQuick
import Zorva.Ui

// A row of `length` boxes over one hidden field. Typing and pasting go into
// `code`, which never holds more than `length` user-perceived characters; the
// box where the next character goes is marked while the field is focused.
// The view takes the focus each time it is shown. `code` is read/write:
// bind it and write it back in onCodeChanged. The active box shows a blinking
// caret; `colors` is the palette the boxes draw with.
Item {
    id: root
    property string code
    property int length: 4
    property ZorvaPalette colors: ZorvaColor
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
        activeFocusOnTab: true
        onTextChanged: {
            const cut = root.truncated(text)
            if (cut !== text) {
                text = cut
                return
            }
            if (root.code !== text) root.code = text
        }
    }

    // The caret blinks while a box is active, starting visible.
    Timer {
        id: caretBlink
        property bool shown: true
        interval: 530
        repeat: true
        running: root.activeIndex >= 0
        onRunningChanged: shown = true
        onTriggered: shown = !shown
    }
    onActiveIndexChanged: {
        caretBlink.shown = true
        if (caretBlink.running) caretBlink.restart()
    }

    Row {
        id: boxes
        anchors.centerIn: parent
        spacing: ZorvaMetrics.spacingM
        Repeater {
            model: Math.max(0, root.length)
            delegate: Rectangle {
                id: box
                required property int index
                readonly property bool isActive: index === root.activeIndex
                objectName: "pinBox" + index
                width: 58
                height: 68
                radius: ZorvaMetrics.radiusL
                color: isActive ? root.colors.glassFieldActive : root.colors.glassField
                ZorvaText {
                    anchors.centerIn: parent
                    text: box.index < root.characters.length ? root.characters[box.index] : ""
                    style: ZorvaFont.hero
                    weight: Font.Medium
                    color: root.colors.textPrimary
                }
                Rectangle {
                    objectName: "caret"
                    anchors.centerIn: parent
                    width: 2
                    height: 34
                    radius: 1
                    color: root.colors.textPrimary
                    visible: box.isActive && caretBlink.shown
                }
            }
        }
    }
}
