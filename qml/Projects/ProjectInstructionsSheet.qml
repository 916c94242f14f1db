import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Projects

// Edits a project's instructions with a rough token estimate. "Сохранить"
// works while the text differs from the stored instructions; after a save the
// page gets the project as the service returned it (updated) and the sheet
// closes. A failed save keeps the sheet open with the text as typed.
ZorvaSheet {
    id: sheet
    objectName: "instructionsSheet"
    required property ProjectsViewModel viewModel
    property var project: ({})
    signal updated(var project)
    title: "Инструкции проекта"
    preferredWidth: 440
    contentSpacing: ZorvaMetrics.spacingL
    cancelText: "Отмена"

    ProjectInstructionsForm {
        id: form
        viewModel: sheet.viewModel
        onSaved: (p) => { sheet.updated(p); sheet.close() }
    }
    onAboutToShow: form.project = sheet.project
    onOpened: {
        editor.editor.forceActiveFocus()
        editor.editor.cursorPosition = editor.editor.length
    }

    ZorvaText {
        Layout.fillWidth: true
        text: "Укажите, как ИИ должен вести себя и отвечать во всех чатах проекта «" + form.projectName + "»."
        style: ZorvaFont.caption1
        wrapMode: Text.WordWrap
        color: ZorvaColor.textSecondary
    }
    EditorBox {
        id: editor
        objectName: "instructionsEditor"
        Layout.fillWidth: true
        implicitHeight: 140
        text: form.text
        placeholder: "Например: Отвечай кратко. Используй маркированные списки..."
        onEdited: (t) => form.text = t
    }
    RowLayout {
        Layout.fillWidth: true
        visible: form.text.length > 0
        Item { Layout.fillWidth: true }
        ZorvaText {
            objectName: "tokenEstimate"
            // A qint64, a type Qt 6.4's qmllint does not know.
            text: ProjectsText.tokenEstimateText(form.tokenEstimate) // qmllint disable type
            style: ZorvaFont.caption2
            color: ZorvaColor.textTertiary
        }
    }

    buttons: [
        SheetButton {
            objectName: "saveButton"
            primary: true
            text: "Сохранить"
            enabled: form.hasChanges && !form.isSaving
            onClicked: form.submit()
        }
    ]
}
