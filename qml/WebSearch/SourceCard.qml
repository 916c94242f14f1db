import QtQuick
import Zorva.Ui

// A page found, in the answer tab's strip: favicon, site and title.
PlainButton {
    id: root
    property var result: ({})
    signal openRequested(string address)

    implicitWidth: 180
    implicitHeight: 100
    padding: 10
    onClicked: root.openRequested(root.result.url)

    background: Rectangle {
        radius: ZorvaMetrics.radiusL
        color: Qt.rgba(ZorvaColor.surface.r, ZorvaColor.surface.g, ZorvaColor.surface.b, root.hovered ? 0.9 : 0.6)
    }
    contentItem: Column {
        spacing: ZorvaMetrics.spacingXS
        Row {
            spacing: ZorvaMetrics.spacingXS
            width: parent.width
            FaviconView {
                anchors.verticalCenter: parent.verticalCenter
                cornerRadius: 3
                source: root.result.favicon || ""
                size: 14
                globeColor: ZorvaColor.textTertiary
            }
            ZorvaText {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 18
                text: root.result.domain || ""
                style: ZorvaFont.caption1
                color: ZorvaColor.textSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        ZorvaText {
            width: parent.width
            text: root.result.title || ""
            style: ZorvaFont.caption1
            weight: Font.Medium
            color: ZorvaColor.textPrimary
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusL }
}
