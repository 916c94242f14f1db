import QtQuick
import Zorva.Ui

// The Grok mark filled in `color`, drawn in a square as large as fits, centred.
Item {
    id: root
    property color color: ZorvaColor.textPrimary
    implicitWidth: 24
    implicitHeight: 24

    Image {
        anchors.centerIn: parent
        width: Math.min(root.width, root.height)
        height: width
        // Qt.size() makes a QSizeF, which the engine turns into the QSize this
        // takes; Qt 6.4's qmllint does not know that conversion.
        sourceSize: Qt.size(Math.max(1, Math.ceil(width * 2)), Math.max(1, Math.ceil(height * 2))) // qmllint disable type
        source: DesignTables.iconSourceForDrawing("model-grok", root.color)
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
}
