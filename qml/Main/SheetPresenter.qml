import QtQuick

// Presents a popup sheet of another area while `shown`: made and opened when
// the flag turns on, reported through `dismissed` when it closes (Escape,
// its buttons, or the sheet itself), and thrown away with the flag.
Loader {
    id: presenter
    property Component sheet: null
    property bool shown: false
    signal dismissed()

    active: shown && sheet !== null
    sourceComponent: sheet
    // The sheet is a popup of a module above this one: opened at run time.
    onLoaded: item.open() // qmllint disable type
    Connections {
        target: presenter.item
        ignoreUnknownSignals: true
        function onClosed() { presenter.dismissed() }
    }
}
