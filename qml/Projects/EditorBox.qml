import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui

// A multi-line plain text editor on a faint rounded fill with an outline and
// a placeholder over its top-leading corner while it is empty. Shows the
// given text and reports edits (edited); Tab moves focus on.
Rectangle {
    id: box
    property string text
    property string placeholder
    property alias editor: area
    signal edited(string text)

    radius: ZorvaMetrics.radiusS
    color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.10)
    border.width: area.activeFocus ? 1 : 0.5
    border.color: area.activeFocus ? ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.8)
                                   : ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.20)

    ScrollView {
        anchors.fill: parent
        TextArea {
            id: area
            text: box.text
            padding: ZorvaMetrics.spacingM
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font: ZorvaFont.subheadline
            color: ZorvaColor.textPrimary
            selectionColor: ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.35)
            background: null
            KeyNavigation.priority: KeyNavigation.BeforeItem
            Keys.onTabPressed: (event) => { area.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason); event.accepted = true }
            Keys.onBacktabPressed: (event) => { area.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason); event.accepted = true }
            onTextChanged: if (text !== box.text) box.edited(text)
        }
    }
    ZorvaText {
        x: 12
        y: 10
        visible: box.text.length === 0
        text: box.placeholder
        style: ZorvaFont.subheadline
        color: ZorvaColor.textTertiary
    }
}
