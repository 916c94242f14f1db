import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// A page found, in the answer tab's strip: favicon, site and title.
PlainButton {
    id: root
    property var result: ({})
    signal openRequested(string address)

    implicitWidth: 180
    implicitHeight: 100
    padding: ZorvaMetrics.spacingML
    onClicked: root.openRequested(root.result.url)

    background: Rectangle {
        radius: ZorvaMetrics.radiusL
        color: ZorvaColor.withOpacity(ZorvaColor.surface, root.hovered ? 0.9 : 0.6)
    }
    contentItem: ColumnLayout {
        spacing: ZorvaMetrics.spacingXS
        RowLayout {
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingXS
            FaviconView {
                cornerRadius: 3
                source: root.result.favicon || ""
                size: 14
                globeColor: ZorvaColor.textTertiary
            }
            ZorvaText {
                Layout.fillWidth: true
                text: root.result.domain || ""
                style: ZorvaFont.caption1
                color: ZorvaColor.textSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        ZorvaText {
            Layout.fillWidth: true
            text: root.result.title || ""
            style: ZorvaFont.caption1
            weight: Font.Medium
            color: ZorvaColor.textPrimary
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        // The card is taller than what it holds: its lines stay at the top.
        Item { Layout.fillHeight: true }
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusL }
}
