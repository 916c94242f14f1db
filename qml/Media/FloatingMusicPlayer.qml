pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Zorva.Ui
import Zorva.Media

// The mini player: a small card over the main window while music plays from
// the media section (the window places it and shows it while the
// controller's `isVisible`). Cover, title and brand, a position slider with
// the times, the controls and the playlist popover. It holds no playback
// logic: everything is the shared controller's. Keyboard: Tab walks the
// controls, the slider moves by arrows, Escape closes the playlist.
Item {
    id: root
    objectName: "floatingMusicPlayer"
    property MusicPlaybackControllerType controller: MusicPlayback.controller
    readonly property bool showingPlaylist: playlist.opened

    // The window slides the card in and out by this much (vertical).
    property real slideOffset: 0
    // Where the user dragged the card to, from its place at the top-trailing
    // corner; kept inside the window.
    property point dragOffset: Qt.point(0, 0)

    implicitWidth: 340
    implicitHeight: card.implicitHeight
    width: 340
    transform: Translate { x: root.dragOffset.x; y: root.dragOffset.y + root.slideOffset }

    function openPlaylist() { playlist.open() }

    Rectangle {
        id: shadow
        anchors.fill: card
        anchors.topMargin: ZorvaMetrics.spacingXL
        anchors.margins: -2
        radius: 20
        color: ZorvaColor.scrim(0.14)
        opacity: 0.8
    }

    VisualEffectBackground {
        id: card
        objectName: "playerCard"
        anchors.left: parent.left
        anchors.right: parent.right
        implicitHeight: column.implicitHeight + 24
        material: "hudWindow"
        blendingMode: "withinWindow"
        radius: ZorvaMetrics.radiusBubble
        border.color: ZorvaColor.floatingEdge
        border.width: 0.5
        Rectangle { anchors.fill: parent; radius: ZorvaMetrics.radiusBubble; color: ZorvaColor.background; opacity: 0.18 }
        // The card floats over the window: the pointer over it stays with it
        // (its drag takes the press over from the shield).
        PointerShield { }
        DragHandler {
            id: drag
            target: null
            property point start
            onActiveChanged: if (active) start = root.dragOffset
            onTranslationChanged: {
                if (!active) return
                const w = root.Window.width, h = root.Window.height
                const pos = root.mapToItem(null, 0, 0)
                const baseX = pos.x - root.dragOffset.x, baseY = pos.y - root.dragOffset.y - root.slideOffset
                const x = Math.max(-baseX, Math.min(w - baseX - root.width, start.x + translation.x))
                const y = Math.max(-baseY, Math.min(h - baseY - root.height, start.y + translation.y))
                root.dragOffset = Qt.point(x, y)
            }
        }

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: ZorvaMetrics.spacingL
            spacing: ZorvaMetrics.spacingML

            RowLayout {
                spacing: ZorvaMetrics.spacingL
                Layout.fillWidth: true

                Item {
                    id: coverArt
                    objectName: "coverArt"
                    Layout.preferredWidth: 58
                    Layout.preferredHeight: 58
                    CachedImage {
                        id: cover
                        url: root.controller.currentCoverUrl
                        store: CachedImage.Gallery
                        // Qt.size() makes a QSizeF, which the engine turns into the QSize this
                        // takes; Qt 6.4's qmllint does not know that conversion.
                        maxPixelSize: Qt.size(116, 116) // qmllint disable type
                        onUrlChanged: if (String(url).length > 0) load()
                        Component.onCompleted: if (String(url).length > 0) load()
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: ZorvaMetrics.radiusL
                        color: ZorvaColor.withOpacity(ZorvaColor.primaryPurple, 0.22)
                        visible: !cover.hasImage
                        SymbolIcon {
                            anchors.centerIn: parent
                            systemName: root.controller.isPlaying ? "waveform" : "music.note"
                            pixelSize: 22
                            color: ZorvaColor.primaryPurple
                            opacity: pulse.symbolOpacity
                            VariableColorSymbolEffect { id: pulse; isActive: root.controller.isPlaying }
                        }
                    }
                    // A QImage, a type Qt 6.4's qmllint does not know.
                    MediaImage { anchors.fill: parent; visible: cover.hasImage; image: cover.image; fill: true; radius: ZorvaMetrics.radiusL } // qmllint disable type
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 7
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: ZorvaMetrics.spacingM
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: ZorvaMetrics.spacingXXS
                            ZorvaText {
                                objectName: "playerTitle"
                                Layout.fillWidth: true
                                text: root.controller.currentTitle
                                font.pixelSize: ZorvaFont.subheadline.pixelSize
                                weight: Font.DemiBold
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            ZorvaText {
                                text: "ZorvaNet"
                                font.pixelSize: ZorvaFont.caption2.pixelSize
                                color: ZorvaColor.textSecondary
                            }
                        }
                        PlayerButton {
                            objectName: "closeButton"
                            Layout.alignment: Qt.AlignTop
                            systemName: "xmark"
                            iconSize: 11
                            boxWidth: 26
                            boxHeight: 26
                            help: "Остановить музыку"
                            onClicked: root.controller.stop()
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 3
                        Slider {
                            id: slider
                            objectName: "positionSlider"
                            Layout.fillWidth: true
                            Layout.preferredHeight: 16
                            from: 0
                            to: root.controller.sliderMaximum
                            stepSize: 0
                            focusPolicy: Qt.TabFocus
                            Accessible.name: "Позиция"
                            onMoved: root.controller.seek(value)
                            Keys.onLeftPressed: root.controller.seek(root.controller.currentTime - 5)
                            Keys.onRightPressed: root.controller.seek(root.controller.currentTime + 5)
                            background: Rectangle {
                                x: slider.leftPadding
                                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                                width: slider.availableWidth
                                height: 4
                                radius: ZorvaMetrics.radiusXXS
                                color: ZorvaColor.secondarySurface
                                Rectangle {
                                    width: slider.visualPosition * parent.width
                                    height: parent.height
                                    radius: ZorvaMetrics.radiusXXS
                                    color: ZorvaColor.primaryPurple
                                }
                            }
                            handle: Rectangle {
                                x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                                width: 12
                                height: 12
                                radius: 6
                                color: ZorvaColor.primaryPurple
                                border.width: slider.visualFocus ? 2 : 0
                                border.color: ZorvaColor.systemBlue
                            }
                            Binding on value {
                                value: root.controller.currentTime
                                when: !slider.pressed
                                restoreMode: Binding.RestoreNone
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            ZorvaText {
                                objectName: "elapsedText"
                                text: root.controller.elapsedText
                                style: ZorvaFont.codeMicro
                                color: ZorvaColor.textSecondary
                            }
                            Item { Layout.fillWidth: true }
                            ZorvaText {
                                objectName: "durationText"
                                text: root.controller.durationText
                                style: ZorvaFont.codeMicro
                                color: ZorvaColor.textSecondary
                            }
                        }
                    }
                }
            }

            RowLayout {
                objectName: "controlsRow"
                Layout.fillWidth: true
                spacing: ZorvaMetrics.spacingML
                PlayerButton {
                    objectName: "previousButton"
                    systemName: "backward.fill"
                    dimmed: !root.controller.canSkip
                    enabled: root.controller.canSkip
                    help: "Предыдущий трек"
                    onClicked: root.controller.previousTrack()
                }
                PlayerButton {
                    objectName: "backButton"
                    systemName: "gobackward.15"
                    help: "Назад на 15 секунд"
                    onClicked: root.controller.skipBack()
                }
                PlainButton {
                    id: playButton
                    objectName: "playPauseButton"
                    implicitWidth: 34
                    implicitHeight: 34
                    Accessible.name: root.controller.isPlaying ? "Пауза" : "Играть"
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: root.controller.isPlaying ? "Пауза" : "Играть"
                    onClicked: root.controller.togglePlayback()
                    contentItem: Item { }
                    background: Rectangle {
                        radius: 17
                        color: ZorvaColor.primaryPurple
                        SymbolIcon {
                            anchors.centerIn: parent
                            systemName: root.controller.isPlaying ? "pause.fill" : "play.fill"
                            pixelSize: 15
                            color: ZorvaColor.onFill
                        }
                    }
                    FocusRing { cornerRadius: 17 }
                }
                PlayerButton {
                    objectName: "forwardButton"
                    systemName: "goforward.15"
                    help: "Вперёд на 15 секунд"
                    onClicked: root.controller.skipForward()
                }
                PlayerButton {
                    objectName: "nextButton"
                    systemName: "forward.fill"
                    dimmed: !root.controller.canSkip
                    enabled: root.controller.canSkip
                    help: "Следующий трек"
                    onClicked: root.controller.nextTrack()
                }
                Item { Layout.fillWidth: true }
                PlainButton {
                    id: playlistButton
                    objectName: "playlistButton"
                    implicitHeight: 24
                    Accessible.name: "Моя музыка"
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: "Моя музыка"
                    onClicked: playlist.opened ? playlist.close() : playlist.open()
                    contentItem: RowLayout {
                        spacing: ZorvaMetrics.spacingS
                        SymbolIcon { systemName: "music.note.list"; pixelSize: ZorvaMetrics.iconS; color: ZorvaColor.textSecondary }
                        ZorvaText {
                            objectName: "playlistCounter"
                            text: root.controller.playlistButtonText
                            font.pixelSize: ZorvaFont.caption1.pixelSize
                            font.family: ZorvaFont.monoFamily
                            weight: Font.Medium
                            color: ZorvaColor.textSecondary
                        }
                    }
                    FocusRing { cornerRadius: ZorvaMetrics.radiusS }
                }
            }
        }
    }

    Popup {
        id: playlist
        objectName: "playlistPopover"
        x: root.width - width
        y: card.height + 8
        width: 320
        height: root.controller.playlistHeight
        padding: 0
        modal: false
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onOpened: list.forceActiveFocus()
        onClosed: playlistButton.forceActiveFocus()
        background: Rectangle {
            radius: ZorvaMetrics.radiusL
            color: ZorvaColor.background
            border.width: 1
            border.color: ZorvaColor.subtleBorder
        }
        contentItem: ListView {
            id: list
            objectName: "playlistList"
            clip: true
            spacing: ZorvaMetrics.spacingXS
            topMargin: ZorvaMetrics.spacingML
            bottomMargin: ZorvaMetrics.spacingML
            leftMargin: ZorvaMetrics.spacingML
            rightMargin: ZorvaMetrics.spacingML
            model: root.controller.playlist
            currentIndex: root.controller.currentIndex
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            Keys.onReturnPressed: list.choose(list.currentIndex)
            Keys.onSpacePressed: list.choose(list.currentIndex)
            function choose(i) {
                root.controller.selectTrack(i)
                playlist.close()
            }
            delegate: PlainButton {
                id: row
                required property int index
                required property string title
                required property url coverUrl
                required property string subtitle
                readonly property bool isCurrent: index === root.controller.currentIndex
                width: list.width - 20
                focusPolicy: Qt.NoFocus
                leftPadding: ZorvaMetrics.spacingM
                rightPadding: ZorvaMetrics.spacingM
                topPadding: ZorvaMetrics.spacingS
                bottomPadding: ZorvaMetrics.spacingS
                Accessible.name: title
                onClicked: list.choose(index)
                background: Rectangle {
                    radius: ZorvaMetrics.radiusML
                    color: row.isCurrent ? ZorvaColor.withOpacity(ZorvaColor.primaryPurple, 0.12)
                                         : (row.hovered ? ZorvaColor.hoverFill : "transparent")
                    border.width: list.activeFocus && list.currentIndex === row.index ? 2 : 0
                    border.color: ZorvaColor.systemBlue
                }
                contentItem: RowLayout {
                    spacing: ZorvaMetrics.spacingML
                    Item {
                        Layout.preferredWidth: 38
                        Layout.preferredHeight: 38
                        CachedImage {
                            id: rowCover
                            url: row.coverUrl
                            store: CachedImage.Gallery
                            // Qt.size() makes a QSizeF, which the engine turns into the QSize this
                            // takes; Qt 6.4's qmllint does not know that conversion.
                            maxPixelSize: Qt.size(76, 76) // qmllint disable type
                            Component.onCompleted: if (String(url).length > 0) load()
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: ZorvaMetrics.radiusM
                            color: ZorvaColor.secondarySurface
                            visible: !rowCover.hasImage
                            SymbolIcon { anchors.centerIn: parent; systemName: "music.note"; pixelSize: ZorvaMetrics.iconM; color: ZorvaColor.textSecondary }
                        }
                        // A QImage, a type Qt 6.4's qmllint does not know.
                        MediaImage { anchors.fill: parent; visible: rowCover.hasImage; image: rowCover.image; fill: true; radius: ZorvaMetrics.radiusM } // qmllint disable type
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: ZorvaMetrics.spacingXXS
                        ZorvaText {
                            Layout.fillWidth: true
                            text: row.title
                            font.pixelSize: ZorvaFont.subheadline.pixelSize
                            weight: row.isCurrent ? Font.DemiBold : Font.Normal
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        ZorvaText {
                            Layout.fillWidth: true
                            text: row.subtitle
                            font.pixelSize: ZorvaFont.caption2.pixelSize
                            color: ZorvaColor.textSecondary
                            elide: Text.ElideRight
                        }
                    }
                    SymbolIcon {
                        visible: row.isCurrent
                        systemName: root.controller.isPlaying ? "waveform" : "checkmark"
                        pixelSize: 13
                        color: ZorvaColor.primaryPurple
                        opacity: rowPulse.symbolOpacity
                        VariableColorSymbolEffect { id: rowPulse; isActive: row.isCurrent && root.controller.isPlaying }
                    }
                }
            }
        }
    }
}
