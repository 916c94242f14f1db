import QtQuick
import Zorva.Ui
import Zorva.WebSearch
import Zorva.Content

// One answer paragraph: its text, then either its citation chips or, when
// the text cites nothing, the badges of its numbered sources.
Column {
    id: root
    property var item: ({})
    signal openRequested(string address)
    spacing: 8

    // Inline markdown only (emphasis, strong, code, links), styled in C++:
    // nothing of the text is read as HTML or loads an image.
    TextEdit {
        id: paragraph
        objectName: "paragraph"
        width: root.width
        readOnly: true
        selectByMouse: true
        activeFocusOnPress: false
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.RichText
        color: ZorvaColor.textPrimary
        onLinkActivated: (link) => root.openRequested(link)
        StyledTextFill {
            document: paragraph.textDocument
            kind: "cell"
            text: root.item.text || ""
            textColor: ZorvaColor.textPrimary
            dark: ZorvaColor.dark
        }
    }
    Column {
        visible: (root.item.chips || []).length > 0
        width: root.width
        topPadding: 4
        spacing: 8
        Rectangle {
            width: parent.width
            height: 1
            color: Qt.rgba(ZorvaColor.textTertiary.r, ZorvaColor.textTertiary.g, ZorvaColor.textTertiary.b, 0.3)
        }
        Flow {
            objectName: "chips"
            width: parent.width
            spacing: 6
            Repeater {
                model: root.item.chips || []
                CitationChip {
                    chip: modelData
                    onOpenRequested: (address) => root.openRequested(address)
                }
            }
        }
    }
    Flow {
        objectName: "badges"
        visible: (root.item.chips || []).length === 0 && (root.item.badges || []).length > 0
        width: root.width
        spacing: 4
        Repeater {
            model: root.item.badges || []
            SourceDomainBadge {
                badge: modelData
                onOpenRequested: (address) => root.openRequested(address)
            }
        }
    }
}
