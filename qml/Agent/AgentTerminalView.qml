import QtQuick
import Zorva.Ui
import Zorva.Agent

// The agent panel's terminal: the user's shell in the folder given when the
// view is first shown (a later folder changes nothing; the shell runs on,
// also while the view is hidden), on the terminal's own dark background in
// both appearances, inset 6 at the sides and 4 at the top. The shell ends
// when the view goes.
Rectangle {
    id: root
    // The folder the shell starts in; empty: the home folder.
    property string workingDirectory: ""
    readonly property alias terminal: terminal

    color: ZorvaColor.terminalBackground
    implicitWidth: 360
    implicitHeight: 240

    TerminalItem {
        id: terminal
        objectName: "agentTerminal"
        anchors.fill: parent
        anchors.leftMargin: ZorvaMetrics.spacingS
        anchors.rightMargin: ZorvaMetrics.spacingS
        anchors.topMargin: ZorvaMetrics.spacingXS
        workingDirectory: root.workingDirectory
        font: ZorvaFont.codeSmall
        focus: true
        Accessible.role: Accessible.Terminal
        Accessible.name: "Терминал"

        FocusRing {
            control: terminal
            cornerRadius: ZorvaMetrics.radiusXXS
        }
    }
}
