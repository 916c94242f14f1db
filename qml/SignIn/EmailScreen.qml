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

    // Back from the code screen with the field focused: it keeps the focus.
    Component.onCompleted: if (flow.isEmailFocused) emailBlock.input.forceActiveFocus()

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
        EmailField {
            id: emailBlock
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingSection
            flow: root.flow
            colors: root.colors
            boxName: "emailCapsule"
            boxHeight: 56
            boxRadius: 28
            boxFill: root.colors.glassField
            restingBorder: 0
            inset: 20
            font: ZorvaFont.body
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
