import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Git

// "URL репозитория": the address field of the clone and import sheets, bound
// to their form; `field` is the sheet's to focus.
ColumnLayout {
    id: group
    required property CloneForm form
    readonly property Item field: urlField
    spacing: ZorvaMetrics.spacingS

    FieldLabel { text: "URL репозитория" }
    SheetField {
        id: urlField
        objectName: "urlField"
        Layout.fillWidth: true
        placeholderText: group.form.urlPlaceholder
        Accessible.name: "URL репозитория"
        text: group.form.repoUrl
        onTextEdited: group.form.repoUrl = text
    }
}
