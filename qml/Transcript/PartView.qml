import QtQuick
import Zorva.Ui
import Zorva.Content
import Zorva.Artifacts
import Zorva.Media
import Zorva.WebSearch
import Zorva.Transcript

// One shown part of a message, by the view its model row names.
Item {
    id: part
    required property int index
    required property string view
    required property bool streaming
    // Read only where a view shows it: a streamed answer's text is not copied
    // into the script engine on every chunk (its text view reads the parts
    // model's row in C++).
    required property var model
    required property var url
    required property string filename
    required property string mimetype
    required property var artifact
    required property var search
    required property real skeletonHeight
    required property QtObject controller
    // The model this part is a row of.
    property var partsModel: null
    property bool alignRight: false

    objectName: "part_" + view
    implicitHeight: loader.item ? (loader.item as Item).height : 0
    height: implicitHeight

    Loader {
        id: loader
        objectName: "partLoader"
        width: part.width
        sourceComponent: {
            switch (part.view) {
            case "typingIndicator":
            case "streamingText":
            case "markdown": return textPart
            case "thinking": return thinkingPart
            case "artifact": return artifactPart
            case "file": return filePart
            case "userImage": return userImagePart
            case "fileSkeleton": return fileSkeletonPart
            case "mediaSkeleton": return mediaSkeletonPart
            case "music": return musicPart
            case "image": return imagePart
            case "video": return videoPart
            case "searchResults": return searchResultsPart
            case "searchInProgress": return searchProgressPart
            default: return null
            }
        }
    }

    // The views read the part across their components; a Loader cannot make
    // bound components in Qt 6.4 (docs/architecture.md, the UI kit).
    // qmllint disable unqualified
    Component {
        id: textPart
        TypewriterText {
            width: loader.width
            textModel: part.partsModel
            textRow: part.index
            streaming: part.streaming || part.view === "typingIndicator"
            viewModel: part.controller ? part.controller.chat : null
        }
    }
    Component {
        id: thinkingPart
        ThinkingContentView { width: loader.width; text: part.model.text }
    }
    Component {
        id: artifactPart
        Item {
            width: loader.width
            height: card.implicitHeight
            ArtifactCardView {
                id: card
                width: Math.min(loader.width, 420)
                artifact: part.artifact
                isGenerating: part.streaming
                onTapped: part.controller.openArtifact(part.artifact.id, part.artifact)
            }
        }
    }
    Component {
        id: filePart
        Item {
            width: loader.width
            height: fileCard.height
            FileAttachmentCard {
                id: fileCard
                anchors.right: part.alignRight ? parent.right : undefined
                width: Math.min(loader.width, 300)
                url: part.url
                filename: part.filename
                mimetype: part.mimetype
            }
        }
    }
    Component {
        id: userImagePart
        Item {
            width: loader.width
            height: picture.height
            UserAttachedImageView {
                id: picture
                anchors.right: parent.right
                url: part.url
                chat: part.controller.chat
            }
        }
    }
    Component {
        id: fileSkeletonPart
        Item { width: loader.width; height: skeleton.height; FileGenerationSkeletonView { id: skeleton } }
    }
    Component {
        id: mediaSkeletonPart
        MediaPlaceholder { width: loader.width; height: part.skeletonHeight; shimmer: true }
    }
    Component {
        id: musicPart
        MusicRow { width: loader.width; url: part.url }
    }
    Component {
        id: imagePart
        ImageAttachmentView {
            // By the part's id: the view has a `loader` of its own, which Qt
            // 6.4's lint would take that name for.
            width: part.width
            url: part.url
            viewModel: part.controller ? part.controller.chat : null
        }
    }
    Component {
        id: videoPart
        VideoAttachmentView { width: loader.width; url: part.url }
    }
    Component {
        id: searchProgressPart
        WebSearchInProgressView { width: loader.width; height: implicitHeight; query: part.model.text }
    }
    Component {
        id: searchResultsPart
        WebSearchResultsView { width: loader.width; height: implicitHeight; payload: part.search }
    }
    // qmllint enable unqualified
}
