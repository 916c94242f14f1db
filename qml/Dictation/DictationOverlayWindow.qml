pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Window
import Zorva.Ui
import Zorva.Dictation

// The floating dictation overlay: a frameless window above the others at the
// bottom centre of the screen, kept in view while the user works in another
// program (not a tool window of the app, which window managers hide with an
// inactive app). It never takes the keyboard focus, so the recognised text
// is pasted where the user was typing. It draws one of four
// layouts: the recording pill with its level meter, the recognition pill, the
// slow-recognition card and the error card. Its look is the same dark glass
// in light and dark appearance, so it reads over any window.
Window {
    id: root
    required property DictationOverlayViewModel viewModel

    readonly property int kind: viewModel.displayKind
    readonly property bool isPill: kind === DictationOverlayViewModel.Recording
                                   || kind === DictationOverlayViewModel.Transcribing
    // A card grows to show its whole message: the remedy often comes last.
    readonly property int panelHeight: isPill ? viewModel.panelHeight
                                              : Math.max(viewModel.panelHeight,
                                                         Math.ceil(cardColumn.implicitHeight + 2 * cardColumn.anchors.margins))
    // The window's screen is declared a QObject to Qt 6.4's qmllint.
    readonly property point origin: viewModel.panelOrigin(
        Qt.rect(screen.virtualX, screen.virtualY, screen.desktopAvailableWidth, screen.desktopAvailableHeight), // qmllint disable type
        viewModel.panelWidth, panelHeight)

    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
    color: "transparent"
    title: "Диктовка"
    // Shown only once its window type is in place: the first showing counts.
    visible: false
    Component.onCompleted: {
        viewModel.keepAboveOtherApplications(root)
        visible = Qt.binding(() => root.viewModel.isVisible)
    }
    width: viewModel.panelWidth
    height: panelHeight
    x: origin.x
    y: origin.y

    Connections {
        target: root.viewModel
        function onRaiseRequested() { root.raise() }
    }

    // Without a compositing manager the clear parts round the pill and the
    // card would show black: the window is cut to the one shown.
    WindowShape {
        objectName: "overlayShape"
        target: root.isPill ? pill : card
        radius: root.isPill ? pill.radius : card.radius
    }

    // The panel's size from its source: the window's own size and its content
    // item follow only once the window system reports the resize.
    Item {
        id: panel
        objectName: "overlayPanel"
        width: root.viewModel.panelWidth
        height: root.panelHeight

        // ---- the pills ----
        Rectangle {
            id: pill
            objectName: "overlayPill"
            visible: root.isPill
            anchors.centerIn: parent
            height: 44
            width: root.kind === DictationOverlayViewModel.Recording ? panel.width - 4
                                                                     : transcribingRow.implicitWidth + 32
            radius: height / 2
            color: ZorvaColor.overlayPill
            border.width: 0.5
            border.color: ZorvaColor.overlayEdge

            // Recording: cancel, the level meter, stop.
            RowLayout {
                objectName: "recordingPill"
                visible: root.kind === DictationOverlayViewModel.Recording
                anchors.fill: parent
                spacing: 0
                OverlayButton {
                    objectName: "cancelButton"
                    Layout.leftMargin: ZorvaMetrics.spacingS
                    tooltip: "Отменить"
                    hoveredOpacity: 0.85
                    onClicked: root.viewModel.cancel()
                    AppIcon {
                        anchors.centerIn: parent
                        systemName: "xmark"
                        size: ZorvaMetrics.iconM
                        color: ZorvaColor.onDark(0.9)
                    }
                }
                Row {
                    objectName: "levelBars"
                    Layout.leftMargin: ZorvaMetrics.spacingML
                    Layout.rightMargin: ZorvaMetrics.spacingML
                    Layout.preferredHeight: 24
                    spacing: ZorvaMetrics.spacingXXS
                    Repeater {
                        model: root.viewModel.levels
                        Rectangle {
                            required property real modelData
                            width: 2.5
                            height: root.viewModel.barHeight(modelData)
                            radius: 1
                            anchors.verticalCenter: parent.verticalCenter
                            color: ZorvaColor.onDark(0.7)
                            Behavior on height { NumberAnimation { duration: 80; easing.type: Easing.OutQuad } }
                        }
                    }
                }
                Item { Layout.fillWidth: true }
                OverlayButton {
                    objectName: "stopButton"
                    Layout.rightMargin: ZorvaMetrics.spacingS
                    tooltip: "Остановить и вставить"
                    hoveredOpacity: 0.9
                    onClicked: root.viewModel.stop()
                    Rectangle {
                        anchors.centerIn: parent
                        width: 16
                        height: 16
                        radius: ZorvaMetrics.radiusXS
                        color: ZorvaColor.signalRed
                    }
                }
            }

            // Recognising: a spinner and its line.
            Row {
                id: transcribingRow
                objectName: "transcribingPill"
                visible: root.kind === DictationOverlayViewModel.Transcribing
                anchors.centerIn: parent
                spacing: ZorvaMetrics.spacingM
                // A small spinner: eight dots fading round a circle.
                Item {
                    objectName: "spinner"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    Repeater {
                        model: 8
                        Rectangle {
                            required property int index
                            width: 3
                            height: 3
                            radius: 1.5
                            color: ZorvaColor.onFill
                            opacity: 0.25 + 0.75 * index / 7
                            x: 6.5 + 6.5 * Math.cos(index * Math.PI / 4)
                            y: 6.5 + 6.5 * Math.sin(index * Math.PI / 4)
                        }
                    }
                    RotationAnimator on rotation {
                        from: 0
                        to: 360
                        duration: 1000
                        loops: Animation.Infinite
                        running: transcribingRow.visible && root.visible
                    }
                }
                ZorvaText {
                    objectName: "transcribingText"
                    anchors.verticalCenter: parent.verticalCenter
                    // Why the recording ended by itself, when it did.
                    text: root.viewModel.notice !== "" ? root.viewModel.notice : "Распознаю..."
                    style: ZorvaFont.caption1
                    weight: Font.Medium
                    color: ZorvaColor.onDark(0.8)
                }
            }
        }

        // ---- the cards ----
        Rectangle {
            id: card
            objectName: "overlayCard"
            visible: !root.isPill
            // The whole panel: a desktop without a compositor shows the
            // window's clear parts black.
            anchors.fill: parent
            radius: ZorvaMetrics.radiusXXL
            color: ZorvaColor.overlayCard
            border.width: 0.5
            border.color: ZorvaColor.overlayEdge

            readonly property bool isError: root.kind === DictationOverlayViewModel.Error

            ColumnLayout {
                id: cardColumn
                anchors.fill: parent
                anchors.margins: ZorvaMetrics.spacingXL
                spacing: ZorvaMetrics.spacingML
                RowLayout {
                    Layout.fillWidth: true
                    spacing: ZorvaMetrics.spacingM
                    AppIcon {
                        systemName: card.isError ? "exclamationmark.circle.fill" : "exclamationmark.triangle.fill"
                        size: 18
                        color: card.isError ? ZorvaColor.withOpacity(ZorvaColor.signalRed, 0.9) : ZorvaColor.signalYellowOnDark
                    }
                    ZorvaText {
                        objectName: "cardTitle"
                        Layout.fillWidth: true
                        text: card.isError ? "Что-то пошло не так" : "Занимает больше обычного..."
                        style: ZorvaFont.headline
                        color: ZorvaColor.onFill
                        elide: Text.ElideRight
                    }
                    OverlayButton {
                        objectName: "closeButton"
                        diameter: 26
                        fill: ZorvaColor.onDark(0.1)
                        hoverFeedback: false
                        onClicked: card.isError ? root.viewModel.dismiss() : root.viewModel.closeSlowNotice()
                        AppIcon {
                            anchors.centerIn: parent
                            systemName: "xmark"
                            size: ZorvaMetrics.iconS
                            color: ZorvaColor.onDark(0.5)
                        }
                    }
                }
                // The error's text, plain and whole (the card grows with it);
                // the bound only keeps a runaway text from filling the screen.
                ZorvaText {
                    objectName: "overlayMessage"
                    Layout.fillWidth: true
                    text: card.isError ? root.viewModel.errorMessage : "Аудио сохранено для повторной попытки"
                    textFormat: Text.PlainText
                    style: ZorvaFont.caption1
                    color: ZorvaColor.onDark(0.6)
                    wrapMode: Text.Wrap
                    maximumLineCount: 12
                    elide: Text.ElideRight
                }
                Item { Layout.fillHeight: true }
                RowLayout {
                    Layout.fillWidth: true
                    Item { Layout.fillWidth: true }
                    Rectangle {
                        objectName: card.isError ? "retryButton" : "hideSlowButton"
                        // With nothing kept to send again the card offers only closing.
                        visible: !card.isError || root.viewModel.canRetry
                        implicitWidth: actionLabel.implicitWidth + 28
                        implicitHeight: actionLabel.implicitHeight + 14
                        radius: ZorvaMetrics.radiusM
                        color: ZorvaColor.withOpacity(ZorvaColor.brightFill, 0.9)
                        signal clicked()
                        onClicked: card.isError ? root.viewModel.retry() : root.viewModel.neverShowSlowNotice()
                        ZorvaText {
                            id: actionLabel
                            anchors.centerIn: parent
                            text: card.isError ? "Повторить" : "Не показывать"
                            style: ZorvaFont.caption1
                            weight: Font.Medium
                            color: ZorvaColor.textOnBrightFill
                        }
                        TapHandler { onTapped: parent.clicked() }
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                    }
                }
            }
        }
    }
}
