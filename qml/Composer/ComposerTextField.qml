import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui
import Zorva.Composer

// The composer's text: 1 to 12 lines high, then it scrolls. Return submits,
// Shift+Return breaks the line, Ctrl+Return is the send button's key;
// Tab moves on to the buttons.
Item {
    id: root
    property ComposerController composer: null
    property QtObject controller: null
    readonly property alias textArea: area
    readonly property int maxLines: 12
    readonly property real lineHeight: metrics.lineSpacing
    readonly property int lineCount: area.lineCount

    implicitHeight: Math.min(Math.max(area.implicitHeight, lineHeight + area.topPadding + area.bottomPadding),
                             lineHeight * maxLines + area.topPadding + area.bottomPadding)

    function takeFocus() { area.forceActiveFocus() }

    FontMetrics { id: metrics; font: area.font }

    ScrollView {
        id: scroller
        anchors.fill: parent
        clip: true
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        TextArea {
            id: area
            objectName: "composerTextArea"
            padding: 0
            wrapMode: TextEdit.Wrap
            font: ZorvaFont.body
            color: ZorvaColor.textPrimary
            selectionColor: ZorvaColor.withOpacity(ZorvaColor.accentBlue, 0.35)
            selectedTextColor: ZorvaColor.textPrimary
            placeholderText: root.composer ? root.composer.placeholder : ""
            placeholderTextColor: ZorvaColor.textTertiary
            background: null
            text: root.composer ? root.composer.text : ""
            onTextChanged: {
                if (!root.composer) return
                if (root.composer.text !== text) root.composer.text = text
                // A text put in from outside (an edit's prompt, a draft back)
                // is continued where it ends, not typed in front of.
                else cursorPosition = length
            }
            Accessible.name: placeholderText

            onActiveFocusChanged: if (root.controller) root.controller.isInputFocused = activeFocus

            // Tab leaves the field (a request has no use for tab characters).
            activeFocusOnTab: true
            Keys.onTabPressed: (event) => { event.accepted = true; area.moveFocus(true) }
            Keys.onBacktabPressed: (event) => { event.accepted = true; area.moveFocus(false) }
            function moveFocus(forward) {
                const next = area.nextItemInFocusChain(forward)
                if (next) next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
            }

            Keys.onPressed: (event) => {
                if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter) return
                event.accepted = true
                if (event.modifiers & Qt.ControlModifier) {
                    root.composer.submitByShortcut()
                } else if (event.modifiers & Qt.ShiftModifier) {
                    area.remove(area.selectionStart, area.selectionEnd)
                    area.insert(area.cursorPosition, "\n")
                } else {
                    root.composer.submit()
                }
            }
        }
    }
}
