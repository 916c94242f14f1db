import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui
import Zorva.Main
import Zorva.Artifacts

// The artifact detail as the window's sheet: over the dimmed window, large,
// closed by its close button, Escape or a click beside it. The detail brings
// its own toolbar with the close button, so it is the sheet's whole content;
// its menu, export and save dialog open over it.
ZorvaSheet {
    id: sheet
    objectName: "artifactSheetView"
    required property MainWindowController controller

    preferredWidth: 900
    // As tall as the window leaves room for.
    preferredHeight: roomHeight
    windowMargin: ZorvaMetrics.spacingXXL
    // The detail paints its own square of the sheet's colour: inset this
    // much, the sheet's rounded corners show around it.
    padding: ZorvaMetrics.spacingXS
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // The detail scrolls its own body.
    scroller: null

    Component.onCompleted: open()
    onClosed: sheet.controller.sheets.selectedArtifactId = ""

    contentItem: ArtifactDetailView {
        objectName: "artifactDetail"
        artifactId: sheet.controller.sheets.selectedArtifactId
        initialArtifact: sheet.controller.sheets.selectedArtifact
        viewModel: sheet.controller.chat
        focus: true
        onDismissed: sheet.close()
    }
}
