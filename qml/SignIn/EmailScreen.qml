import QtQuick
import Zorva.Ui
import Zorva.SignIn

// "Вход по Email": reached by going back from the code screen.
Item {
    id: root
    required property LoginFlow flow
    readonly property AuthViewModel auth: flow.auth
    readonly property color accent: DesignTables.paletteColor("accentAdaptive", true)

    Connections {
        target: root.flow
        function onIsEmailFocusedChanged() {
            if (root.flow.isEmailFocused) emailField.forceActiveFocus()
        }
    }
    Component.onCompleted: if (flow.isEmailFocused) emailField.forceActiveFocus()

    BackButton {
        objectName: "backButton"
        x: 20
        y: 16
        onClicked: root.flow.backFromEmail()
    }

    Column {
        x: 24
        width: parent.width - 48
        y: 16 + 44 + 32 + Math.max(0, (root.height - 92 - height - 64) / 3)
        spacing: 24

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Вход по Email"
                font.family: ZorvaFont.family
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: "white"
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Введите email для получения кода"
                font.family: ZorvaFont.family
                font.pixelSize: 14
                color: Qt.rgba(1, 1, 1, 0.7)
            }
        }
        Rectangle {
            width: parent.width
            height: 56
            radius: 28
            color: ZorvaColor.withOpacity(DesignTables.paletteColor("surface", true), 0.8)
            TextInput {
                id: emailField
                objectName: "emailField"
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                verticalAlignment: TextInput.AlignVCenter
                clip: true
                text: root.flow.emailInput
                onTextEdited: root.flow.emailInput = text
                onActiveFocusChanged: if (!activeFocus) root.flow.isEmailFocused = false
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                font.family: ZorvaFont.family
                font.pixelSize: 16
                color: "white"
                onAccepted: root.flow.submitEmail()
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: emailField.text === ""
                    text: "Email"
                    font: emailField.font
                    color: Qt.rgba(1, 1, 1, 0.4)
                }
            }
        }
        Text {
            objectName: "errorText"
            visible: root.auth.errorMessage !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.auth.errorMessage
            textFormat: Text.PlainText
            font.family: ZorvaFont.family
            font.pixelSize: 12
            color: "#EF4444"
        }
        PlainButton {
            objectName: "getCodeButton"
            width: parent.width
            height: 56
            enabled: root.flow.emailInput !== ""
            onClicked: root.flow.submitEmail()
            background: Rectangle {
                radius: 28
                color: ZorvaColor.withOpacity(root.accent, root.flow.emailInput === "" ? 0.4 : 1.0)
            }
            contentItem: Text {
                text: "Получить код"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: ZorvaFont.family
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: "white"
            }
        }
    }
}
