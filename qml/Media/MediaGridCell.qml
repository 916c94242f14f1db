import QtQuick
import QtQuick.Controls
import Zorva.Ui
import Zorva.Media

// One square of the media grid: an image (through the media section's image
// store) or a video's still with a play badge, rounded by 8. It pops in
// (0.92 → 1, fading in) 30 ms after the cell before it. A click, Return or
// Space opens the viewer; a secondary click or the Menu key opens its menu.
Item {
    id: root
    required property int index
    required property string link
    required property url url
    property bool isVideo: false
    property bool isCurrent: false
    property bool keyboardFocus: false
    // A click is waiting for this picture to open: progress shows over the cell.
    property bool opening: false
    signal activated(int index)
    readonly property bool hasPicture: isVideo ? still.hasImage : image.hasImage

    // The menu at a point of the cell (its middle when opened by the keyboard).
    // (The loaded item's menu, which the lint cannot know of the loader's object.)
    function popupMenu(x, y) {
        menuLoader.active = true
        menuLoader.item.menu.popup(root, x === undefined ? root.width / 2 : x, y === undefined ? root.height / 2 : y) // qmllint disable type
    }
    readonly property bool menuOpen: menuLoader.item !== null && menuLoader.item.menu.opened // qmllint disable type

    // Staggered appearance: once per cell. A cell whose row goes has the
    // index -1 on its way out, which is no wait.
    property bool revealed: false
    readonly property int revealDelay: Math.max(0, Math.min(root.index, 49)) * 30
    opacity: revealed ? 1 : 0
    scale: revealed ? 1 : 0.92
    Behavior on opacity { SequentialAnimation { PauseAnimation { duration: root.revealDelay }
                                               SpringAnimation { spring: 5; damping: 0.85; epsilon: 0.01 } } }
    Behavior on scale { SequentialAnimation { PauseAnimation { duration: root.revealDelay }
                                             SpringAnimation { spring: 5; damping: 0.85; epsilon: 0.001 } } }
    Component.onCompleted: {
        revealed = true
        if (isVideo) still.load(); else image.load()
    }

    CachedImage {
        id: image
        url: root.isVideo ? "" : root.url
        store: CachedImage.Gallery
        // A tile never needs more than a third of a wide window. (Qt.size()
        // makes a QSizeF, which the engine turns into the QSize this takes;
        // Qt 6.4's qmllint does not know that conversion.)
        maxPixelSize: Qt.size(Math.ceil(Math.max(root.width, 1) * 2), Math.ceil(Math.max(root.height, 1) * 2)) // qmllint disable type
    }
    VideoStill {
        id: still
        link: root.isVideo ? root.link : ""
    }
    Item {
        id: tile
        anchors.fill: parent
        Rectangle {
            id: placeholder
            objectName: "placeholder"
            anchors.fill: parent
            radius: ZorvaMetrics.radiusM
            color: ZorvaColor.secondarySurface
            visible: !root.hasPicture
            ShimmerEffect { duration: 1.2; bounce: false; running: placeholder.visible && !image.failed }
        }
        MediaImage {
            objectName: "picture"
            anchors.fill: parent
            visible: root.hasPicture
            // A QImage, a type Qt 6.4's qmllint does not know.
            image: root.isVideo ? still.image : image.image // qmllint disable type
            fill: true
            radius: ZorvaMetrics.radiusM
        }
        Rectangle {
            objectName: "playBadge"
            visible: root.isVideo
            anchors.centerIn: parent
            width: 36
            height: 36
            radius: 18
            color: ZorvaColor.overlay
            SymbolIcon {
                anchors.centerIn: parent
                anchors.horizontalCenterOffset: 1
                systemName: "play.fill"
                pixelSize: ZorvaMetrics.iconM
                color: ZorvaColor.onFill
            }
        }
    }
    Rectangle {
        objectName: "openingProgress"
        anchors.fill: parent
        radius: ZorvaMetrics.radiusM
        color: ZorvaColor.scrim(0.35)
        visible: root.opening
        BusyIndicator {
            anchors.centerIn: parent
            width: Math.min(36, parent.width / 2)
            height: width
            running: parent.visible
            // Light on the dimmed picture in either appearance.
            palette.text: ZorvaColor.onFill
            palette.dark: ZorvaColor.onFill
        }
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: -2
        radius: ZorvaMetrics.radiusML
        color: "transparent"
        border.width: 2
        border.color: ZorvaColor.systemBlue
        visible: root.isCurrent && root.keyboardFocus
    }

    Accessible.role: Accessible.Button
    Accessible.name: root.isVideo ? "Видео" : "Изображение"
    TapHandler { acceptedButtons: Qt.LeftButton; onTapped: root.activated(root.index) }
    TapHandler { acceptedButtons: Qt.RightButton; onTapped: (point) => root.popupMenu(point.position.x, point.position.y) }

    // The menu, its actions and the save dialogs are made on first use, so a
    // cell that scrolls in builds only its picture.
    // The menu's parts read the cell across their component, which the lint
    // sees only in a bound file; this one cannot be bound, since Qt 6.4 does
    // not make bound components through a Loader's sourceComponent
    // (docs/architecture.md, the UI kit).
    // qmllint disable unqualified
    Loader {
        id: menuLoader
        active: false
        sourceComponent: Item {
            property alias menu: menu
            // A save says how it went, over the cell (the grid has no room of its own).
            MediaActions {
                id: actions
                onFinished: (ok, path, error) => toast.show(ok ? "Сохранено" : error, ok)
            }
            SaveToast {
                id: toast
                objectName: "saveToast"
                parent: root
                anchors.bottom: parent ? parent.bottom : undefined
                anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
                anchors.bottomMargin: ZorvaMetrics.spacingM
                width: Math.min(implicitWidth, root.width - 8)
            }
                    Menu {
                id: menu
                objectName: "cellMenu"
                onOpened: MenuTracking.menuOpened(menu)
                onClosed: MenuTracking.menuClosed(menu)
                MenuItem {
                    text: "Копировать"; icon.name: "doc.on.doc"; visible: !root.isVideo; height: visible ? implicitHeight : 0
                    enabled: image.hasImage
                    onTriggered: actions.copyImage(image)
                }
                MenuItem {
                    text: "Сохранить в Загрузки"; icon.name: "folder.badge.plus"
                    enabled: root.isVideo ? root.url.toString().length > 0 : image.hasImage
                    onTriggered: root.isVideo ? actions.saveVideoToDownloads(root.url) : actions.saveImageToDownloads(image)
                }
                MenuItem {
                    text: "Сохранить как..."; icon.name: "arrow.down.to.line"
                    enabled: root.isVideo ? root.url.toString().length > 0 : image.hasImage
                    onTriggered: root.isVideo ? videoDialog.present() : imageDialog.present()
                }
                MenuItem {
                    text: "Копировать ссылку"; icon.name: "link"; visible: root.isVideo; height: visible ? implicitHeight : 0
                    onTriggered: actions.copyLinkText(root.link)
                }
            }
            SaveFileDialog {
                id: imageDialog
                title: "Сохранить изображение"
                suggestedName: "image.png"
                nameFilters: ["PNG (*.png)", "JPEG (*.jpg *.jpeg)"]
                onSaved: (path) => actions.saveImageAs(image, path)
            }
            SaveFileDialog {
                id: videoDialog
                title: "Сохранить видео"
                suggestedName: actions.videoFileName(root.url)
                onSaved: (path) => actions.saveVideoAs(root.url, path)
            }
        }
    }
    // qmllint enable unqualified
}
