pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Git

// "Импорт проекта": open a local folder, clone by address (with the user's
// GitHub repositories when signed in) or clone over SSH (with the hosts of
// the SSH configuration). The address and the folder are shared by both
// clone modes; a clone keeps running, with its progress, whatever mode is
// shown. A ready folder closes the sheet.
ZorvaSheet {
    id: sheet
    objectName: "importProjectSheet"
    required property ImportProjectSheetModel form
    title: "Импорт проекта"
    leadingTitle: true
    cancelText: "Отмена"
    preferredWidth: 520
    preferredHeight: 480
    contentSpacing: ZorvaMetrics.spacingL

    onOpened: focusMode()
    Connections {
        target: sheet.form
        function onDismissRequested() { sheet.close() }
    }
    // The first field of the mode takes the focus (the open mode has only its button).
    function focusMode() {
        if (form.mode === "open") pickFolderButton.forceActiveFocus()
        else if (form.mode === "ssh") sshField.forceActiveFocus()
        else address.field.forceActiveFocus()
    }

    headerExtra: RowLayout {
        Layout.fillWidth: true
        spacing: ZorvaMetrics.spacingML
        Repeater {
            model: sheet.form.modes
            delegate: ImportModeCard {
                required property var modelData
                objectName: "mode:" + modelData.mode
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                symbol: modelData.icon
                title: modelData.title
                isSelected: sheet.form.mode === modelData.mode
                onClicked: sheet.form.mode = modelData.mode
            }
        }
    }

    // ---- open ----
    ColumnLayout {
        objectName: "openContent"
        Layout.fillWidth: true
        visible: sheet.form.mode === "open"
        spacing: ZorvaMetrics.spacingXL
        ZorvaText {
            Layout.alignment: Qt.AlignHCenter
            text: "Выберите папку с проектом на вашем компьютере"
            style: ZorvaFont.subheadline
            color: ZorvaColor.textSecondary
        }
        PlainButton {
            id: pickFolderButton
            objectName: "pickFolderButton"
            Layout.fillWidth: true
            focusPolicy: Qt.StrongFocus
            topPadding: ZorvaMetrics.spacingML
            bottomPadding: ZorvaMetrics.spacingML
            Accessible.name: "Выбрать папку"
            onClicked: sheet.form.pickFolder()
            contentItem: Item {
                implicitHeight: pickRow.implicitHeight
                Row {
                    id: pickRow
                    anchors.centerIn: parent
                    spacing: ZorvaMetrics.spacingM
                    AppIcon { anchors.verticalCenter: parent.verticalCenter; systemName: "folder.badge.plus"; size: ZorvaMetrics.iconL; color: ZorvaColor.textOnBrightFill }
                    ZorvaText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Выбрать папку"
                        style: ZorvaFont.subheadline
                        color: ZorvaColor.textOnBrightFill
                    }
                }
            }
            background: Rectangle {
                radius: ZorvaMetrics.radiusM
                color: ZorvaColor.brightFill
                border.width: 0.5
                border.color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.4)
            }
            FocusRing { cornerRadius: ZorvaMetrics.radiusM }
        }
    }

    // ---- clone by address ----
    ColumnLayout {
        objectName: "cloneContent"
        Layout.fillWidth: true
        visible: sheet.form.mode === "clone"
        spacing: ZorvaMetrics.spacingL
        RepoUrlField {
            id: address
            Layout.fillWidth: true
            form: sheet.form
        }
        QuickHostChips {
            Layout.fillWidth: true
            form: sheet.form
        }
        GitHubRepoGroup {
            objectName: "repoGroup"
            Layout.fillWidth: true
            visible: sheet.form.isAuthenticated
            form: sheet.form
        }
    }

    // ---- SSH ----
    ColumnLayout {
        objectName: "sshContent"
        Layout.fillWidth: true
        visible: sheet.form.mode === "ssh"
        spacing: ZorvaMetrics.spacingL
        ZorvaText {
            text: "Подключение по SSH"
            style: ZorvaFont.subheadline
            weight: Font.Medium
            color: ZorvaColor.textPrimary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingS
            FieldLabel { text: "SSH адрес" }
            SheetField {
                id: sshField
                objectName: "sshField"
                Layout.fillWidth: true
                placeholderText: sheet.form.sshPlaceholder
                Accessible.name: "SSH адрес"
                text: sheet.form.repoUrl
                onTextEdited: sheet.form.repoUrl = text
            }
        }
        ColumnLayout {
            objectName: "sshHosts"
            Layout.fillWidth: true
            visible: sheet.form.sshHosts.count > 0
            spacing: ZorvaMetrics.spacingS
            FieldLabel { text: "Настроенные хосты" }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: hostColumn.implicitHeight
                radius: ZorvaMetrics.radiusS
                color: ZorvaColor.withOpacity(ZorvaColor.surface, 0.5)
                clip: true
                Column {
                    id: hostColumn
                    width: parent.width
                    Repeater {
                        model: sheet.form.sshHosts
                        delegate: ListRowButton {
                            required property string name
                            required property string hostname
                            objectName: "host:" + name
                            width: hostColumn.width
                            symbol: "server.rack"
                            iconSize: 11
                            title: name
                            detail: hostname
                            monospacedDetail: true
                            onClicked: sheet.form.useSshHost(hostname)
                        }
                    }
                }
            }
        }
    }

    // ---- both clone modes ----
    DestinationGroup {
        Layout.fillWidth: true
        visible: sheet.form.mode !== "open"
        compact: true
        form: sheet.form
    }
    RowLayout {
        objectName: "progressRow"
        Layout.fillWidth: true
        visible: sheet.form.isCloning && sheet.form.mode !== "open"
        spacing: ZorvaMetrics.spacingM
        BusyIndicator { running: parent.visible; implicitWidth: 16; implicitHeight: 16; padding: 0 }
        ZorvaText {
            Layout.fillWidth: true
            text: sheet.form.progressLine.length > 0 ? sheet.form.progressLine : "Клонирование..."
            style: ZorvaFont.caption2
            elide: Text.ElideRight
            maximumLineCount: 1
            color: ZorvaColor.textTertiary
        }
    }

    belowContent: ZorvaText {
        objectName: "errorText"
        Layout.fillWidth: true
        Layout.leftMargin: ZorvaMetrics.spacingXXL
        Layout.rightMargin: ZorvaMetrics.spacingXXL
        Layout.bottomMargin: ZorvaMetrics.spacingM
        Layout.topMargin: ZorvaMetrics.spacingM
        visible: sheet.form.hasError
        text: sheet.form.cloneError
        style: ZorvaFont.caption2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        color: ZorvaColor.error
    }

    buttons: CloneButton {
        objectName: "cloneButton"
        visible: sheet.form.showsCloneButton
        ready: sheet.form.canClone
        busy: sheet.form.isCloning
        onClicked: sheet.form.clone()
    }
}
