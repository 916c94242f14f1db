import QtQuick
import Zorva.Ui

// "Политика конфиденциальности ↗": underlined and dimmed while hovered.
// Reached by Tab; Space opens it (Return belongs to the sheet's default button).
Item {
    id: root
    signal activated()
    readonly property bool isHovered: hover.hovered

    activeFocusOnTab: true
    Keys.onSpacePressed: (event) => {
        if (!event.isAutoRepeat) root.activated()
    }
    Accessible.role: Accessible.Link
    Accessible.name: "Политика конфиденциальности"

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    opacity: isHovered ? 0.8 : 1.0
    Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

    Row {
        id: row
        spacing: 3
        ZorvaText {
            anchors.verticalCenter: parent.verticalCenter
            text: "Политика конфиденциальности"
            style: ZorvaFont.caption2
            weight: Font.Medium
            underline: root.isHovered
            color: ZorvaColor.accentAdaptive
        }
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            systemName: "arrow.up.right"
            pixelSize: 9
            color: ZorvaColor.accentAdaptive
        }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: root.activated()
    }
    FocusRing { cornerRadius: 3; shown: root.activeFocus }
}
