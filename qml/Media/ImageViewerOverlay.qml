import QtQuick
import QtQuick.Layouts
import QtMultimedia
import Zorva.Ui
import Zorva.Media

// The full-window viewer of one picture, one video or a gallery: a dark
// backdrop, the media in the middle, paging arrows and a counter, a close
// button and the action bar. The main window loads it anew for every opening.
FocusScope {
    id: root
    objectName: "imageViewerOverlay"
    readonly property ImageViewerControllerType controller: ImageViewer.makeController(root)
    readonly property ImageViewerState viewer: ImageViewer.state
    focus: true

    Component.onCompleted: { root.controller.appear(); forceActiveFocus() }
    Keys.onPressed: (event) => { event.accepted = root.controller.keyPressed(event.key) }

    Rectangle {
        objectName: "backdrop"
        anchors.fill: parent
        color: ZorvaColor.scrim(1)
        opacity: root.controller.backdropOpacity
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
    }
    // The viewer covers the window: nothing of the pointer reaches the grid
    // or the chat beneath it.
    PointerShield { }

    // ---- video ----
    Item {
        objectName: "videoLayer"
        visible: root.viewer.isVideo
        anchors.fill: parent
        anchors.margins: 40
        // The timeline stays clear of the action bar below it.
        anchors.bottomMargin: 72
        scale: root.controller.isAnimatedIn ? 1 : 0.85
        opacity: root.controller.isAnimatedIn ? 1 : 0
        Behavior on scale { NumberAnimation { duration: 300; easing.type: Easing.OutBack } }
        Behavior on opacity { NumberAnimation { duration: 250 } }
        // Plays from the web address as the media file cache fills.
        VideoPlayback {
            id: playback
            objectName: "videoPlayback"
            url: root.viewer.isVideo ? root.viewer.url : ""
            videoSink: videoOut.videoSink
            onUrlChanged: start()
            Component.onCompleted: start()
        }
        VideoOutput { id: videoOut; anchors.fill: parent; anchors.bottomMargin: 56 }
        ZorvaText {
            anchors.centerIn: videoOut
            visible: root.viewer.isVideo && playback.loading
            text: "Загрузка видео…"
            color: ZorvaColor.onDark(0.7)
            style: ZorvaFont.standard
        }
        ZorvaText {
            objectName: "videoFailed"
            anchors.centerIn: videoOut
            visible: root.viewer.isVideo && playback.failed
            text: "Не удалось загрузить видео"
            color: ZorvaColor.onDark(0.7)
            style: ZorvaFont.standard
        }
        // The timeline: play and pause, the position over what has arrived, the times.
        Rectangle {
            objectName: "videoTimeline"
            anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
            height: 44
            radius: ZorvaMetrics.radiusM
            color: ZorvaColor.scrim(0.45)
            visible: root.viewer.isVideo && !playback.failed
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: ZorvaMetrics.spacingM; anchors.rightMargin: ZorvaMetrics.spacingL
                spacing: ZorvaMetrics.spacingML
                Item {
                    objectName: "playButton"
                    Layout.preferredWidth: 32; Layout.fillHeight: true
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: playback.playing ? "Пауза" : "Воспроизвести"
                    Keys.onSpacePressed: playback.togglePlay()
                    Keys.onReturnPressed: playback.togglePlay()
                    AppIcon { anchors.centerIn: parent; systemName: playback.playing ? "pause.fill" : "play.fill"; size: ZorvaMetrics.iconL; color: ZorvaColor.onFill }
                    Rectangle { anchors.fill: parent; anchors.margins: ZorvaMetrics.spacingXS; radius: ZorvaMetrics.radiusS; color: "transparent"; border.width: parent.activeFocus ? 2 : 0; border.color: ZorvaColor.accentAdaptive }
                    TapHandler { onTapped: playback.togglePlay() }
                }
                Item {
                    id: track
                    objectName: "timelineTrack"
                    Layout.fillWidth: true; Layout.fillHeight: true
                    // The playback's times are qint64s, a type Qt 6.4's qmllint does not know.
                    readonly property real played: playback.duration > 0 ? Math.min(1, playback.position / playback.duration) : 0 // qmllint disable type
                    Rectangle { anchors.verticalCenter: parent.verticalCenter; anchors.left: parent.left; anchors.right: parent.right; height: 4; radius: ZorvaMetrics.radiusXXS; color: ZorvaColor.onDark(0.2) }
                    Rectangle {
                        objectName: "timelineReceived"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width * playback.receivedFraction; height: 4; radius: ZorvaMetrics.radiusXXS
                        color: ZorvaColor.onDark(0.35)
                    }
                    Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width * track.played; height: 4; radius: ZorvaMetrics.radiusXXS; color: ZorvaColor.onFill }
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        x: parent.width * track.played - width / 2
                        width: 12; height: 12; radius: ZorvaMetrics.radiusS; color: ZorvaColor.onFill
                        visible: playback.duration > 0 // qmllint disable type
                    }
                    TapHandler {
                        onTapped: (point) => playback.seek(point.position.x / track.width * playback.duration)
                    }
                    DragHandler {
                        target: null
                        xAxis.enabled: true; yAxis.enabled: false
                        onCentroidChanged: if (active) playback.seek(Math.max(0, Math.min(1, centroid.position.x / track.width)) * playback.duration) // qmllint disable type
                    }
                }
                ZorvaText {
                    objectName: "timelineTime"
                    text: playback.timeText
                    style: ZorvaFont.caption1
                    color: ZorvaColor.onDark(0.85)
                }
            }
        }
    }

    // ---- image ----
    MediaImage {
        id: picture
        objectName: "viewerImage"
        visible: !root.viewer.isVideo && root.viewer.hasImage
        // A QImage, a type Qt 6.4's qmllint does not know.
        image: root.viewer.image // qmllint disable type
        anchors.fill: parent
        anchors.leftMargin: root.controller.isZoomed ? 0 : 16
        anchors.rightMargin: root.controller.isZoomed ? 0 : 16
        anchors.topMargin: root.controller.isZoomed ? 0 : 40
        anchors.bottomMargin: root.controller.isZoomed ? 0 : 40
        radius: root.controller.isZoomed ? 0 : 12
        scale: root.controller.isZoomed ? 1 : root.controller.imageScale
        opacity: root.controller.isAnimatedIn ? 1 : 0
        transform: Translate {
            x: root.controller.isZoomed ? 0 : root.controller.dragOffset.x
            y: root.controller.isZoomed ? 0 : root.controller.dragOffset.y
            Behavior on y { enabled: !root.controller.isDragging; NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
            Behavior on x { enabled: !root.controller.isDragging; NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
        }
        Behavior on scale { enabled: !root.controller.isDragging; NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
        Behavior on opacity { NumberAnimation { duration: 250 } }

        DragHandler {
            id: drag
            enabled: !root.controller.isZoomed
            target: null
            dragThreshold: 20
            property real lastY: 0
            property real velocityY: 0
            onTranslationChanged: root.controller.dragChanged(translation.x, translation.y)
            onActiveChanged: if (!active) root.controller.dragEnded(translation.x, translation.y, translation.y + centroid.velocity.y * 0.25)
        }
        TapHandler {
            enabled: !root.controller.isZoomed
            onDoubleTapped: root.controller.zoom()
            onSingleTapped: root.controller.toggleControls()
        }
    }

    // ---- paging ----
    Item {
        anchors.fill: parent
        visible: root.viewer.hasGallery && root.controller.isAnimatedIn
        PagingArrow { objectName: "previousArrow"; systemName: "chevron.left"; visible: root.viewer.canGoBack; anchors.left: parent.left; anchors.leftMargin: ZorvaMetrics.spacingXL; anchors.verticalCenter: parent.verticalCenter; onClicked: root.viewer.navigateTo(root.viewer.currentIndex - 1) }
        PagingArrow { objectName: "nextArrow"; systemName: "chevron.right"; visible: root.viewer.canGoForward; anchors.right: parent.right; anchors.rightMargin: ZorvaMetrics.spacingXL; anchors.verticalCenter: parent.verticalCenter; onClicked: root.viewer.navigateTo(root.viewer.currentIndex + 1) }
    }

    // ---- controls ----
    Item {
        objectName: "controls"
        anchors.fill: parent
        visible: opacity > 0
        opacity: root.controller.controlsVisible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }

        Rectangle {
            objectName: "counter"
            visible: root.viewer.hasGallery
            anchors.left: parent.left; anchors.top: parent.top; anchors.leftMargin: ZorvaMetrics.spacingXL; anchors.topMargin: ZorvaMetrics.spacingL
            width: counterText.implicitWidth + 20; height: counterText.implicitHeight + 10
            radius: ZorvaMetrics.radiusS; color: ZorvaColor.scrim(0.4)
            ZorvaText { id: counterText; anchors.centerIn: parent; text: root.viewer.counterText; color: ZorvaColor.onDark(0.7); style: ZorvaFont.caption1; weight: Font.Medium }
        }
        ViewerCloseButton {
            objectName: "closeButton"
            anchors.right: parent.right; anchors.top: parent.top; anchors.rightMargin: ZorvaMetrics.spacingXL; anchors.topMargin: ZorvaMetrics.spacingL
            onClicked: root.controller.dismissViewer(false)
        }
        Rectangle {
            objectName: "actionBar"
            anchors.bottom: parent.bottom; anchors.horizontalCenter: parent.horizontalCenter; anchors.bottomMargin: ZorvaMetrics.spacingXL
            width: bar.implicitWidth + 16; height: bar.implicitHeight + 12
            radius: ZorvaMetrics.radiusM
            color: ZorvaColor.overlayBar
            border.color: ZorvaColor.overlayEdge
            Row {
                id: bar
                anchors.centerIn: parent
                spacing: ZorvaMetrics.spacingXXS
                ViewerActionButton { objectName: "editButton"; visible: !root.viewer.isVideo; icon: "pencil"; label: "Изменить"; disabled: !root.controller.canEdit; onClicked: root.controller.edit(false) }
                BarDivider { visible: !root.viewer.isVideo }
                ViewerActionButton { objectName: "animateButton"; visible: !root.viewer.isVideo; icon: "play.circle"; label: "Анимировать"; disabled: !root.controller.canEdit; onClicked: root.controller.edit(true) }
                BarDivider { visible: !root.viewer.isVideo }
                ViewerActionButton { objectName: "saveButton"; icon: "arrow.down.to.line"; label: "Сохранить"; disabled: !root.controller.canSave; onClicked: { root.controller.beginSave(); root.viewer.isVideo ? videoDialog.present() : imageDialog.present() } }
                BarDivider { }
                ViewerActionButton {
                    objectName: "copyButton"
                    icon: root.controller.showCopySuccess ? "checkmark" : "doc.on.doc"
                    label: root.controller.showCopySuccess ? "Скопировано!" : "Копировать"
                    disabled: !root.controller.canCopy
                    onClicked: root.controller.copy()
                }
            }
        }
    }

    // ---- confirmations ----
    SaveToast {
        objectName: "saveToast"
        anchors.bottom: parent.bottom; anchors.horizontalCenter: parent.horizontalCenter; anchors.bottomMargin: 120
        visible: root.controller.showSaveSuccess || root.controller.errorText !== ""
        text: root.controller.showSaveSuccess ? "Сохранено" : root.controller.errorText
        success: root.controller.showSaveSuccess
    }

    SaveFileDialog {
        id: imageDialog
        objectName: "imageSaveDialog"
        title: "Сохранить изображение"
        suggestedName: "image.png"
        nameFilters: ["PNG (*.png)", "JPEG (*.jpg *.jpeg)"]
        onSaved: (path) => root.controller.saveImageTo(path)
    }
    SaveFileDialog {
        id: videoDialog
        objectName: "videoSaveDialog"
        title: "Сохранить видео"
        suggestedName: FileDialogPlaces.nameFromLink(root.viewer.url, "video.mp4")
        nameFilters: FileDialogPlaces.videoTypes(videoDialog.suggestedName)
        onSaved: (path) => root.controller.saveVideoTo(path)
    }

    component BarDivider: Rectangle { width: 1; height: 16; color: ZorvaColor.onDark(0.3); anchors.verticalCenter: parent ? parent.verticalCenter : undefined }
    component PagingArrow: Rectangle {
        id: arrow
        property string systemName
        signal clicked()
        width: 40; height: 40; radius: 20
        color: ZorvaColor.scrim(0.4)
        AppIcon { anchors.centerIn: parent; systemName: arrow.systemName; size: ZorvaMetrics.iconXL; color: ZorvaColor.onDark(0.8) }
        TapHandler { onTapped: arrow.clicked() }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
}
