import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Git

// The panel's one alert: "Ошибка" with git's words and "OK". Return and
// Escape dismiss it; any other way of closing it dismisses it too.
ZorvaSheet {
    id: alert
    objectName: "gitErrorAlert"
    required property GitPanelViewModel panel
    title: "Ошибка"
    preferredWidth: 420
    contentSpacing: 12
    visible: panel.hasError
    onClosed: panel.dismissError()
    onOpened: okButton.forceActiveFocus()

    ZorvaText {
        objectName: "errorMessage"
        Layout.fillWidth: true
        text: alert.panel.errorText
        style: ZorvaFont.caption1
        wrapMode: Text.Wrap
        maximumLineCount: 12
        elide: Text.ElideRight
        color: ZorvaColor.textSecondary
    }

    buttons: PlainButton {
        id: okButton
        objectName: "errorOkButton"
        focusPolicy: Qt.StrongFocus
        leftPadding: 18
        rightPadding: 18
        topPadding: 6
        bottomPadding: 6
        Accessible.name: "OK"
        onClicked: alert.close()
        contentItem: ZorvaText {
            text: "OK"
            style: ZorvaFont.subheadline
            weight: Font.DemiBold
            color: "white"
        }
        background: Rectangle { radius: ZorvaMetrics.radiusS; color: ZorvaColor.accentAdaptive }
        FocusRing { cornerRadius: ZorvaMetrics.radiusS }
    }
}
