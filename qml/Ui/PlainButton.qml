import QtQuick
import QtQuick.Templates as T

// A button without bezel or background: its contentItem is drawn as given.
// It takes the focus by Tab, not by a click; Space, Return and Enter press
// it while it has the focus (Return not where it belongs to a default button:
// pressesOnReturn false). Put a FocusRing inside to show keyboard focus.
T.AbstractButton {
    id: control
    property bool pressesOnReturn: true
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    Keys.enabled: pressesOnReturn
    Keys.onReturnPressed: (event) => control.pressByKey(event)
    Keys.onEnterPressed: (event) => control.pressByKey(event)

    function pressByKey(event) {
        if (!control.enabled || event.isAutoRepeat) return
        event.accepted = true
        control.clicked()
    }
}
