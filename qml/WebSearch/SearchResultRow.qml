import QtQuick
import Zorva.Ui

// A numbered page of the sources tab: title, site and snippet.
PlainButton {
    id: root
    property var result: ({})
    signal openRequested(string address)

    implicitHeight: row.implicitHeight + 24
    padding: ZorvaMetrics.spacingL
    onClicked: root.openRequested(root.result.url)

    background: Rectangle {
        radius: ZorvaMetrics.radiusL
        color: ZorvaColor.withOpacity(ZorvaColor.surface, root.hovered ? 0.6 : 0.3)
    }
    contentItem: Row {
        id: row
        spacing: ZorvaMetrics.spacingL
        ZorvaText {
            width: 20
            horizontalAlignment: Text.AlignHCenter
            text: String(root.result.index)
            style: ZorvaFont.caption1
            weight: Font.Bold
            color: ZorvaColor.textTertiary
        }
        Column {
            width: row.width - 32
            spacing: ZorvaMetrics.spacingXS
            ZorvaText {
                width: parent.width
                text: root.result.title || ""
                style: ZorvaFont.subheadline
                weight: Font.Medium
                color: ZorvaColor.textPrimary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Row {
                spacing: ZorvaMetrics.spacingXS
                FaviconView {
                    anchors.verticalCenter: parent.verticalCenter
                    source: root.result.favicon || ""
                    size: 12
                    globeColor: ZorvaColor.textTertiary
                }
                ZorvaText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.result.domain || ""
                    style: ZorvaFont.caption1
                    color: ZorvaColor.textTertiary
                }
            }
            ZorvaText {
                objectName: "snippet"
                visible: (root.result.content || "") !== ""
                width: parent.width
                text: root.result.content || ""
                style: ZorvaFont.caption1
                color: ZorvaColor.textSecondary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusL }
}
