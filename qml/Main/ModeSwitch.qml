pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// The two-way switch between the chat side and the agent side: a knob under
// the current side's label.
Item {
    id: root
    required property bool agentSide
    signal chatPressed()
    signal agentPressed()

    implicitWidth: 130
    implicitHeight: 26
    readonly property real knobWidth: (width - 10) / 2

    Rectangle {
        objectName: "modeKnob"
        width: root.knobWidth
        height: 22
        radius: 11
        anchors.verticalCenter: parent.verticalCenter
        x: root.agentSide ? root.knobWidth + 5 : 5
        color: ZorvaColor.textPrimary
        Behavior on x { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    }

    // The labels share the knob's track, so each sits centred on its knob.
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        spacing: 0
        Repeater {
            model: [{ label: "Чат", agent: false }, { label: "Агент", agent: true }]
            delegate: PlainButton {
                id: side
                required property var modelData
                objectName: modelData.agent ? "agentModeButton" : "chatModeButton"
                readonly property bool current: root.agentSide === modelData.agent
                // Equal halves whatever the labels' own widths.
                Layout.fillWidth: true
                Layout.preferredWidth: root.knobWidth
                Layout.fillHeight: true
                focusPolicy: Qt.StrongFocus
                Accessible.name: modelData.label
                contentItem: ZorvaText {
                    text: side.modelData.label
                    style: ZorvaFont.caption1
                    weight: Font.Medium
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: side.current ? ZorvaColor.background : ZorvaColor.textSecondary
                    Behavior on color { ColorAnimation { duration: 200 } }
                }
                onClicked: modelData.agent ? root.agentPressed() : root.chatPressed()
                FocusRing { cornerRadius: 11 }
            }
        }
    }
}
