import QtQuick
import Zorva.Ui

// A symbol name drawn at exactly `pixelSize`, whichever drawing stands for it.
Item {
    id: root
    property string systemName
    property real pixelSize: 16
    property color color: ZorvaColor.textPrimary
    readonly property bool hasDrawing: image.source != ""

    implicitWidth: pixelSize
    implicitHeight: pixelSize

    Image {
        id: image
        anchors.centerIn: parent
        width: root.pixelSize
        height: root.pixelSize
        // Qt.size() makes a QSizeF, which the engine turns into the QSize this
        // takes; Qt 6.4's qmllint does not know that conversion.
        sourceSize: Qt.size(Math.ceil(root.pixelSize * 2), Math.ceil(root.pixelSize * 2)) // qmllint disable type
        source: DesignTables.iconSourceForSymbol(root.systemName, root.color)
        fillMode: Image.PreserveAspectFit
        smooth: true
        cache: true
    }
}
