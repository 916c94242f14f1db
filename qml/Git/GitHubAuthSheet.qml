pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Git

// "Подключить GitHub": GitHub's device sign-in step by step, as the account
// service reports it. Start, then the code (a click copies it) and the way
// to GitHub's page, then success (the sheet closes itself 1.5 s after the
// account turned signed in) or the error with a retry. Closing the sheet
// leaves a running sign-in going.
ZorvaSheet {
    id: sheet
    objectName: "gitHubAuthSheet"
    required property GitHubAuthService auth
    readonly property GitHubAuthSheetModel sheetModel: GitHubAuthSheetModel {
        auth: sheet.auth
        onDismissRequested: sheet.close()
    }
    title: "Подключить GitHub"
    leadingTitle: true
    preferredWidth: 400
    preferredHeight: 360
    bodyMargin: 24
    centresBody: true

    // The button the keyboard starts on in each step. A step that follows
    // another shows its ring (the previous step's button is gone); the first
    // one only when the sheet was opened from the keyboard.
    function focusStep(reason) {
        if (sheetModel.view === GitHubAuthSheetModel.Initial) startButton.forceActiveFocus(reason)
        else if (sheetModel.view === GitHubAuthSheetModel.Code) codeBox.forceActiveFocus(reason)
        else if (sheetModel.view === GitHubAuthSheetModel.Error) retryButton.forceActiveFocus(reason)
    }
    onOpened: {
        stepWatch.lastView = sheetModel.view
        // Any item may have `visualFocus` (a control's own, or a row's), which
        // the lint cannot know of the sheet's Item.
        focusStep(focusBefore !== null && focusBefore.visualFocus === true ? Qt.TabFocusReason : Qt.OtherFocusReason) // qmllint disable type
    }

    // One step's column, shown while the sign-in is at that step.
    component Step: ColumnLayout {
        property int view
        Layout.fillWidth: true
        Layout.preferredWidth: sheet.width - 2 * sheet.bodyMargin
        visible: sheet.sheetModel.view === view
    }

    Connections {
        id: stepWatch
        target: sheet.sheetModel
        property int lastView: -1
        function onViewChanged() {
            if (!sheet.opened || lastView === sheet.sheetModel.view) return
            lastView = sheet.sheetModel.view
            sheet.focusStep(Qt.TabFocusReason)
        }
    }

    // ---- start ----
    Step {
        objectName: "initialView"
        view: GitHubAuthSheetModel.Initial
        spacing: ZorvaMetrics.spacingXL
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            systemName: "arrow.triangle.branch"
            size: 36
            color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.5)
        }
        ZorvaText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            lineHeight: 1.2
            text: "Подключите ваш GitHub аккаунт для работы с приватными репозиториями, push и pull."
            style: ZorvaFont.subheadline
            color: ZorvaColor.textSecondary
        }
        GitSheetButton {
            id: startButton
            objectName: "startButton"
            Layout.fillWidth: true
            label: "Подключить"
            onClicked: sheet.sheetModel.start()
        }
    }

    // ---- waiting for the code ----
    Step {
        objectName: "waitingView"
        view: GitHubAuthSheetModel.Waiting
        spacing: ZorvaMetrics.spacingXXL
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: parent.visible
        }
        ZorvaText {
            Layout.alignment: Qt.AlignHCenter
            text: "Получение кода..."
            style: ZorvaFont.subheadline
            color: ZorvaColor.textSecondary
        }
    }

    // ---- the code ----
    Step {
        objectName: "codeView"
        view: GitHubAuthSheetModel.Code
        spacing: ZorvaMetrics.spacingXL
        ColumnLayout {
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingM
            ZorvaText {
                Layout.alignment: Qt.AlignHCenter
                text: "Шаг 1 из 2"
                style: ZorvaFont.caption2
                weight: Font.Medium
                color: ZorvaColor.textTertiary
            }
            ZorvaText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Скопируйте код и вставьте его на GitHub"
                style: ZorvaFont.headline
                weight: Font.Medium
                color: ZorvaColor.textPrimary
            }
        }
        PlainButton {
            id: codeBox
            objectName: "codeBox"
            Layout.fillWidth: true
            focusPolicy: Qt.StrongFocus
            topPadding: ZorvaMetrics.spacingXL
            bottomPadding: ZorvaMetrics.spacingXL
            Accessible.name: "Код " + sheet.sheetModel.userCode
            onClicked: sheet.sheetModel.copyCode()
            contentItem: ColumnLayout {
                spacing: ZorvaMetrics.spacingS
                Text {
                    objectName: "userCode"
                    Layout.alignment: Qt.AlignHCenter
                    text: sheet.sheetModel.userCode
                    textFormat: Text.PlainText
                    font.family: ZorvaFont.monoFamily
                    font.pixelSize: ZorvaFont.display.pixelSize
                    font.weight: Font.Bold
                    font.letterSpacing: 4
                    color: ZorvaColor.textPrimary
                }
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: ZorvaMetrics.spacingXS
                    readonly property color tone: sheet.sheetModel.codeCopied
                                                  ? ZorvaColor.success
                                                  : ZorvaColor.textTertiary
                    AppIcon {
                        systemName: sheet.sheetModel.codeCopied ? "checkmark" : "doc.on.doc"
                        size: ZorvaMetrics.iconXXS
                        color: parent.tone
                    }
                    ZorvaText {
                        objectName: "copyFeedback"
                        text: sheet.sheetModel.codeCopied ? "Скопировано" : "Нажмите чтобы скопировать"
                        style: ZorvaFont.caption2
                        color: parent.tone
                    }
                }
            }
            background: Rectangle {
                radius: ZorvaMetrics.radiusML
                color: ZorvaColor.surface
                border.width: 0.5
                border.color: ZorvaColor.subtleBorder
            }
            FocusRing { cornerRadius: ZorvaMetrics.radiusML }
        }
        GitSheetButton {
            id: openButton
            objectName: "openGitHubButton"
            Layout.fillWidth: true
            symbol: "safari"
            label: "Перейти на GitHub"
            onClicked: sheet.sheetModel.openVerificationPage()
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: ZorvaMetrics.spacingM
            BusyIndicator {
                running: parent.visible
                implicitWidth: 16
                implicitHeight: 16
                padding: 0
            }
            ZorvaText {
                text: "Ожидание подтверждения..."
                style: ZorvaFont.caption1
                color: ZorvaColor.textTertiary
            }
        }
    }

    // ---- signed in ----
    Step {
        objectName: "successView"
        view: GitHubAuthSheetModel.Success
        spacing: ZorvaMetrics.spacingL
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            systemName: "checkmark.circle.fill"
            size: 40
            color: ZorvaColor.success
        }
        ZorvaText {
            Layout.alignment: Qt.AlignHCenter
            text: "GitHub подключён!"
            style: ZorvaFont.title3
            weight: Font.DemiBold
            color: ZorvaColor.textPrimary
        }
        ZorvaText {
            objectName: "successLogin"
            Layout.alignment: Qt.AlignHCenter
            visible: sheet.sheetModel.username.length > 0
            text: "@" + sheet.sheetModel.username
            style: ZorvaFont.codeCaption
            color: ZorvaColor.textSecondary
        }
    }

    // ---- failed ----
    Step {
        objectName: "errorView"
        view: GitHubAuthSheetModel.Error
        spacing: ZorvaMetrics.spacingL
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            systemName: "exclamationmark.triangle.fill"
            size: 32
            color: ZorvaColor.error
        }
        ZorvaText {
            objectName: "authError"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: sheet.sheetModel.errorText
            style: ZorvaFont.subheadline
            color: ZorvaColor.textSecondary
        }
        GitSheetButton {
            id: retryButton
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            label: "Попробовать снова"
            horizontalPadding: ZorvaMetrics.spacingXL
            onClicked: sheet.sheetModel.start()
        }
    }
}
