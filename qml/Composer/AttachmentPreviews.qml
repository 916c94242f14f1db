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
    readonly property var files: composer ? composer.attachments : []
    spacing: 0
    visible: editImage.length > 0 || files.length > 0

    // The image to edit.
    Item {
        objectName: "editImagePreview"
        visible: root.editImage.length > 0
        Layout.topMargin: 8
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        implicitWidth: 60 + 4
        implicitHeight: 60 + 4
        CachedImageThumbnail {
            x: 0
            y: 4
            url: root.editImage
        }
        ThumbnailCloseButton {
            objectName: "editImageRemove"
            // The thumbnail's top-trailing corner, 4 right and 4 up.
            x: 60 - width + 4
            y: 0
            onClicked: root.composer.removeEditImage()
        }
    }

    // The pending files, in the order added.
    ScrollView {
        objectName: "attachmentRow"
        visible: root.files.length > 0
        Layout.fillWidth: true
        Layout.topMargin: root.editImage.length > 0 ? 0 : 8
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        implicitHeight: fileRow.implicitHeight
        contentWidth: fileRow.implicitWidth
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        ScrollBar.vertical.policy: ScrollBar.AlwaysOff
        clip: true

        Row {
            id: fileRow
            spacing: 12
            topPadding: 8
            rightPadding: 4

            Repeater {
                model: root.files
                delegate: Loader {
                    id: entry
                    required property var modelData
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    sourceComponent: entry.modelData.isImage ? imageItem : fileItem
                    Component {
                        id: imageItem
                        Item {
                            objectName: "imageAttachment"
                            implicitWidth: 60 + 6
                            implicitHeight: 60 + 6
                            ThumbnailView {
                                x: 0
                                y: 6
                                width: 60
                                height: 60
                                localURL: entry.modelData.localURL
                            }
                            ThumbnailCloseButton {
                                objectName: "imageAttachmentRemove"
                                // 6 right and 6 up of the corner.
                                x: 60 - width + 6
                                y: 0
                                onClicked: root.composer.removeAttachment(entry.modelData.id)
                            }
                        }
                    }
                    Component {
                        id: fileItem
                        FileAttachmentChip {
                            objectName: "fileAttachmentChip"
                            filename: entry.modelData.filename
                            iconName: entry.modelData.iconName
                            onRemove: root.composer.removeAttachment(entry.modelData.id)
                        }
                    }
                }
            }
        }
    }
}
