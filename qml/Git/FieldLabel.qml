import QtQuick
import Zorva.Ui

// The caption above a field of the clone forms.
ZorvaText {
    style: ZorvaFont.caption1
    weight: Font.Medium
    color: ZorvaColor.textSecondary
}
