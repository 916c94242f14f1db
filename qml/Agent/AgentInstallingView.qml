import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Agent

// An install or update runs: the download's measured figures and bar, then
// the install phase's text over a bar without an end.
Item {
    id: root
    property AgentScreen screen: null
    readonly property bool installPhase: screen ? screen.installPhase : false

    ColumnLayout {
        anchors.centerIn: parent
        spacing: ZorvaMetrics.spacingXXL

        Image {
            Layout.alignment: Qt.AlignHCenter
            // Black is no tint: the logo in its own colours.
            source: DesignTables.iconSourceForDrawing("zorvaLogo", "black")
            sourceSize.width: 48
            sourceSize.height: 48
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            fillMode: Image.PreserveAspectFit
        }
        ZorvaText {
            objectName: "agentInstallText"
            Layout.alignment: Qt.AlignHCenter
            text: !root.screen ? "" : root.installPhase ? root.screen.installText : root.screen.downloadText
            style: ZorvaFont.standard
            weight: Font.Medium
            color: ZorvaColor.textPrimary
        }
        ProgressBar {
            objectName: "agentInstallBar"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 280
            indeterminate: root.installPhase
            from: 0
            to: 1
            value: root.screen ? root.screen.downloadFraction : 0
            palette.highlight: ZorvaColor.accentAdaptive
        }
        ZorvaText {
            objectName: "agentInstallPercent"
            Layout.alignment: Qt.AlignHCenter
            visible: !root.installPhase
            text: root.screen ? root.screen.percentText : ""
            style: ZorvaFont.codeSmall
            color: ZorvaColor.textTertiary
        }
    }
}
