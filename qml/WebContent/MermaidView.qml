import QtQuick
import Zorva.Ui
import Zorva.WebContent

// One Mermaid diagram drawn on the window's shared typesetting page and shown
// as its picture on a rounded grey box. It starts 1 high and only grows with
// the heights typeset; a source Mermaid rejects shows as monospaced text. The
// appearance, and a width that has settled, typeset it again.
Item {
    id: root
    property string code
    property real grownHeight: 1
    readonly property real reportedHeight: grownHeight

    implicitHeight: Math.max(grownHeight, 1)

    Rectangle {
        id: box
        anchors.fill: parent
        radius: ZorvaMetrics.radiusL
        color: ZorvaColor.panelMaterial
        clip: true

        TypesetImage {
            id: picture
            objectName: "diagramPicture"
            anchors.fill: parent
            kind: "diagram"
            source: root.code
            dark: ZorvaColor.dark
            // A smaller drawing (a new source, another width) leaves the box as tall as it was.
            onBoxHeightChanged: if (boxHeight > root.grownHeight) root.grownHeight = boxHeight
        }
    }
}
