import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Agent

// The inline player of one audio file the agent wrote: play and pause, a
// thin bar that seeks where it is clicked, elapsed and total time, and a
// copy into Downloads. It shows no name; a save that wrote nothing says why
// under the row, until the next save.
Rectangle {
    id: root
    // Absolute path of the audio file.
    property string filePath: ""
    readonly property alias player: player

    implicitWidth: 320
    implicitHeight: row.implicitHeight + 20 + (saveError.visible ? saveError.implicitHeight + ZorvaMetrics.spacingXS : 0)
    color: ZorvaColor.surface
    radius: ZorvaMetrics.radiusL

    AgentAudioPlayer {
        id: player
        filePath: root.filePath
    }

    Component.onCompleted: player.appear()
    Component.onDestruction: player.disappear()
    onVisibleChanged: visible ? player.appear() : player.disappear()

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: ZorvaMetrics.spacingL
        anchors.rightMargin: ZorvaMetrics.spacingL
        anchors.topMargin: ZorvaMetrics.spacingML
        spacing: ZorvaMetrics.spacingL

        PlainButton {
            id: playButton
            objectName: "audioPlay"
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            enabled: player.fileExists
            Accessible.name: player.isPlaying ? "Пауза" : "Воспроизвести"
            contentItem: Rectangle {
                radius: 18
                color: ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.15)
                opacity: playButton.enabled ? 1 : 0.5
                SymbolIcon {
                    anchors.centerIn: parent
                    systemName: player.isPlaying ? "pause.fill" : "play.fill"
                    pixelSize: ZorvaMetrics.iconL
                    color: ZorvaColor.accentAdaptive
                }
            }
            onClicked: player.togglePlayback()
            FocusRing { cornerRadius: ZorvaMetrics.radiusBubble }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingXS

            Item {
                id: bar
                objectName: "audioBar"
                Layout.fillWidth: true
                implicitHeight: 4
                Rectangle {
                    anchors.fill: parent
                    radius: ZorvaMetrics.radiusXXS
                    color: ZorvaColor.border
                }
                Rectangle {
                    objectName: "audioBarFill"
                    width: bar.width * player.progress
                    height: 4
                    radius: ZorvaMetrics.radiusXXS
                    color: ZorvaColor.accentAdaptive
                }
                MouseArea {
                    anchors.fill: parent
                    anchors.topMargin: -4
                    anchors.bottomMargin: -4
                    onClicked: (mouse) => player.seek(bar.width > 0 ? mouse.x / bar.width : 0)
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Text {
                    objectName: "audioElapsed"
                    text: player.elapsedText
                    textFormat: Text.PlainText
                    font: ZorvaFont.codeFootnote
                    color: ZorvaColor.textSecondary
                }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "audioTotal"
                    text: player.totalText
                    textFormat: Text.PlainText
                    font: ZorvaFont.codeFootnote
                    color: ZorvaColor.textTertiary
                }
            }
        }

        PlainButton {
            id: saveButton
            objectName: "audioSave"
            Accessible.name: "Сохранить в Загрузки"
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: "Сохранить в Загрузки"
            contentItem: SymbolIcon {
                systemName: player.showSaved ? "checkmark" : "arrow.down.circle"
                pixelSize: ZorvaMetrics.iconM
                color: player.showSaved ? ZorvaColor.success : ZorvaColor.textSecondary
            }
            onClicked: player.saveToDownloads()
            FocusRing { cornerRadius: ZorvaMetrics.radiusXS }
        }
    }

    ZorvaText {
        id: saveError
        objectName: "audioSaveError"
        anchors.left: row.left
        anchors.right: row.right
        anchors.top: row.bottom
        anchors.topMargin: ZorvaMetrics.spacingXS
        visible: player.saveError.length > 0
        text: player.saveError
        style: ZorvaFont.caption1
        wrapMode: Text.Wrap
        color: ZorvaColor.error
    }
}
