import QtQuick
import QtQuick.Templates as T

// A button without bezel or background: its contentItem is drawn as given.
T.AbstractButton {
    id: control
    hoverEnabled: true
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
}
