import QtQuick
import Zorva.Ui
import Zorva.WebContent

// One formula typeset by KaTeX on the window's shared typesetting page and
// drawn as its picture. It starts 40 high and takes the typeset box's height
// (plus 8) once it is there. The formula takes the theme's text colour: white
// in the dark theme, the primary text colour in the light one (white would
// vanish on the light background). Should the page never answer, the
// formula's source shows instead, in the same colour.
Item {
    id: root
    property string formula
    property bool isBlock: true
    readonly property color formulaColor: ZorvaColor.dark ? ZorvaColor.onFill : ZorvaColor.textPrimary
    readonly property real reportedHeight: picture.typeset && picture.boxHeight > 10
        ? picture.boxHeight + 8
        : picture.failed ? fallback.implicitHeight + (root.isBlock ? 32 : 8) + 8 : 40
    // 0 until an inline formula is typeset.
    readonly property real reportedWidth: picture.typeset ? Math.ceil(picture.pictureWidth)
        : picture.failed ? Math.ceil(fallback.implicitWidth) : 0
    // An inline formula's typeset width once known; until then a guess from
    // the source's length, so a line of text need not jump far.
    readonly property real contentWidth: reportedWidth > 0
        ? reportedWidth : Math.min(400, 9 * root.formula.length + 8)

    implicitHeight: reportedHeight
    implicitWidth: contentWidth

    TypesetImage {
        id: picture
        objectName: "formulaPicture"
        anchors.fill: parent
        kind: "formula"
        source: root.formula
        isBlock: root.isBlock
        color: root.formulaColor.toString()
    }

    ZorvaText {
        id: fallback
        visible: picture.failed
        x: root.isBlock ? (root.width - width) / 2 : 0
        y: root.isBlock ? 16 : 4
        width: Math.min(implicitWidth, root.width)
        text: root.formula
        wrapMode: Text.Wrap
        color: root.formulaColor
        style: root.isBlock ? ZorvaFont.h2 : ZorvaFont.body
        weight: Font.Normal
    }
}
