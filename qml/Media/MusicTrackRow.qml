import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Media

// One generated music track: a round cover with a play symbol, the title on
// one line, the length and "ZorvaNet" under it, a chevron. A click, Return
// or Space plays the list from this track.
PlainButton {
    id: root
    required property string title
    required property url coverUrl
    required property string subtitle
    signal play()
    onClicked: root.play()
    Accessible.name: title

    padding: ZorvaMetrics.spacingL
    background: Rectangle {
        radius: ZorvaMetrics.radiusXXL
        color: root.hovered ? ZorvaColor.hoverFill : ZorvaColor.surface
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusXXL }
    contentItem: RowLayout {
        spacing: ZorvaMetrics.spacingL
        Item {
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            CachedImage {
                id: cover
                url: root.coverUrl
                store: CachedImage.Gallery
                // Qt.size() makes a QSizeF, which the engine turns into the QSize this
                // takes; Qt 6.4's qmllint does not know that conversion.
                maxPixelSize: Qt.size(96, 96) // qmllint disable type
                Component.onCompleted: if (String(root.coverUrl).length > 0) load()
            }
            Rectangle {
                anchors.fill: parent
                radius: 24
                color: ZorvaColor.withOpacity(ZorvaColor.primaryPurple, 0.3)
            }
            MediaImage {
                anchors.fill: parent
                visible: cover.hasImage
                // A QImage, a type Qt 6.4's qmllint does not know.
                image: cover.image // qmllint disable type
                fill: true
                radius: 24
            }
            Rectangle { anchors.fill: parent; radius: 24; color: ZorvaColor.scrim(0.4) }
            SymbolIcon { anchors.centerIn: parent; systemName: "play.fill"; pixelSize: ZorvaMetrics.iconL; color: ZorvaColor.onFill }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingXXS
            ZorvaText {
                objectName: "trackTitle"
                Layout.fillWidth: true
                text: root.title
                style: ZorvaFont.subheadline
                weight: Font.Medium
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            ZorvaText {
                objectName: "trackSubtitle"
                Layout.fillWidth: true
                text: root.subtitle
                style: ZorvaFont.caption1
                color: ZorvaColor.textSecondary
                elide: Text.ElideRight
            }
        }
        SymbolIcon { systemName: "chevron.right"; pixelSize: 13; color: ZorvaColor.textSecondary }
    }
}
