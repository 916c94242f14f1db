pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Git

// The chips that put a known host's prefix in the form's address, under a
// label of their own where the sheet has room for one.
ColumnLayout {
    id: group
    required property CloneForm form
    property string label: ""
    spacing: ZorvaMetrics.spacingS

    FieldLabel { visible: group.label !== ""; text: group.label }
    Row {
        spacing: ZorvaMetrics.spacingS
        Repeater {
            model: group.form.quickHosts
            delegate: QuickHostChip {
                required property var modelData
                objectName: "chip:" + modelData.label
                label: modelData.label
                onClicked: group.form.insertHost(modelData.prefix)
            }
        }
    }
}
