import QtQuick
import Zorva.Ui
import Zorva.Media

// An image line of an answer: a shimmering 300-pixel placeholder while its
// link is empty, the chat's image attachment view for an http(s) link (the
// shared image cache, its placeholder and failure tile, the viewer, the
// menu), a picture an agent made on this computer (decoded off the window's
// thread, no larger than shown), nothing for any other link.
Item {
    id: root
    property string imageSource   // "skeleton", "remote", "local" or "none"
    property url imageUrl
    property QtObject viewModel: null   // the window's chat view model, when there is one

    implicitHeight: imageSource === "none" ? 0 : content.height + 16

    Item {
        id: content
        y: 8
        width: root.width
        height: root.imageSource === "skeleton" ? 300
              : root.imageSource === "local" ? (local.item ? local.item.height : 0)
              : attachment.item ? attachment.item.height : 0

        MediaSkeletonView {
            objectName: "imageSkeleton"
            visible: root.imageSource === "skeleton"
            anchors.fill: parent
            radius: ZorvaMetrics.radiusL
        }
        Loader {
            id: local
            width: parent.width
            active: root.imageSource === "local"
            sourceComponent: Image {
                objectName: "localImage"
                width: Math.min(local.width, 480)
                height: status === Image.Ready && implicitWidth > 0 ? width * implicitHeight / implicitWidth : 0
                source: root.imageUrl
                asynchronous: true
                cache: false
                fillMode: Image.PreserveAspectFit
                sourceSize.width: 960
            }
        }
        Loader {
            id: attachment
            width: parent.width
            active: root.imageSource === "remote"
            sourceComponent: ImageAttachmentView {
                objectName: "imageAttachment"
                width: attachment.width
                height: implicitHeight
                url: root.imageUrl
                viewModel: root.viewModel
            }
        }
    }
}
