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

    implicitHeight: pageState.height

    FormulaPageState {
        id: pageState
        formula: root.formula
        isBlock: root.isBlock
        textColor: ZorvaColor.dark ? "#ffffff" : ZorvaColor.textPrimary.toString()
    }

    WebContentPage {
        anchors.fill: parent
        pageState: pageState
    }
}
