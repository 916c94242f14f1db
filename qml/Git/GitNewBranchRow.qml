import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Git

// The new-branch field with its confirm and cancel buttons. Return in the
// field confirms (as the check mark does), Escape cancels.
RowLayout {
    id: row
    required property GitPanelViewModel panel
    spacing: ZorvaMetrics.spacingS

    SheetField {
        id: nameField
        objectName: "newBranchField"
        Layout.fillWidth: true
        compact: true
        outlined: false
        padding: ZorvaMetrics.spacingS
        cornerRadius: ZorvaMetrics.radiusXS
        placeholderText: "feature/..."
        Accessible.name: "Имя новой ветки"
        text: row.panel.newBranchName
        onTextEdited: row.panel.newBranchName = text
        Keys.onReturnPressed: row.panel.startConfirmNewBranch()
        Keys.onEnterPressed: row.panel.startConfirmNewBranch()
        Keys.onEscapePressed: row.panel.cancelNewBranch()
        // Opened from the section's "plus": typing goes straight in.
        Component.onCompleted: Qt.callLater(nameField.forceActiveFocus)
    }
    GitIconButton {
        objectName: "confirmNewBranchButton"
        symbol: "checkmark"
        tip: "Создать ветку"
        onClicked: row.panel.startConfirmNewBranch()
    }
    GitIconButton {
        objectName: "cancelNewBranchButton"
        symbol: "xmark"
        tip: "Отмена"
        onClicked: row.panel.cancelNewBranch()
    }
}
