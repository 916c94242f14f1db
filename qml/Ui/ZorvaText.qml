import QtQuick
import Zorva.Ui

// The app's text: a named style of the font table (ZorvaFont), at another
// weight when `weight` says so (underlined when `underline` does), and plain text unless a screen that builds
// its own markup says otherwise: what the service or a file brings is never
// read as markup.
Text {
    property font style: ZorvaFont.standard
    property int weight: style.weight
    property bool underline: false
    font: Qt.font({ family: style.family, pixelSize: style.pixelSize, weight: weight, italic: style.italic,
                    underline: underline })
    textFormat: Text.PlainText
    color: ZorvaColor.textPrimary
}
