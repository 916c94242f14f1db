import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Artifacts

// An artifact in the transcript: icon by kind, title, kind label, a version
// badge from the second version on, and a spinner while the answer streams
// (a chevron once done). Clicking anywhere runs `tapped`.
PlainButton {
    id: card
    // { id, title, kind, text, version }
    property var artifact: ({})
    property bool isGenerating: false
    signal tapped()

    readonly property string kind: artifact.kind !== undefined ? artifact.kind : ""
    readonly property string badge: ArtifactFormat.versionBadge(artifact.version)

    padding: ZorvaMetrics.spacingL
    activeFocusOnTab: true
    // Return and Enter press it as a PlainButton: a handler of their own here would run as well.
    onClicked: card.tapped()

    background: Rectangle {
        radius: ZorvaMetrics.radiusL
        color: Qt.alpha(ZorvaColor.secondarySurface, 0.5)
        border.width: card.visualFocus ? 2 : 1
        border.color: card.visualFocus ? ZorvaColor.primaryPurple : ZorvaColor.border
        antialiasing: true
    }

    contentItem: RowLayout {
        spacing: ZorvaMetrics.spacingL

        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: ZorvaMetrics.radiusM
            color: Qt.alpha(ZorvaColor.primaryPurple, 0.15)
            ZorvaIcon {
                objectName: "kindIcon"
                anchors.centerIn: parent
                name: ArtifactFormat.iconAsset(card.kind)
                size: 22
                color: ZorvaColor.primaryPurple
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingXS
            ZorvaText {
                Layout.fillWidth: true
                text: card.artifact.title !== undefined ? card.artifact.title : ""
                style: ZorvaFont.subheadline
                weight: Font.Medium
                color: ZorvaColor.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            RowLayout {
                spacing: ZorvaMetrics.spacingS
                ZorvaText {
                    text: ArtifactFormat.kindLabel(card.kind)
                    style: ZorvaFont.caption1
                    color: ZorvaColor.textSecondary
                }
                Rectangle {
                    visible: card.badge !== ""
                    implicitWidth: badgeText.implicitWidth + 12
                    implicitHeight: badgeText.implicitHeight + 4
                    radius: ZorvaMetrics.radiusXS
                    color: ZorvaColor.secondarySurface
                    ZorvaText {
                        id: badgeText
                        anchors.centerIn: parent
                        text: card.badge
                        style: ZorvaFont.caption2
                        color: ZorvaColor.textTertiary
                    }
                }
            }
        }

        Item {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            Basic.BusyIndicator {
                anchors.centerIn: parent
                visible: card.isGenerating
                running: visible
                width: 24
                height: 24
                scale: 0.8
                palette.dark: ZorvaColor.primaryPurple
            }
            ZorvaIcon {
                anchors.centerIn: parent
                visible: !card.isGenerating
                name: "ChevronRight"
                size: ZorvaMetrics.iconM
                color: ZorvaColor.textTertiary
            }
        }
    }
}
