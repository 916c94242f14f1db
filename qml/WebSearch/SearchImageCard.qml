import QtQuick
import Zorva.Ui
import Zorva.Media

// A found image: 100 × 100 in the strip ("small"), 150 high and as wide as
// its cell in the images tab ("large"), filling its frame with rounded
// corners. Loaded through the small store of web-search pictures, apart
// from the chat's.
PlainButton {
    id: root
    property var image: ({})
    property string size: "small"
    signal openRequested(string address)

    implicitWidth: size === "small" ? 100 : 150
    implicitHeight: size === "small" ? 100 : 150
    onClicked: root.openRequested(root.image.url)

    background: Item {
    }
    contentItem: Rectangle {
        radius: ZorvaMetrics.radiusML
        clip: true
        color: "transparent"
        CachedImage {
            id: loader
            url: root.image.source || ""
            store: CachedImage.Web
            Component.onCompleted: load()
        }
        // Drawn with its own rounded clip: an item's clip is square.
        MediaImage {
            objectName: "thumbnail"
            anchors.fill: parent
            // A QImage, a type Qt 6.4's qmllint does not know.
            image: loader.image // qmllint disable type
            fill: true
            radius: ZorvaMetrics.radiusML
            visible: loader.hasImage
        }
        ImageSkeletonView {
            anchors.fill: parent
            visible: loader.isLoading
        }
        Rectangle {
            anchors.fill: parent
            radius: ZorvaMetrics.radiusML
            visible: !loader.hasImage && !loader.isLoading
            color: ZorvaColor.surface
            SymbolIcon {
                anchors.centerIn: parent
                systemName: "photo"
                pixelSize: ZorvaMetrics.iconXL
                color: ZorvaColor.textTertiary
            }
        }
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusML }
}
