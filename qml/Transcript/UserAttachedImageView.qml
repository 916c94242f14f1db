pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import Zorva.Ui
import Zorva.Media
import Zorva.Transcript

// A picture the user sent, through the chat's image cache: scaled to fit
// 240 × 240 with rounded corners inside an 8 px frame; a spinner while it
// loads, a broken-picture mark when it cannot. A click opens the full-window
// viewer; the menu puts it back into the composer for editing or copies it.
PlainButton {
    id: root
    objectName: "userImage"
    property url url
    property ChatViewModel chat: null
    readonly property url source: TranscriptFormat.userImageSource(url)
    readonly property bool loaded: picture.hasImage
    readonly property bool failed: picture.failed || String(source).length === 0
    // Width and height of the picture fitted into 240 × 240.
    readonly property real ratio: Math.max(0.01, picture.aspectRatio)
    readonly property real shownWidth: ratio >= 1 ? 240 : 240 * ratio
    readonly property real shownHeight: shownWidth / ratio
    property bool copyWhenLoaded: false

    padding: ZorvaMetrics.spacingM
    activeFocusOnTab: true
    Accessible.name: "Изображение"
    // Return and Enter press it as a PlainButton: a handler of their own here would run as well.
    // The picture is a QImage, a type Qt 6.4's qmllint does not know.
    onClicked: if (root.loaded) ImageViewer.show(root.url, picture.image, root.chat) // qmllint disable type
    Keys.onMenuPressed: ensureMenu().popup()
    // Made on first use: a menu costs more to make than the picture's frame.
    property Basic.Menu menu: null
    function ensureMenu() {
        if (!menu) menu = menuComponent.createObject(root, { parent: root })
        return menu
    }

    CachedImage {
        id: picture
        url: root.source
        // Only a staged attachment gets this far as a local file.
        allowLocalFile: true
        onUrlChanged: load()
        Component.onCompleted: load()
        onHasImageChanged: if (hasImage && root.copyWhenLoaded) root.copy()
    }
    function copy() {
        root.copyWhenLoaded = !root.loaded
        if (root.loaded) TranscriptFormat.copyImage(picture.image) // qmllint disable type
        else picture.load()
    }

    background: Rectangle {
        radius: ZorvaMetrics.radiusXXL
        color: Qt.alpha(ZorvaColor.surface, 0.8)
        border.width: root.visualFocus ? 2 : 0
        border.color: ZorvaColor.primaryPurple
    }

    contentItem: Item {
        implicitWidth: root.loaded ? root.shownWidth : 200
        implicitHeight: root.loaded ? root.shownHeight : 200
        Rectangle {
            anchors.fill: parent
            visible: !root.loaded
            radius: ZorvaMetrics.radiusL
            color: ZorvaColor.secondarySurface
            Basic.BusyIndicator { anchors.centerIn: parent; running: !root.failed && !root.loaded; visible: running }
            AppIcon {
                anchors.centerIn: parent
                visible: root.failed
                systemName: "photo.badge.exclamationmark"
                size: 22
                color: ZorvaColor.textSecondary
            }
        }
        MediaImage {
            objectName: "picture"
            anchors.fill: parent
            visible: root.loaded
            image: picture.image // qmllint disable type
            radius: ZorvaMetrics.radiusL
        }
    }

    ContextMenuArea { onRequested: root.ensureMenu().popup() }
    Component {
        id: menuComponent
        Basic.Menu {
            id: imageMenu
            // Tooltips hide while any menu of the application is open.
            onOpened: MenuTracking.menuOpened(imageMenu)
            onClosed: MenuTracking.menuClosed(imageMenu)
            Basic.MenuItem {
                text: "Редактировать"
                onTriggered: if (root.chat) root.chat.setEditImage(String(root.url), "")
            }
            Basic.MenuItem {
                text: "Копировать"
                onTriggered: root.copy()
            }
        }
    }
}
