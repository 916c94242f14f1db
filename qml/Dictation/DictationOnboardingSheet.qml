import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Dictation

// The dictation onboarding: keyboard access, then the microphone, then how
// dictation starts, with a drawing of each on the right. The step follows
// the live permissions. "Продолжить" (or Return on the last step) switches
// dictation on and closes; the close button and Escape only close.
ZorvaSheet {
    id: sheet
    objectName: "dictationOnboarding"
    // The app's shared dictation parts unless a host (or a test) gives its own.
    property DictationOnboardingViewModel model: null
    Component { id: ownModel; DictationOnboardingViewModel { } }
    Component.onCompleted: if (!model) model = ownModel.createObject(sheet)
    readonly property int step: model ? model.step : DictationOnboardingViewModel.Accessibility
    readonly property bool isDone: step === DictationOnboardingViewModel.Done
    signal completed()

    preferredWidth: 880
    preferredHeight: 560
    fill: ZorvaColor.background

    onOpened: {
        model.appear()
        focusActive()
    }
    onClosed: model.disappear()
    // Qt 6.4's qmllint cannot tell Qt.callLater is a method.
    onStepChanged: if (opened) Qt.callLater(focusActive) // qmllint disable type

    // The keyboard starts on the step's own button.
    function focusActive() {
        if (isDone) continueButton.forceActiveFocus(Qt.TabFocusReason)
        else if (step === DictationOnboardingViewModel.Microphone && micCard.button.visible) micCard.button.forceActiveFocus(Qt.TabFocusReason)
        else if (accessibilityCard.button.visible && accessibilityCard.button.enabled) accessibilityCard.button.forceActiveFocus(Qt.TabFocusReason)
        else closeButton.forceActiveFocus(Qt.TabFocusReason)
    }

    Connections {
        target: sheet.model
        function onCloseRequested() { sheet.close() }
        function onCompleted() { sheet.completed() }
    }

    // Its own layout, not the frame's: two halves edge to edge, each rounded
    // on its outer side only, and the close button laid over the drawing; no
    // header bar, inset body or button row.
    contentItem: FocusScope {
        focus: true
        clip: true

        Keys.onReturnPressed: (event) => sheet.returnPressed(event)
        Keys.onEnterPressed: (event) => sheet.returnPressed(event)

        RowLayout {
            anchors.fill: parent
            spacing: 0

            // ---- left: title, cards or instructions, "Продолжить" ----
            Rectangle {
                objectName: "onboardingLeft"
                Layout.fillHeight: true
                Layout.preferredWidth: Math.min(400, sheet.width * 0.5)
                color: ZorvaColor.background
                radius: sheet.cornerRadius

                // Square the inner edge of the rounded sheet's left half.
                Rectangle {
                    anchors.right: parent.right
                    width: parent.radius
                    height: parent.height
                    color: parent.color
                }

                Flickable {
                    id: leftScroll
                    anchors.fill: parent
                    contentWidth: width
                    contentHeight: Math.max(height, leftColumn.implicitHeight)
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true

                    ColumnLayout {
                        id: leftColumn
                        width: leftScroll.width
                        height: leftScroll.contentHeight
                        spacing: 0

                        ZorvaText {
                            objectName: "onboardingTitle"
                            Layout.fillWidth: true
                            Layout.topMargin: 52
                            Layout.leftMargin: 40
                            Layout.rightMargin: 40
                            Layout.bottomMargin: ZorvaMetrics.spacingSection
                            text: sheet.isDone ? "Голосовой ввод\nготов к работе" : "Дайте доступ Зорве\nна вашем компьютере"
                            style: ZorvaFont.h1
                            lineHeight: 0.95
                            wrapMode: Text.Wrap
                        }

                        ColumnLayout {
                            visible: !sheet.isDone
                            Layout.fillWidth: true
                            Layout.leftMargin: 40
                            Layout.rightMargin: 40
                            spacing: ZorvaMetrics.spacingML
                            PermissionCard {
                                id: accessibilityCard
                                objectName: "accessibilityCard"
                                number: 1
                                title: "Разрешить вставку текста"
                                description: (sheet.model?.unavailableReason ?? "") !== "" ? (sheet.model?.unavailableReason ?? "")
                                             : "Зорва будет вставлять распознанный текст в активное поле ввода"
                                buttonTitle: "Разрешить"
                                isGranted: sheet.model?.accessibilityGranted ?? false
                                isActive: sheet.step === DictationOnboardingViewModel.Accessibility
                                isDisabled: (sheet.model?.unavailableReason ?? "") !== ""
                                onTriggered: sheet.model?.requestAccessibility()
                            }
                            PermissionCard {
                                id: micCard
                                objectName: "microphoneCard"
                                number: 2
                                title: sheet.model?.micTitle ?? ""
                                description: sheet.model?.micDescription ?? ""
                                buttonTitle: sheet.model?.micButtonTitle ?? ""
                                isGranted: sheet.model?.micAuthorized ?? false
                                isActive: sheet.step === DictationOnboardingViewModel.Microphone
                                isDisabled: sheet.model?.micRequestInProgress ?? false
                                onTriggered: sheet.model?.requestMicrophone()
                            }
                        }

                        ActivationInstructions {
                            objectName: "activationInstructions"
                            visible: sheet.isDone
                            Layout.fillWidth: true
                            Layout.leftMargin: 40
                            Layout.rightMargin: 40
                        }

                        Item { Layout.fillHeight: true; Layout.minimumHeight: 16 }

                        RowLayout {
                            visible: sheet.isDone
                            Layout.fillWidth: true
                            Layout.leftMargin: 40
                            Layout.rightMargin: 40
                            Layout.bottomMargin: ZorvaMetrics.spacingSection
                            Item { Layout.fillWidth: true }
                            PermissionButton {
                                id: continueButton
                                objectName: "continueButton"
                                leftPadding: ZorvaMetrics.spacingXL
                                rightPadding: ZorvaMetrics.spacingXL
                                topPadding: ZorvaMetrics.spacingS
                                bottomPadding: ZorvaMetrics.spacingS
                                text: "Продолжить"
                                onClicked: sheet.model?.finish()
                            }
                        }
                    }
                }
            }

            // ---- right: the drawing of the step ----
            Rectangle {
                objectName: "onboardingIllustration"
                Layout.fillWidth: true
                Layout.fillHeight: true
                radius: sheet.cornerRadius
                // The drawing's own backdrop: in dark a shade lighter than the
                // panel material, so the drawn keys stand apart from the sheet.
                color: ZorvaColor.dark ? Qt.rgba(36 / 255, 36 / 255, 36 / 255, 1) : Qt.rgba(242 / 255, 242 / 255, 242 / 255, 1)
                Rectangle {
                    anchors.left: parent.left
                    width: parent.radius
                    height: parent.height
                    color: parent.color
                }

                MockSystemSettings {
                    objectName: "mockSettings"
                    visible: !sheet.isDone
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: 36
                    anchors.rightMargin: 36
                    height: implicitHeight
                    microphone: sheet.step === DictationOnboardingViewModel.Microphone
                }
                HotkeyIllustration {
                    objectName: "hotkeyIllustration"
                    visible: sheet.isDone
                    anchors.fill: parent
                    anchors.leftMargin: 36
                    anchors.rightMargin: 36
                }
            }
        }

        // The close button over the top trailing corner: closes only.
        PlainButton {
            id: closeButton
            objectName: "onboardingClose"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: ZorvaMetrics.spacingXL
            anchors.rightMargin: ZorvaMetrics.spacingXL
            implicitWidth: 22
            implicitHeight: 22
            focusPolicy: Qt.StrongFocus
            // Return belongs to "Продолжить"; Space presses this one.
            pressesOnReturn: false
            Accessible.name: "Закрыть"
            onClicked: sheet.close()
            background: Rectangle {
                radius: 11
                color: ZorvaColor.hoverFill
                opacity: closeHover.hoverOpacity
                HoverScale { id: closeHover; hoveredOpacity: 0.75 }
            }
            contentItem: Item {
                AppIcon {
                    anchors.centerIn: parent
                    systemName: "xmark"
                    size: ZorvaMetrics.iconS
                    color: ZorvaColor.textSecondary
                }
            }
            FocusRing { cornerRadius: 11 }
        }
    }

    // Return is "Продолжить" on the last step; elsewhere it presses only the
    // focused button.
    function returnPressed(event) {
        if (!isDone || event.isAutoRepeat) return
        event.accepted = true
        model.finish()
    }
}
