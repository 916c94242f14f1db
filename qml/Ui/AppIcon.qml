import QtQuick
import Zorva.Ui

// The icon for a platform symbol name: a member of the icon set in a
// size × size frame, any other symbol at 0.75 × size (the symbol's text size).
Item {
    id: root
    property string systemName
    property real size: 20
    property color color: ZorvaColor.textPrimary

    readonly property bool isMember: DesignTables.isMemberSymbol(systemName)
    readonly property real drawnSize: isMember ? size : size * 0.75
    readonly property bool hasDrawing: icon.hasDrawing

    implicitWidth: drawnSize
    implicitHeight: drawnSize

    SymbolIcon {
        id: icon
        anchors.centerIn: parent
        systemName: root.systemName
        pixelSize: root.drawnSize
        color: root.color
    }
}
