import QtQuick
import QtWebEngine
import Zorva.Ui
import Zorva.WebContent

// One formula typeset by KaTeX in a small web page that reports its height.
// It starts 40 high and takes the page's height (plus 8) once reported. The
// formula takes the theme's text colour: white in the dark theme, the primary
// text colour in the light one (white would vanish on the light background).
Item {
    id: root
    property string formula
    property bool isBlock: true
    readonly property real reportedHeight: pageState.height
    // 0 until an inline formula's page reports its width.
    readonly property real reportedWidth: pageState.contentWidth
    // An inline formula's typeset width once its page told it; until then a
    // guess from the source's length, so a line of text need not jump far.
    readonly property real contentWidth: pageState.contentWidth > 0
        ? pageState.contentWidth : Math.min(400, 9 * root.formula.length + 8)

    implicitHeight: pageState.height
    implicitWidth: contentWidth

    FormulaPageState {
        id: pageState
        formula: root.formula
        isBlock: root.isBlock
        textColor: ZorvaColor.dark ? "#ffffff" : ZorvaColor.textPrimary.toString()
    }

    // The web view is made by WebContent.createPage, outside this item's
    // context, so it stays valid for the engine until the item is gone.
    property Item page: null
    Component.onCompleted: page = WebContent.createPage(root, pageState)
}
