import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Git

// "Клонировать репозиторий": a repository address and a parent folder; the
// clone goes into a subfolder named after the repository. While git works
// the sheet shows its progress; a failure shows git's words in red and the
// form stays as it was. Success closes the sheet.
ZorvaSheet {
    id: sheet
    objectName: "cloneRepoSheet"
    required property CloneRepoSheetModel form
    title: "Клонировать репозиторий"
    leadingTitle: true
    cancelText: "Отмена"
    preferredWidth: 480
    preferredHeight: 420
    contentSpacing: ZorvaMetrics.spacingXL

    onOpened: address.field.forceActiveFocus()
    Connections {
        target: sheet.form
        function onDismissRequested() { sheet.close() }
    }

    RepoUrlField {
        id: address
        Layout.fillWidth: true
        form: sheet.form
    }
    DestinationGroup {
        Layout.fillWidth: true
        form: sheet.form
    }
    QuickHostChips {
        Layout.fillWidth: true
        form: sheet.form
        label: "Быстрая вставка"
    }
    ColumnLayout {
        objectName: "progressGroup"
        Layout.fillWidth: true
        spacing: ZorvaMetrics.spacingS
        visible: sheet.form.isCloning
        RowLayout {
            spacing: ZorvaMetrics.spacingM
            BusyIndicator { running: parent.visible; implicitWidth: 16; implicitHeight: 16; padding: 0 }
            ZorvaText {
                text: "Клонирование репозитория..."
                style: ZorvaFont.caption1
                weight: Font.Medium
                color: ZorvaColor.textSecondary
            }
        }
        ZorvaText {
            objectName: "progressText"
            Layout.fillWidth: true
            visible: text.length > 0
            text: sheet.form.progressText
            style: ZorvaFont.codeFootnote
            maximumLineCount: 3
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            color: ZorvaColor.textTertiary
        }
    }
    Rectangle {
        objectName: "errorBox"
        Layout.fillWidth: true
        visible: sheet.form.hasError
        implicitHeight: errorText.implicitHeight + 16
        radius: ZorvaMetrics.radiusS
        color: ZorvaColor.withOpacity(ZorvaColor.error, 0.1)
        ZorvaText {
            id: errorText
            objectName: "errorText"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: ZorvaMetrics.spacingM
            text: sheet.form.cloneError
            style: ZorvaFont.caption1
            wrapMode: Text.Wrap
            color: ZorvaColor.error
        }
    }

    buttons: CloneButton {
        objectName: "cloneButton"
        ready: sheet.form.canClone
        busy: sheet.form.isCloning
        onClicked: sheet.form.clone()
    }
}
