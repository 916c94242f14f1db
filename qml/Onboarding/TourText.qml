import QtQuick
import Zorva.Ui

// A text of the tours at the drawing's own size and weight, plain text, on
// one line cut at its end unless `lines` allows more.
Text {
    property real size: 12
    property int weight: Font.Normal
    property bool mono: false
    property int lines: 1
    font.family: mono ? ZorvaFont.monoFamily : ZorvaFont.family
    font.pixelSize: Math.round(size)
    font.weight: weight
    textFormat: Text.PlainText
    color: ZorvaColor.textPrimary
    maximumLineCount: lines
    wrapMode: lines > 1 ? Text.Wrap : Text.NoWrap
    elide: Text.ElideRight
}
