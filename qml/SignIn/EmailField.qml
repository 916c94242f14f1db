import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.SignIn

// The flow's e-mail field: a box with the "Email" placeholder, tied to the
// flow's address and focus flag both ways (a sent address takes the focus off
// it), Return sends, and the flow's reason for refusing the address right
// under the box. The start screen draws a small box, the e-mail screen a
// capsule; the rest is the same.
ColumnLayout {
    id: root
    required property LoginFlow flow
    required property SignInPalette colors
    property alias boxName: box.objectName
    property real boxHeight: 36
    property real boxRadius: ZorvaMetrics.radiusM
    property color boxFill: colors.ink(0.04)
    // The ink of the box's border at rest; 0 draws none, the focus always one.
    property real restingBorder: 0.12
    property real inset: 12
    property font font: ZorvaFont.subheadline
    readonly property alias input: emailField

    Connections {
        target: root.flow
        function onIsEmailFocusedChanged() {
            if (root.flow.isEmailFocused) emailField.forceActiveFocus()
            else if (emailField.activeFocus) emailField.focus = false
        }
    }

    Rectangle {
        id: box
        Layout.fillWidth: true
        implicitHeight: root.boxHeight
        radius: root.boxRadius
        color: root.boxFill
        border.width: emailField.activeFocus || root.restingBorder > 0 ? 1 : 0
        border.color: root.colors.ink(emailField.activeFocus ? 0.3 : root.restingBorder)

        TextInput {
            id: emailField
            objectName: "emailField"
            anchors.fill: parent
            anchors.leftMargin: root.inset
            anchors.rightMargin: root.inset
            verticalAlignment: TextInput.AlignVCenter
            clip: true
            activeFocusOnTab: true
            text: root.flow.emailInput
            onTextEdited: root.flow.emailInput = text
            onActiveFocusChanged: root.flow.isEmailFocused = activeFocus
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            font: root.font
            color: root.colors.ink(1)
            selectionColor: root.colors.ink(0.3)
            onAccepted: root.flow.submitEmail()

            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: emailField.text === ""
                text: "Email"
                font: emailField.font
                color: root.colors.ink(0.4)
            }
        }
    }
    ZorvaText {
        objectName: "emailErrorText"
        visible: root.flow.emailError !== ""
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: root.flow.emailError
        style: ZorvaFont.caption1
        color: root.colors.systemRed
    }
}
