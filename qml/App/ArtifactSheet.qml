import QtQuick
import QtQuick.Templates as T
import Zorva.Ui
import Zorva.Main
import Zorva.Artifacts

// The artifact detail as the window's sheet: over a dimmed window, large,
// closed by its close button, Escape or a click beside it.
Item {
    id: sheet
    required property MainWindowController controller
    parent: T.Overlay.overlay
    anchors.fill: parent
    z: 1000

    function close() { sheet.controller.sheets.selectedArtifactId = "" }

    Rectangle {
        anchors.fill: parent
        color: ZorvaColor.scrim(0.4)
        MouseArea { anchors.fill: parent; onClicked: sheet.close() }
    }
    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 900)
        height: parent.height - 48
        radius: ZorvaMetrics.radiusL
        color: ZorvaColor.background
        border.color: ZorvaColor.border
        clip: true
        ArtifactDetailView {
            anchors.fill: parent
            anchors.margins: 1
            artifactId: sheet.controller.sheets.selectedArtifactId
            initialArtifact: sheet.controller.sheets.selectedArtifact
            viewModel: sheet.controller.chat
            focus: true
            onDismissed: sheet.close()
            Component.onCompleted: forceActiveFocus()
        }
    }
}
