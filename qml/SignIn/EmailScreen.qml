import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.SignIn

// "Вход по Email": reached by going back from the code screen.
FocusScope {
    id: root
    required property LoginFlow flow
    required property SignInPalette colors
    readonly property AuthViewModel auth: flow.auth

    focus: true

    // The field follows the flow's focus flag both ways (a sent address
    // takes the focus off it).
    Connections {
        target: root.flow
        function onIsEmailFocusedChanged() {
            if (root.flow.isEmailFocused) emailField.forceActiveFocus()
            else if (emailField.activeFocus) emailField.focus = false
        }
    }
    Component.onCompleted: if (flow.isEmailFocused) emailField.forceActiveFocus()

    SignInStep {
        anchors.fill: parent
        colors: root.colors
        onBack: root.flow.backFromEmail()

        ColumnLayout {
            objectName: "titleBlock"
            Layout.alignment: Qt.AlignHCenter
            spacing: ZorvaMetrics.spacingM
            ZorvaText {
                Layout.alignment: Qt.AlignHCenter
                text: "Вход по Email"
                style: ZorvaFont.title2
                weight: Font.DemiBold
                color: root.colors.ink(1)
            }
            ZorvaText {
                Layout.alignment: Qt.AlignHCenter
                text: "Введите email для получения кода"
                style: ZorvaFont.subheadline
                color: root.colors.ink(0.7)
            }
        }
        Rectangle {
            objectName: "emailCapsule"
            Layout.fillWidth: true
            implicitHeight: 56
            radius: 28
            color: root.colors.glassField
            // The capsule has no border of its own: this one shows the focus.
            border.width: emailField.activeFocus ? 1 : 0
            border.color: root.colors.ink(0.3)
            TextInput {
                id: emailField
                objectName: "emailField"
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                verticalAlignment: TextInput.AlignVCenter
                clip: true
                activeFocusOnTab: true
                text: root.flow.emailInput
                onTextEdited: root.flow.emailInput = text
                onActiveFocusChanged: root.flow.isEmailFocused = activeFocus
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                font: ZorvaFont.body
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
            color: root.colors.error
        }
        ZorvaText {
            objectName: "errorText"
            visible: root.auth.errorMessage !== ""
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.auth.errorMessage
            style: ZorvaFont.caption1
            color: root.colors.error
        }
        PlainButton {
            objectName: "getCodeButton"
            Layout.fillWidth: true
            implicitHeight: 56
            enabled: root.flow.emailInput !== ""
            onClicked: root.flow.submitEmail()
            background: Rectangle {
                radius: 28
                color: ZorvaColor.withOpacity(root.colors.accentAdaptive, root.flow.emailInput === "" ? 0.4 : 1.0)
            }
            contentItem: ZorvaText {
                text: "Получить код"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                style: ZorvaFont.body
                weight: Font.DemiBold
                color: root.colors.ink(1)
            }
            FocusRing { cornerRadius: 28; colors: root.colors }
        }
    }
}
