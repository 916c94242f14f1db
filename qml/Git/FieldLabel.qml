import QtQuick
import Zorva.Ui

// The caption above a field of the clone forms.
Text {
    textFormat: Text.PlainText
    font.family: ZorvaFont.family
    font.pixelSize: 12
    font.weight: Font.Medium
    color: ZorvaColor.textSecondary
}
