import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// The service's error that ended an answer, under the answer at the foot of
// the chat for as long as the chat view model holds it (it clears it after
// a few seconds, or with the next question). Over the transcript, not in its
// list: the text already streamed stays as it came.
Rectangle {
    id: root
    // The text to show; empty hides the banner.
    property string text: ""
    readonly property bool shown: text.length > 0

    implicitHeight: row.implicitHeight + 24
    radius: ZorvaMetrics.radiusML
    color: ZorvaColor.background
    visible: opacity > 0
    opacity: shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.text

    // The last text stays while the banner fades out.
    property string lastText: ""
    onTextChanged: if (text.length > 0) lastText = text

    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: ZorvaColor.withOpacity(ZorvaColor.warning, 0.15)
        border.width: 1
        border.color: ZorvaColor.withOpacity(ZorvaColor.warning, 0.35)
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: ZorvaMetrics.spacingL
        spacing: ZorvaMetrics.spacingM
        AppIcon {
            Layout.alignment: Qt.AlignTop
            systemName: "exclamationmark.triangle.fill"
            size: ZorvaMetrics.iconL
            color: ZorvaColor.warning
        }
        ZorvaText {
            objectName: "generationErrorText"
            Layout.fillWidth: true
            text: root.lastText
            style: ZorvaFont.subheadline
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            color: ZorvaColor.textPrimary
        }
    }
}
