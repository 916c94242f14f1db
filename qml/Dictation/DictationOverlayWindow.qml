import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Zorva.Ui
import Zorva.Dictation

// The floating dictation overlay: a frameless tool window above the others at
// the bottom centre of the screen. It never takes the keyboard focus, so the
// recognised text is pasted where the user was typing.
Window {
    id: root
    required property DictationOverlayViewModel viewModel

    readonly property int kind: viewModel.displayKind
    readonly property point origin: viewModel.panelOrigin(
        Qt.rect(screen.virtualX, screen.virtualY, screen.desktopAvailableWidth, screen.desktopAvailableHeight),
        viewModel.panelWidth, viewModel.panelHeight)

    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
    color: "transparent"
    title: "Диктовка"
    visible: viewModel.isVisible
    width: viewModel.panelWidth
    height: viewModel.panelHeight
    x: origin.x
    y: origin.y

    Connections {
        target: root.viewModel
        function onRaiseRequested() { root.raise() }
    }

    Rectangle {
        id: card
        objectName: "overlayCard"
        // The panel's size from its source: the window's own size and its
        // content item follow only once the window system reports the resize.
        width: root.viewModel.panelWidth
        height: root.viewModel.panelHeight
        radius: root.kind === DictationOverlayViewModel.Recording || root.kind === DictationOverlayViewModel.Transcribing
                ? height / 2 : 16
        color: ZorvaColor.background
        border.width: 1
        border.color: ZorvaColor.border

        // Recording: the level bars, stop and cancel.
        RowLayout {
            visible: root.kind === DictationOverlayViewModel.Recording
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 13
            spacing: 6
            Row {
                objectName: "levelBars"
                Layout.alignment: Qt.AlignVCenter
                spacing: 2
                Repeater {
                    model: root.viewModel.levels
                    Rectangle {
                        required property real modelData
                        width: 2
                        height: 4 + 20 * modelData
                        radius: 1.5
                        anchors.verticalCenter: parent.verticalCenter
                        color: ZorvaColor.error
                    }
                }
            }
            Item { Layout.fillWidth: true }
            OverlayButton {
                objectName: "cancelButton"
                implicitWidth: implicitHeight
                label: "✕"
                onClicked: root.viewModel.cancel()
            }
            OverlayButton {
                objectName: "stopButton"
                label: "Готово"
                prominent: true
                onClicked: root.viewModel.stop()
            }
        }

        // Recognising.
        Text {
            visible: root.kind === DictationOverlayViewModel.Transcribing
            anchors.centerIn: parent
            text: "Распознаю речь…"
            textFormat: Text.PlainText
            font: ZorvaFont.caption
            color: ZorvaColor.textPrimary
        }

        // A long recognition, or an error with its message.
        ColumnLayout {
            visible: root.kind === DictationOverlayViewModel.SlowTranscription
                     || root.kind === DictationOverlayViewModel.Error
            anchors.fill: parent
            anchors.margins: 16
            spacing: 10
            Text {
                Layout.fillWidth: true
                text: root.kind === DictationOverlayViewModel.Error ? "Не получилось" : "Распознавание идёт дольше обычного"
                textFormat: Text.PlainText
                font: ZorvaFont.headline
                color: ZorvaColor.textPrimary
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "overlayMessage"
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: root.kind === DictationOverlayViewModel.Error ? root.viewModel.errorMessage
                                                                    : "Текст появится, как только сервис его распознает."
                textFormat: Text.PlainText
                font: ZorvaFont.caption
                color: ZorvaColor.textSecondary
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Item { Layout.fillWidth: true }
                OverlayButton {
                    label: "Закрыть"
                    onClicked: root.kind === DictationOverlayViewModel.Error ? root.viewModel.dismiss()
                                                                             : root.viewModel.closeSlowNotice()
                }
                OverlayButton {
                    objectName: "retryButton"
                    visible: root.kind === DictationOverlayViewModel.Error
                    label: "Повторить"
                    prominent: true
                    onClicked: root.viewModel.retry()
                }
            }
        }
    }
}
