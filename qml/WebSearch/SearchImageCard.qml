import QtQuick
import Zorva.Ui

// A found image: 100 × 100 in the strip ("small"), 150 high and as wide as
// its cell in the images tab ("large").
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
        radius: 10
        clip: true
        color: "transparent"
        Image {
            id: picture
            objectName: "thumbnail"
            anchors.fill: parent
            source: root.image.source || ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            visible: status === Image.Ready
        }
        ImageSkeletonView {
            anchors.fill: parent
            visible: picture.status === Image.Loading
        }
        Rectangle {
            anchors.fill: parent
            radius: 10
            visible: picture.status === Image.Error || picture.status === Image.Null
            color: ZorvaColor.surface
            SymbolIcon {
                anchors.centerIn: parent
                systemName: "photo"
                pixelSize: 20
                color: ZorvaColor.textTertiary
            }
        }
    }
    FocusRing { cornerRadius: 10 }
}
