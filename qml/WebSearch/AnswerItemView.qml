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
    spacing: ZorvaMetrics.spacingM

    // Inline markdown only (emphasis, strong, code, links), styled in C++:
    // nothing of the text is read as HTML or loads an image. A link opens in
    // the browser (or the mail client) through the app's link opener, which
    // takes only http, https and mailto.
    TextEdit {
        id: paragraph
        objectName: "paragraph"
        width: root.width
        readOnly: true
        selectByMouse: true
        activeFocusOnPress: false
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        color: ZorvaColor.textPrimary
        selectionColor: ZorvaColor.selectionPurple
        selectedTextColor: ZorvaColor.textPrimary
        onLinkActivated: (link) => DesignTables.openLink(link)
        StyledTextFill {
            document: paragraph.textDocument
            kind: "answer"
            text: root.item.text || ""
            dark: ZorvaColor.dark
        }
        HoverHandler {
            cursorShape: paragraph.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
        }
    }
    Column {
        visible: (root.item.chips || []).length > 0
        width: root.width
        topPadding: ZorvaMetrics.spacingXS
        spacing: ZorvaMetrics.spacingM
        Rectangle {
            width: parent.width
            height: 1
            color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.3)
        }
        Flow {
            objectName: "chips"
            width: parent.width
            spacing: ZorvaMetrics.spacingS
            Repeater {
                model: root.item.chips || []
                CitationChip {
                    required property var modelData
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
        spacing: ZorvaMetrics.spacingXS
        Repeater {
            model: root.item.badges || []
            SourceDomainBadge {
                required property var modelData
                badge: modelData
                onOpenRequested: (address) => root.openRequested(address)
            }
        }
    }
}
