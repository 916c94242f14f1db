import QtQuick
import Zorva.Ui
import Zorva.ComposerControls

// A model's icon in a 24 px frame, as the model selector decides it
// (ModelSelectorController's iconDrawing / iconSymbol / iconTinted): a bundled
// provider mark, tinted with the text colour or in its own colours, or the
// platform symbol. A symbol the icon set lacks leaves the frame empty.
Item {
    id: root
    property string drawing
    property string symbol
    property bool tinted: true
    property color color: ZorvaColor.textPrimary
    implicitWidth: 24
    implicitHeight: 24

    GrokIconView {
        anchors.fill: parent
        visible: root.drawing === "model-grok"
        color: root.color
    }
    Image {
        anchors.fill: parent
        visible: root.drawing !== "" && root.drawing !== "model-grok"
        sourceSize.width: 48
        sourceSize.height: 48
        // An untinted logo keeps its drawing's own black.
        source: root.drawing !== "" && root.drawing !== "model-grok"
                ? DesignTables.iconSourceForDrawing(root.drawing, root.tinted ? root.color : "black") : ""
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
    AppIcon {
        anchors.centerIn: parent
        visible: root.drawing === ""
        systemName: root.drawing === "" ? root.symbol : ""
        size: ZorvaMetrics.iconXXL
        color: root.color
    }
}
