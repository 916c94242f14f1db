import QtQuick
import QtQuick.Dialogs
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
    readonly property QtObject viewer: ImageViewer.state
    focus: true

    Component.onCompleted: { controller.appear(); forceActiveFocus() }
    Keys.onPressed: (event) => { event.accepted = controller.keyPressed(event.key) }

    Rectangle {
        objectName: "backdrop"
        anchors.fill: parent
        color: "black"
        opacity: controller.backdropOpacity
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
    }

    // ---- video ----
    Item {
        objectName: "videoLayer"
        visible: viewer.isVideo
        anchors.fill: parent
        anchors.margins: 40
        scale: controller.isAnimatedIn ? 1 : 0.85
        opacity: controller.isAnimatedIn ? 1 : 0
        Behavior on scale { NumberAnimation { duration: 300; easing.type: Easing.OutBack } }
        Behavior on opacity { NumberAnimation { duration: 250 } }
        VideoPoster {
            id: videoSource
            url: viewer.isVideo ? viewer.url : ""
            onUrlChanged: load()
            Component.onCompleted: load()
        }
        MediaPlayer {
            id: player
            source: videoSource.localSource
            videoOutput: videoOut
            audioOutput: AudioOutput { }
            onSourceChanged: if (source != "") play()
        }
        BusyIndicatorDots { anchors.centerIn: parent; visible: viewer.isVideo && videoSource.localSource == "" && !videoSource.finished }
        Text {
            anchors.centerIn: parent
            visible: viewer.isVideo && videoSource.finished && videoSource.localSource == ""
            text: "Не удалось загрузить видео"
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pixelSize: 14
        }
        VideoOutput { id: videoOut; anchors.fill: parent }
        Rectangle {
            anchors.bottom: parent.bottom; anchors.horizontalCenter: parent.horizontalCenter; anchors.bottomMargin: 60
            width: 44; height: 44; radius: 22; color: Qt.rgba(0, 0, 0, 0.4)
            AppIcon { anchors.centerIn: parent; systemName: player.playbackState === MediaPlayer.PlayingState ? "pause.fill" : "play.fill"; size: 18; color: "white" }
            TapHandler { onTapped: player.playbackState === MediaPlayer.PlayingState ? player.pause() : player.play() }
        }
    }

    // ---- image ----
    MediaImage {
        id: picture
        objectName: "viewerImage"
        visible: !viewer.isVideo && viewer.hasImage
        image: viewer.image
        anchors.fill: parent
        anchors.leftMargin: controller.isZoomed ? 0 : 16
        anchors.rightMargin: controller.isZoomed ? 0 : 16
        anchors.topMargin: controller.isZoomed ? 0 : 40
        anchors.bottomMargin: controller.isZoomed ? 0 : 40
        radius: controller.isZoomed ? 0 : 12
        scale: controller.isZoomed ? 1 : controller.imageScale
        opacity: controller.isAnimatedIn ? 1 : 0
        transform: Translate {
            x: controller.isZoomed ? 0 : controller.dragOffset.x
            y: controller.isZoomed ? 0 : controller.dragOffset.y
            Behavior on y { enabled: !controller.isDragging; NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
            Behavior on x { enabled: !controller.isDragging; NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
        }
        Behavior on scale { enabled: !controller.isDragging; NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
        Behavior on opacity { NumberAnimation { duration: 250 } }

        DragHandler {
            id: drag
            enabled: !controller.isZoomed
            target: null
            dragThreshold: 20
            property real lastY: 0
            property real velocityY: 0
            onTranslationChanged: controller.dragChanged(translation.x, translation.y)
            onActiveChanged: if (!active) controller.dragEnded(translation.x, translation.y, translation.y + centroid.velocity.y * 0.25)
        }
        TapHandler {
            enabled: !controller.isZoomed
            onDoubleTapped: controller.zoom()
            onSingleTapped: controller.toggleControls()
        }
    }

    // ---- paging ----
    Item {
        anchors.fill: parent
        visible: viewer.hasGallery && controller.isAnimatedIn
        PagingArrow { objectName: "previousArrow"; systemName: "chevron.left"; visible: viewer.canGoBack; anchors.left: parent.left; anchors.leftMargin: 16; anchors.verticalCenter: parent.verticalCenter; onClicked: viewer.navigateTo(viewer.currentIndex - 1) }
        PagingArrow { objectName: "nextArrow"; systemName: "chevron.right"; visible: viewer.canGoForward; anchors.right: parent.right; anchors.rightMargin: 16; anchors.verticalCenter: parent.verticalCenter; onClicked: viewer.navigateTo(viewer.currentIndex + 1) }
    }

    // ---- controls ----
    Item {
        objectName: "controls"
        anchors.fill: parent
        visible: opacity > 0
        opacity: controller.controlsVisible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }

        Rectangle {
            objectName: "counter"
            visible: viewer.hasGallery
            anchors.left: parent.left; anchors.top: parent.top; anchors.leftMargin: 16; anchors.topMargin: 12
            width: counterText.implicitWidth + 20; height: counterText.implicitHeight + 10
            radius: 6; color: Qt.rgba(0, 0, 0, 0.4)
            Text { id: counterText; anchors.centerIn: parent; text: viewer.counterText; textFormat: Text.PlainText; color: Qt.rgba(1, 1, 1, 0.7); font.pixelSize: 12; font.weight: Font.Medium }
        }
        MacCloseButton {
            objectName: "closeButton"
            anchors.right: parent.right; anchors.top: parent.top; anchors.rightMargin: 16; anchors.topMargin: 12
            onClicked: controller.dismissViewer(false)
        }
        Rectangle {
            objectName: "actionBar"
            anchors.bottom: parent.bottom; anchors.horizontalCenter: parent.horizontalCenter; anchors.bottomMargin: 16
            width: bar.implicitWidth + 16; height: bar.implicitHeight + 12
            radius: 8
            color: Qt.rgba(0.12, 0.12, 0.12, 0.75)
            border.color: Qt.rgba(1, 1, 1, 0.08)
            Row {
                id: bar
                anchors.centerIn: parent
                spacing: 2
                MacImageActionButton { objectName: "editButton"; visible: !viewer.isVideo; icon: "pencil"; label: "Изменить"; disabled: !controller.canEdit; onClicked: controller.edit(false) }
                BarDivider { visible: !viewer.isVideo }
                MacImageActionButton { objectName: "animateButton"; visible: !viewer.isVideo; icon: "play.circle"; label: "Анимировать"; disabled: !controller.canEdit; onClicked: controller.edit(true) }
                BarDivider { visible: !viewer.isVideo }
                MacImageActionButton { objectName: "saveButton"; icon: "arrow.down.to.line"; label: "Сохранить"; disabled: !controller.canSave; onClicked: viewer.isVideo ? videoDialog.open() : imageDialog.open() }
                BarDivider { }
                MacImageActionButton {
                    objectName: "copyButton"
                    icon: controller.showCopySuccess ? "checkmark" : "doc.on.doc"
                    label: controller.showCopySuccess ? "Скопировано!" : "Копировать"
                    disabled: !controller.canCopy
                    onClicked: controller.copy()
                }
            }
        }
    }

    // ---- confirmations ----
    SaveToast {
        objectName: "saveToast"
        anchors.bottom: parent.bottom; anchors.horizontalCenter: parent.horizontalCenter; anchors.bottomMargin: 120
        visible: controller.showSaveSuccess || controller.errorText !== ""
        text: controller.showSaveSuccess ? "Сохранено" : controller.errorText
        success: controller.showSaveSuccess
    }

    FileDialog {
        id: imageDialog
        fileMode: FileDialog.SaveFile
        nameFilters: ["PNG (*.png)", "JPEG (*.jpg *.jpeg)"]
        onAccepted: controller.saveImageTo(decodeURIComponent(selectedFile.toString().replace(/^file:\/\//, "")))
    }
    FileDialog {
        id: videoDialog
        fileMode: FileDialog.SaveFile
        nameFilters: ["MPEG-4 (*.mp4)", "Видео (*.mp4 *.mov *.m4v *.webm)"]
        onAccepted: controller.saveVideoTo(decodeURIComponent(selectedFile.toString().replace(/^file:\/\//, "")))
    }

    component BusyIndicatorDots: Text { text: "Загрузка видео…"; color: Qt.rgba(1, 1, 1, 0.7); font.pixelSize: 14 }
    component BarDivider: Rectangle { width: 1; height: 16; color: Qt.rgba(1, 1, 1, 0.3); anchors.verticalCenter: parent ? parent.verticalCenter : undefined }
    component PagingArrow: Rectangle {
        id: arrow
        property string systemName
        signal clicked()
        width: 40; height: 40; radius: 20
        color: Qt.rgba(0, 0, 0, 0.4)
        AppIcon { anchors.centerIn: parent; systemName: arrow.systemName; size: 20; color: Qt.rgba(1, 1, 1, 0.8) }
        TapHandler { onTapped: arrow.clicked() }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
}
