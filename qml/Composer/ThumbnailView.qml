import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui
import Zorva.Media

// A thumbnail of an image (the user's own file, or a picture to edit, which
// may be the service's), filled and cut to rounded corners, through the
// chat's image store (a memory hit shows at once, a file is read off the UI
// thread, a new link keeps the earlier picture until the new one is there).
// Without a picture the grey tile shows "photo"; with `showsProgress` it
// shows a spinner while the picture loads and "photo" only when it cannot
// be had. The user of it sets the size.
Item {
    id: root
    property url url
    property real radius: ZorvaMetrics.radiusML
    property bool showsProgress: false
    readonly property bool hasImage: source.hasImage

    CachedImage {
        id: source
        url: root.url
        allowLocalFile: true
        Component.onCompleted: if (String(root.url).length > 0) load()
        onUrlChanged: if (String(root.url).length > 0) load()
    }
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: ZorvaColor.secondarySurface
        visible: !root.hasImage
        AppIcon {
            anchors.centerIn: parent
            visible: !root.showsProgress || source.failed
            systemName: "photo"
            size: ZorvaMetrics.iconXL
            color: ZorvaColor.textTertiary
        }
        BusyIndicator {
            anchors.centerIn: parent
            visible: root.showsProgress && !source.failed
            running: visible
            scale: 0.6
        }
    }
    MediaImage {
        objectName: "thumbnailImage"
        anchors.fill: parent
        visible: root.hasImage
        // A QImage, a type Qt 6.4's qmllint does not know.
        image: source.image // qmllint disable type
        fill: true
        radius: root.radius
    }
}
