import QtQuick
import Zorva.Ui

// A member of the icon set by raw value ("ArrowUp"), fitted into size × size.
Item {
    id: root
    property string name
    property real size: 24
    property color color: ZorvaColor.textPrimary
    readonly property bool hasDrawing: image.source != ""

    implicitWidth: size
    implicitHeight: size

    Image {
        id: image
        anchors.centerIn: parent
        width: root.size
        height: root.size
        // Qt.size() makes a QSizeF, which the engine turns into the QSize this
        // takes; Qt 6.4's qmllint does not know that conversion.
        sourceSize: Qt.size(Math.ceil(root.size * 2), Math.ceil(root.size * 2)) // qmllint disable type
        source: DesignTables.iconSourceForName(root.name, root.color)
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
}
