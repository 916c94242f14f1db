import QtQuick
import Zorva.Ui
import Zorva.SignIn

// "Введите код": four boxes, the resend countdown and the session's error text.
Item {
    id: root
    required property LoginFlow flow
    // A one-second tick drives the countdown while true.
    property bool countdownRuns: true
    readonly property AuthViewModel auth: flow.auth
    readonly property alias countdown: countdown
    readonly property color accent: DesignTables.paletteColor("accentAdaptive", true)

    ResendCountdown { id: countdown }
    Timer {
        interval: 1000
        repeat: true
        running: root.countdownRuns
        onTriggered: countdown.tick()
    }

    // A code counts as entered each time it changes to exactly four characters.
    ChangeObserver {
        value: root.flow.codeInput
        onPerform: (value) => {
            if (DesignTables.graphemes(value).length === 4) root.flow.completeCode(value)
        }
    }

    BackButton {
        objectName: "backButton"
        x: 20
        y: 16
        onClicked: root.flow.backFromCode()
    }

    Column {
        x: 24
        width: parent.width - 48
        y: 16 + 44 + 32 + Math.max(0, (root.height - 92 - height - 64) / 3)
        spacing: 24

        Column {
            width: parent.width
            spacing: 8
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Введите код"
                font.family: ZorvaFont.family
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: "white"
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Мы отправили код на " + root.auth.email
                textFormat: Text.PlainText
                font.family: ZorvaFont.family
                font.pixelSize: 14
                color: Qt.rgba(1, 1, 1, 0.7)
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Если не видите — проверьте спам"
                font.family: ZorvaFont.family
                font.pixelSize: 12
                color: Qt.rgba(1, 1, 1, 0.5)
            }
        }
        PinCodeView {
            id: pin
            objectName: "pinCode"
            anchors.horizontalCenter: parent.horizontalCenter
            length: 4
            // Synced both ways by hand: the boxes write `code` themselves, which
            // would end a plain binding, and the flow empties it after a wrong code.
            Component.onCompleted: code = root.flow.codeInput
            onCodeChanged: if (root.flow.codeInput !== code) root.flow.codeInput = code
            Connections {
                target: root.flow
                function onCodeInputChanged() {
                    if (pin.code !== root.flow.codeInput) pin.code = root.flow.codeInput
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
        Item {
            width: parent.width
            height: 20
            Text {
                objectName: "countdownText"
                anchors.centerIn: parent
                visible: countdown.timerActive
                text: "Отправить повторно через " + countdown.resendTimer + " сек"
                font.family: ZorvaFont.family
                font.pixelSize: 14
                color: Qt.rgba(1, 1, 1, 0.5)
            }
            PlainButton {
                objectName: "resendButton"
                anchors.centerIn: parent
                visible: !countdown.timerActive
                contentItem: Text {
                    text: "Отправить повторно"
                    font.family: ZorvaFont.family
                    font.pixelSize: 14
                    color: root.accent
                }
                onClicked: {
                    root.flow.resendCode()
                    countdown.restart()
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
        }
    }
}
