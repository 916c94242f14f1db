import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.SignIn

// "Введите код": four boxes, the resend countdown and the session's error text.
FocusScope {
    id: root
    required property LoginFlow flow
    required property SignInPalette colors
    // A one-second tick drives the countdown while true.
    property bool countdownRuns: true
    readonly property AuthViewModel auth: flow.auth
    readonly property alias countdown: countdown

    focus: true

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

    SignInStep {
        anchors.fill: parent
        colors: root.colors
        onBack: root.flow.backFromCode()

        ColumnLayout {
            objectName: "titleBlock"
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingM
            ZorvaText {
                Layout.alignment: Qt.AlignHCenter
                text: "Введите код"
                style: ZorvaFont.title2
                weight: Font.DemiBold
                color: root.colors.ink(1)
            }
            ZorvaText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Мы отправили код на " + root.auth.email
                style: ZorvaFont.subheadline
                color: root.colors.ink(0.7)
            }
            ZorvaText {
                Layout.alignment: Qt.AlignHCenter
                text: "Если не видите — проверьте спам"
                style: ZorvaFont.caption1
                color: root.colors.ink(0.5)
            }
        }
        PinCodeView {
            id: pin
            objectName: "pinCode"
            Layout.alignment: Qt.AlignHCenter
            length: 4
            colors: root.colors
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
        ZorvaText {
            objectName: "errorText"
            visible: root.auth.errorMessage !== ""
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.auth.errorMessage
            style: ZorvaFont.caption1
            color: root.colors.systemRed
        }
        Item {
            Layout.fillWidth: true
            implicitHeight: Math.max(countdownText.implicitHeight, resend.implicitHeight)
            ZorvaText {
                id: countdownText
                objectName: "countdownText"
                anchors.centerIn: parent
                visible: countdown.timerActive
                text: "Отправить повторно через " + countdown.resendTimer + " сек"
                style: ZorvaFont.subheadline
                color: root.colors.ink(0.5)
            }
            PlainButton {
                id: resend
                objectName: "resendButton"
                anchors.centerIn: parent
                visible: !countdown.timerActive
                contentItem: ZorvaText {
                    text: "Отправить повторно"
                    style: ZorvaFont.subheadline
                    color: root.colors.accentAdaptive
                }
                onClicked: {
                    root.flow.resendCode()
                    countdown.restart()
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                FocusRing { cornerRadius: ZorvaMetrics.radiusXS; colors: root.colors }
            }
        }
    }
}
