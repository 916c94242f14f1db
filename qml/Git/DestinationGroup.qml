import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Git

// "Папка назначения": the parent folder field and the folder button that
// opens the folder panel. The import sheet draws it smaller (`compact`).
ColumnLayout {
    id: group
    required property CloneForm form
    property bool compact: false
    property string placeholder: compact ? "Выберите папку..." : "~/Developer/project"
    property alias field: field
    spacing: ZorvaMetrics.spacingS

    FieldLabel { text: "Папка назначения" }
    RowLayout {
        Layout.fillWidth: true
        spacing: ZorvaMetrics.spacingM
        SheetField {
            id: field
            objectName: "destinationField"
            Layout.fillWidth: true
            compact: group.compact
            padding: group.compact ? 8 : 10
            cornerRadius: group.compact ? 6 : 8
            outlined: !group.compact
            placeholderText: group.placeholder
            text: group.form.destinationPath
            onTextEdited: group.form.destinationPath = text
            Accessible.name: "Папка назначения"
        }
        PlainButton {
            id: folderButton
            objectName: "destinationButton"
            focusPolicy: Qt.StrongFocus
            implicitWidth: group.compact ? 30 : 36
            implicitHeight: group.compact ? 30 : 36
            Accessible.name: "Выбрать папку назначения"
            onClicked: group.form.pickDestination()
            contentItem: Item {
                AppIcon {
                    anchors.centerIn: parent
                    systemName: "folder"
                    size: group.compact ? 12 : 14
                    color: ZorvaColor.textSecondary
                }
            }
            background: Rectangle {
                radius: group.compact ? 6 : 8
                color: folderButton.hovered ? ZorvaColor.hoverFill : ZorvaColor.surface
            }
            FocusRing { cornerRadius: group.compact ? 6 : 8 }
        }
    }
}
