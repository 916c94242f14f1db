import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Projects

// Creates a project from a name and an optional description. The name field
// takes the focus at once; "Создать" works while the trimmed name is not
// empty and no creation runs. A failed creation keeps the sheet open.
ZorvaSheet {
    id: sheet
    objectName: "createProjectSheet"
    required property ProjectsViewModel viewModel
    title: "Новый проект"
    preferredWidth: 400
    contentSpacing: ZorvaMetrics.spacingL
    cancelText: "Отмена"

    CreateProjectForm {
        id: form
        viewModel: sheet.viewModel
        onCreated: sheet.close()
    }
    onOpened: {
        form.name = ""
        form.description = ""
        nameField.forceActiveFocus()
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: ZorvaMetrics.spacingS
        ZorvaText {
            text: "Название"
            style: ZorvaFont.subheadline
            weight: Font.Medium
            color: ZorvaColor.textSecondary
        }
        TextField {
            id: nameField
            objectName: "projectNameField"
            Layout.fillWidth: true
            text: form.name
            onTextEdited: form.name = text
            placeholderText: "Название проекта"
            placeholderTextColor: ZorvaColor.textTertiary
            font: ZorvaFont.subheadline
            color: ZorvaColor.textPrimary
            padding: ZorvaMetrics.spacingM
            background: Rectangle {
                radius: ZorvaMetrics.radiusS
                color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.10)
                border.width: nameField.activeFocus ? 1 : 0.5
                border.color: nameField.activeFocus ? ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.8)
                                                    : ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.20)
            }
        }
    }
    Item { implicitHeight: 8 }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: ZorvaMetrics.spacingS
        ZorvaText {
            text: "Описание"
            style: ZorvaFont.subheadline
            weight: Font.Medium
            color: ZorvaColor.textSecondary
        }
        EditorBox {
            objectName: "projectDescriptionEditor"
            Layout.fillWidth: true
            implicitHeight: 100
            text: form.description
            placeholder: "Опишите проект, цели, тему..."
            onEdited: (t) => form.description = t
        }
    }

    buttons: [
        SheetButton {
            objectName: "createButton"
            primary: true
            text: "Создать"
            enabled: form.canSave && !form.isSaving
            onClicked: form.submit()
        }
    ]
}
