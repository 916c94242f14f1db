import QtQuick
import Zorva.Ui
import Zorva.ComposerControls

// A composer menu button: the current choice's name and a chevron; a click,
// Return or Space, or the key combination (`shortcutKey` with
// `shortcutModifiers`, also while the text field has focus and on any keyboard
// layout) opens the menu above it, left-aligned, 2 px over its top edge.
// Choosing an entry emits itemSelected(id) once; the host sets the new label
// and selection. While any menu of the application is open the button
// publishes no tooltip, and closing a menu clears its hover state.
PlainButton {
    id: control
    property string label
    property string tooltip
    property string shortcutKey: ""
    property string shortcutDisplay: ""
    // Names of the modifiers held with the key: "command" (Ctrl), "shift", "option" (Alt), "control".
    property var shortcutModifiers: []
    property var items: []
    property string selected
    property TooltipHub tooltipHub: null
    signal itemSelected(string id)

    property bool isHovered: false
    property bool isMenuOpen: false
    readonly property alias menu: popup
    // Where the keyboard was before the menu opened (the text field, or this
    // button reached by Tab); it goes back there when the menu closes.
    property Item focusBeforeMenu: null
    property bool focusBeforeWasVisual: false

    onHoveredChanged: isHovered = hovered
    onClicked: showMenu()

    function showMenu() {
        if (!control.visible || !control.Window.window) return
        control.focusBeforeMenu = control.Window.activeFocusItem
        control.focusBeforeWasVisual = control.visualFocus
        popup.items = control.items
        popup.selected = control.selected
        control.isMenuOpen = true
        popup.open()
    }

    // The full name's width; a layout may give less, and the name is cut short.
    implicitWidth: label.implicitWidth + face.spacing + chevron.implicitWidth + 16
    implicitHeight: face.implicitHeight + 12
    Accessible.name: tooltip + ": " + label
    Accessible.role: Accessible.ButtonMenu

    contentItem: Item {
        Row {
            id: face
            anchors.centerIn: parent
            spacing: ZorvaMetrics.spacingS
            ZorvaText {
                id: label
                objectName: "menuButtonLabel"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, Math.min(implicitWidth, control.width - 16 - face.spacing - chevron.implicitWidth))
                elide: Text.ElideRight
                text: control.label
                style: ZorvaFont.subheadline
                color: ZorvaColor.textSecondary
            }
            AppIcon {
                id: chevron
                anchors.verticalCenter: parent.verticalCenter
                systemName: "chevron.down"
                size: ZorvaMetrics.iconXS
                color: ZorvaColor.textTertiary
            }
        }
    }
    background: Rectangle {
        radius: ZorvaMetrics.radiusS
        color: control.isHovered ? ZorvaColor.hoverFill : "transparent"
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusS }

    InputBarMenu {
        id: popup
        objectName: "inputBarMenu"
        // Above the button, whatever the number of entries: left edges aligned, 2 px gap.
        x: 0
        y: -height - 2
        onChosen: (id) => control.itemSelected(id)
        onClosed: {
            control.isMenuOpen = MenuTracking.anyOpen
            const back = control.focusBeforeMenu
            control.focusBeforeMenu = null
            if (back && back.visible && back.enabled)
                back.forceActiveFocus(control.focusBeforeWasVisual && back === control ? Qt.TabFocusReason
                                                                                          : Qt.OtherFocusReason)
        }
    }

    Connections {
        target: MenuTracking
        function onMenuBegan() { control.isMenuOpen = true }
        function onMenuEnded() {
            control.isMenuOpen = MenuTracking.anyOpen
            control.isHovered = false
        }
    }

    KeyboardShortcut {
        enabled: control.shortcutKey !== "" && control.enabled
        key: control.shortcutKey
        modifiers: control.shortcutModifiers
        onActivated: control.showMenu()
    }

    TooltipProbe {
        hub: control.tooltipHub
        control: control
        active: control.isHovered && !control.isMenuOpen
        text: control.tooltip
        shortcut: control.shortcutDisplay
    }
}
