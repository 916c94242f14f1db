import QtQuick
import QtQuick.Controls
import Zorva.Ui
import Zorva.Media

// One video of a message: its poster frame at the video's own ratio (16:9
// until known) with a play badge; a click opens the viewer, the context menu
// saves it or copies its link. Portrait videos are at most 350 wide; every
// video at most 450 high, at the leading edge of its row.
Item {
    id: root
    property url url
    // A video the agent made on this computer: a local file may be read.
    property bool isLocalFile: false
    readonly property alias poster: poster
    readonly property real ratio: poster.aspectRatio
    readonly property real maxWidth: ratio < 1 ? 350 : width
    readonly property real shownWidth: Math.min(maxWidth, 450 * ratio, width)

    implicitWidth: 480
    implicitHeight: shownWidth / Math.max(0.01, ratio)

    VideoPoster { id: poster; url: root.url; allowLocalFile: root.isLocalFile }
    MediaActions { id: actions; onFinished: (ok, path, error) => toast.show(ok ? "Сохранено" : error, ok) }
    Component.onCompleted: poster.load()

    Rectangle {
        id: frame
        objectName: "videoFrame"
        width: root.shownWidth
        height: root.implicitHeight
        radius: ZorvaMetrics.radiusL
        clip: true
        color: ZorvaColor.secondarySurface
        scale: press.pressed ? 0.97 : 1
        Behavior on scale { SpringAnimation { spring: 4; damping: 0.4 } }
        border.width: root.activeFocus ? 2 : 0
        border.color: ZorvaColor.accentAdaptive
        // A QImage, a type Qt 6.4's qmllint does not know.
        MediaImage { anchors.fill: parent; image: poster.thumbnail; visible: poster.hasThumbnail; fill: true; radius: ZorvaMetrics.radiusL } // qmllint disable type
        Rectangle {
            anchors.centerIn: parent
            width: 56; height: 56; radius: 28
            // The play disc's own smoke grey, over the poster whatever the appearance.
            color: Qt.rgba(0.1, 0.1, 0.1, 0.45)
            AppIcon { anchors.centerIn: parent; anchors.horizontalCenterOffset: 2; systemName: "play.fill"; size: 22; color: ZorvaColor.onFill }
        }
        TapHandler { id: press; acceptedButtons: Qt.LeftButton; onTapped: ImageViewer.showVideo(root.url) }
        TapHandler { acceptedButtons: Qt.RightButton; onTapped: menu.popup() }
    }
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: "Видео"
    Keys.onReturnPressed: ImageViewer.showVideo(root.url)
    Keys.onMenuPressed: menu.popup()

    Menu {
        id: menu
        // Tooltips hide while any menu of the application is open.
        onOpened: MenuTracking.menuOpened(menu)
        onClosed: MenuTracking.menuClosed(menu)
        MenuItem { text: "Сохранить в Загрузки"; onTriggered: actions.saveVideoToDownloads(root.url, root.isLocalFile) }
        MenuItem { text: "Сохранить как..."; onTriggered: dialog.present() }
        MenuItem { text: "Копировать ссылку"; onTriggered: actions.copyLink(root.url) }
    }
    SaveFileDialog {
        id: dialog
        title: "Сохранить видео"
        suggestedName: FileDialogPlaces.nameFromLink(root.url, "video.mp4")
        onSaved: (path) => actions.saveVideoAs(root.url, path, root.isLocalFile)
    }
    SaveToast { id: toast; objectName: "saveToast"; width: Math.min(implicitWidth, frame.width - 16); anchors.bottom: frame.bottom; anchors.horizontalCenter: frame.horizontalCenter; anchors.bottomMargin: ZorvaMetrics.spacingL }
}
