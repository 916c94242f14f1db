import QtQuick
import Zorva.Ui

// An image of an answer: a shimmering 300-pixel placeholder while its link
// is empty, the picture for an http(s) link, nothing for any other link.
Item {
    id: root
    property string imageSource   // "skeleton", "remote" or "none"
    property url imageUrl

    implicitHeight: imageSource === "none" ? 0 : content.height + 16

    Item {
        id: content
        y: 8
        width: root.width
        height: root.imageSource === "skeleton" ? 300
              : picture.status === Image.Ready ? picture.paintedHeight
              : 120

        Rectangle {
            visible: root.imageSource === "skeleton" || picture.status !== Image.Ready
            anchors.fill: parent
            radius: 12
            color: ZorvaColor.secondarySurface
            clip: true
            ShimmerEffect {
                visible: root.imageSource === "skeleton" || picture.status === Image.Loading
            }
            AppIcon {
                anchors.centerIn: parent
                systemName: picture.status === Image.Error ? "photo" : "photo.fill"
                size: 32
                color: ZorvaColor.textTertiary
            }
        }

        Image {
            id: picture
            objectName: "picture"
            width: Math.min(root.width, sourceSize.width > 0 ? sourceSize.width : root.width)
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            cache: true
            source: root.imageSource === "remote" ? root.imageUrl : ""
        }
    }
}
