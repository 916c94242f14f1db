import QtQuick
import Zorva.Ui

// The arrow at the end of a strip that switches to the full list.
PlainButton {
    id: root
    property bool images: false
    Accessible.name: images ? "Все изображения" : "Все источники"
    implicitWidth: images ? 36 : 40
    implicitHeight: images ? 100 : 80
    background: Rectangle {
        radius: root.images ? 10 : 12
        color: ZorvaColor.withOpacity(ZorvaColor.surface, root.hovered ? 0.8 : 0.5)
    }
    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            systemName: "arrow.right"
            pixelSize: root.images ? 11 : 12
            color: ZorvaColor.textSecondary
        }
    }
    FocusRing { cornerRadius: root.images ? 10 : 12 }
}
