import QtQuick
import QtQuick.Controls.Basic as Basic
import Zorva.Ui
import Zorva.Transcript

// A model's reasoning: a header with the word count that unfolds the text
// (bold and italic only) in an area at most 200 px high. Folded at first.
Rectangle {
    id: root
    objectName: "thinkingContent"
    property string text
    property bool isExpanded: false

    implicitHeight: header.height + (isExpanded ? 0.5 + area.height : 0)
    height: implicitHeight
    radius: ZorvaMetrics.radiusL
    color: Qt.alpha(ZorvaColor.surface, 0.8)
    clip: true
    Behavior on implicitHeight { NumberAnimation { duration: 250; easing.type: Easing.OutQuad } }

    PlainButton {
        id: header
        objectName: "thinkingHeader"
        width: parent.width
        leftPadding: 14
        rightPadding: 14
        topPadding: ZorvaMetrics.spacingL
        bottomPadding: ZorvaMetrics.spacingL
        activeFocusOnTab: true
        Accessible.name: "Размышления"
        // Return, Enter and Space press it as a PlainButton; a second key
        // handler here would toggle it twice.
        onClicked: root.isExpanded = !root.isExpanded

        contentItem: Row {
            spacing: ZorvaMetrics.spacingML
            AppIcon { anchors.verticalCenter: parent.verticalCenter; systemName: "lightbulb"; size: 18; color: ZorvaColor.textSecondary }
            ZorvaText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Размышления"
                color: ZorvaColor.textPrimary
                style: ZorvaFont.subheadline
                weight: Font.Medium
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: badge.implicitWidth + 12
                height: badge.implicitHeight + 4
                radius: height / 2
                color: Qt.alpha(ZorvaColor.textTertiary, 0.2)
                ZorvaText {
                    id: badge
                    objectName: "wordCount"
                    anchors.centerIn: parent
                    text: TranscriptFormat.wordCount(root.text)
                    style: ZorvaFont.caption2
                    weight: Font.Medium
                    color: ZorvaColor.textSecondary
                }
            }
        }
        AppIcon {
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            systemName: "chevron.right"
            size: ZorvaMetrics.iconS
            color: ZorvaColor.textTertiary
            rotation: root.isExpanded ? 90 : 0
            Behavior on rotation { NumberAnimation { duration: 250; easing.type: Easing.OutQuad } }
        }
        Rectangle {
            anchors.fill: parent
            visible: header.visualFocus
            color: "transparent"
            radius: ZorvaMetrics.radiusL
            border.width: 2
            border.color: ZorvaColor.primaryPurple
        }
    }

    Rectangle {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        height: 0.5
        visible: root.isExpanded
        color: Qt.alpha(ZorvaColor.textTertiary, 0.15)
    }

    Basic.ScrollView {
        id: area
        objectName: "thinkingArea"
        visible: root.isExpanded
        anchors.top: header.bottom
        anchors.topMargin: 0.5
        anchors.left: parent.left
        anchors.right: parent.right
        height: Math.min(200, body.implicitHeight + 24)
        contentWidth: availableWidth
        clip: true

        ZorvaText {
            id: body
            objectName: "thinkingText"
            x: 14
            y: 12
            width: area.availableWidth - 28
            // Formatted only while unfolded: a folded block costs nothing per chunk.
            text: root.isExpanded ? TranscriptFormat.thinkingRichText(root.text, ZorvaColor.textSecondary, ZorvaColor.textPrimary) : ""
            textFormat: Text.RichText
            wrapMode: Text.Wrap
            lineHeight: 1.3
            style: ZorvaFont.caption1
        }
    }
}
