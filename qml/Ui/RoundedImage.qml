import QtQuick
import Zorva.Ui

// An image of the app's resources in a frame, clipped to a rounded rectangle,
// with an optional drop shadow that spills past the frame without taking
// layout space.
Item {
    id: root
    property url source
    property real cornerRadius: 0
    property color shadowColor: "transparent"
    property real shadowRadius: 0
    property point shadowOffset: Qt.point(0, 0)
    readonly property bool ready: painter.ready

    RoundedImagePainter {
        id: painter
        x: -shadowMargin
        y: -shadowMargin
        width: root.width + 2 * shadowMargin
        height: root.height + 2 * shadowMargin
        frameSize: Qt.size(root.width, root.height)
        source: root.source
        cornerRadius: root.cornerRadius
        shadowColor: root.shadowColor
        shadowRadius: root.shadowRadius
        shadowOffset: root.shadowOffset
    }
}
