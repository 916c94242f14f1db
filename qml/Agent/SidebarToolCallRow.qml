import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui

// One line of the tasks list: a spinner or a green dot, the tool's symbol,
// name and input; once done its duration, and a finished call with output
// opens the start of it below. `call`: a tasks row of AgentSidebarModel.
Rectangle {
    id: root
    property var call: ({})
    property bool showOutput: false
    readonly property bool canOpen: call.isComplete === true && call.hasOutput === true

    implicitHeight: column.implicitHeight
    radius: 6
    color: call.isComplete ? "transparent" : ZorvaColor.withOpacity(ZorvaColor.surface, 0.3)

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        PlainButton {
            id: header
            objectName: "sidebarCallHeader"
            Layout.fillWidth: true
            Accessible.name: root.call.toolName || ""
            leftPadding: 8
            rightPadding: 8
            topPadding: 6
            bottomPadding: 6
            onClicked: if (root.canOpen) root.showOutput = !root.showOutput
            contentItem: RowLayout {
                spacing: 8
                Item {
                    Layout.preferredWidth: 6
                    Layout.preferredHeight: 12
                    Rectangle {
                        anchors.centerIn: parent
                        visible: root.call.isComplete === true
                        width: 6
                        height: 6
                        radius: 3
                        color: Qt.rgba(34 / 255, 197 / 255, 94 / 255, 0.8)
                    }
                    BusyIndicator {
                        anchors.centerIn: parent
                        visible: root.call.isComplete !== true
                        running: visible
                        width: 12
                        height: 12
                        padding: 0
                    }
                }
                AppIcon {
                    Layout.preferredWidth: 14
                    systemName: root.call.icon || "gearshape"
                    size: 11
                    color: root.call.isComplete ? ZorvaColor.textSecondary : ZorvaColor.accentAdaptive
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    ZorvaText {
                        objectName: "sidebarCallName"
                        Layout.fillWidth: true
                        text: root.call.toolName || ""
                        style: ZorvaFont.caption1
                        weight: Font.Medium
                        elide: Text.ElideRight
                    }
                    ZorvaText {
                        objectName: "sidebarCallInput"
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: root.call.inputSummary || ""
                        style: ZorvaFont.codeFootnote
                        color: ZorvaColor.textTertiary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                ColumnLayout {
                    visible: root.call.isComplete === true
                    spacing: 1
                    ZorvaText {
                        objectName: "sidebarCallDuration"
                        Layout.alignment: Qt.AlignRight
                        visible: text.length > 0
                        text: root.call.durationText || ""
                        style: ZorvaFont.codeMicro
                        color: ZorvaColor.textTertiary
                    }
                    AppIcon {
                        Layout.alignment: Qt.AlignRight
                        visible: root.call.hasOutput === true
                        systemName: root.showOutput ? "chevron.up" : "chevron.down"
                        size: 9
                        color: ZorvaColor.textTertiary
                    }
                }
            }
            FocusRing { cornerRadius: 6 }
        }

        Rectangle {
            objectName: "sidebarCallOutput"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.bottomMargin: 4
            visible: root.showOutput && root.call.hasOutput === true
            opacity: visible ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
            implicitHeight: visible ? Math.min(150, outputText.implicitHeight + 16) : 0
            radius: 6
            color: ZorvaColor.codeBlockBackground
            clip: true
            Flickable {
                id: flick
                anchors.fill: parent
                contentHeight: outputText.implicitHeight + 16
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                TextEdit {
                    id: outputText
                    x: 8
                    y: 8
                    width: flick.width - 16
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.WrapAnywhere
                    text: root.showOutput ? (root.call.outputShown || "") : ""
                    font: ZorvaFont.codeFootnote
                    color: ZorvaColor.textSecondary
                    selectionColor: ZorvaColor.selectionPurple
                }
            }
        }
    }
}
