import QtQuick
import Zorva.Ui
import Zorva.Media

// An image line of an answer: a shimmering 300-pixel placeholder while its
// link is empty, the chat's image attachment view for an http(s) link (the
// shared image cache, its placeholder and failure tile, the viewer, the
// menu), a picture an agent made on this computer (decoded off the window's
// thread, no larger than shown), nothing for any other link. A linked image
// (a badge) opens its web page on a click, or on Return or Space once it
// has the focus; its menu stays on the right button.
Item {
    id: root
    property string imageSource   // "skeleton", "remote", "local" or "none"
    property url imageUrl
    property url imageLink        // the page a click opens; empty when the image is not linked
    readonly property bool linked: String(imageLink) !== "" && imageSource !== "none"
    property QtObject viewModel: null   // the window's chat view model, when there is one

    implicitHeight: imageSource === "none" ? 0 : content.height + 16

    Item {
        id: content
        y: 8
        width: root.width
        height: root.imageSource === "skeleton" ? 300
              : root.imageSource === "local" ? (local.item ? (local.item as Item).height : 0)
              : attachment.item ? (attachment.item as Item).height : 0

        MediaSkeletonView {
            objectName: "imageSkeleton"
            visible: root.imageSource === "skeleton"
            anchors.fill: parent
            radius: ZorvaMetrics.radiusL
        }
        // The pictures read the view across their components; a Loader cannot
        // make bound components in Qt 6.4 (docs/architecture.md, the UI kit).
        // qmllint disable unqualified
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
                // The link takes the focus in its place: Return opens the page, not the viewer.
                activeFocusOnTab: !root.linked
            }
        }
        // qmllint enable unqualified
        MouseArea {
            objectName: "imageLink"
            anchors.fill: parent
            visible: root.linked
            enabled: root.linked
            acceptedButtons: Qt.LeftButton
            cursorShape: Qt.PointingHandCursor
            activeFocusOnTab: root.linked
            onClicked: DesignTables.openLink(root.imageLink)
            Keys.onReturnPressed: DesignTables.openLink(root.imageLink)
            Keys.onSpacePressed: DesignTables.openLink(root.imageLink)
            Accessible.role: Accessible.Link
            Accessible.name: "Открыть ссылку"
            Rectangle {
                anchors.fill: parent
                radius: ZorvaMetrics.radiusL
                color: "transparent"
                border.width: parent.activeFocus ? 2 : 0
                border.color: ZorvaColor.accentAdaptive
            }
        }
    }
}
