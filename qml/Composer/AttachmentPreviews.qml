import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Composer

// What the next message carries besides its text: the image to edit above
// the row of pending files (image files as thumbnails, others as chips).
// Each has a cross that removes it.
ColumnLayout {
    id: root
    property ComposerController composer: null
    readonly property string editImage: composer ? composer.editImageUrl : ""
    readonly property var fileModel: composer ? composer.attachmentModel : null
    readonly property int fileCount: fileModel ? fileModel.count : 0
    spacing: 0
    visible: editImage.length > 0 || fileCount > 0

    // The image to edit.
    Item {
        objectName: "editImagePreview"
        visible: root.editImage.length > 0
        Layout.topMargin: ZorvaMetrics.spacingM
        Layout.leftMargin: ZorvaMetrics.spacingL
        Layout.rightMargin: ZorvaMetrics.spacingL
        implicitWidth: 60 + 4
        implicitHeight: 60 + 4
        // The cross sits on the thumbnail's top-trailing corner, 4 right and
        // 4 up of it: the item is that much larger than the thumbnail.
        ThumbnailView {
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            width: 60
            height: 60
            radius: ZorvaMetrics.radiusM
            showsProgress: true
            url: root.editImage
        }
        ThumbnailCloseButton {
            objectName: "editImageRemove"
            anchors.right: parent.right
            anchors.top: parent.top
            onClicked: root.composer.removeEditImage()
        }
    }

    // The pending files, in the order added: a list that builds only the
    // items in view, and one new item per file added.
    ListView {
        id: fileRow
        objectName: "attachmentRow"
        visible: root.fileCount > 0
        Layout.fillWidth: true
        Layout.topMargin: root.editImage.length > 0 ? 0 : 8
        Layout.leftMargin: ZorvaMetrics.spacingL
        Layout.rightMargin: ZorvaMetrics.spacingL
        // Thumbnails are 66 high with their cross, chips less: the row is
        // as high as a thumbnail.
        implicitHeight: 60 + 6 + 8
        orientation: ListView.Horizontal
        spacing: ZorvaMetrics.spacingL
        rightMargin: ZorvaMetrics.spacingXS
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: false
        model: root.fileModel

        delegate: Loader {
            id: entry
            required property string attachmentId
            required property string filename
            required property bool isImage
            required property string iconName
            required property string localURL
            height: ListView.view ? ListView.view.height : implicitHeight
            sourceComponent: entry.isImage ? imageItem : fileItem
            // The parts read the delegate across their components; this Loader
            // cannot make bound components in Qt 6.4 (docs/architecture.md, the UI kit).
            // qmllint disable unqualified
            Component {
                id: imageItem
                // The cross sits 6 right and 6 up of the thumbnail's
                // top-trailing corner, below the row's top gap.
                Item {
                    objectName: "imageAttachment"
                    implicitWidth: 60 + 6
                    implicitHeight: 60 + 6 + 8
                    ThumbnailView {
                        anchors.left: parent.left
                        anchors.bottom: parent.bottom
                        width: 60
                        height: 60
                        url: entry.localURL
                    }
                    ThumbnailCloseButton {
                        objectName: "imageAttachmentRemove"
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.topMargin: ZorvaMetrics.spacingM
                        onClicked: root.composer.removeAttachment(entry.attachmentId)
                    }
                }
            }
            Component {
                id: fileItem
                Item {
                    implicitWidth: chip.implicitWidth
                    implicitHeight: 60 + 6 + 8
                    FileAttachmentChip {
                        id: chip
                        objectName: "fileAttachmentChip"
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.verticalCenterOffset: 7
                        filename: entry.filename
                        iconName: entry.iconName
                        onRemove: root.composer.removeAttachment(entry.attachmentId)
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
