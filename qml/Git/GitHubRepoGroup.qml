pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Git

// "Ваши репозитории": the user's GitHub repositories, searchable; a row puts
// its clone address in the URL field. At most eight rows; no text stands in
// for an empty list.
ColumnLayout {
    id: group
    required property ImportProjectSheetModel form
    spacing: ZorvaMetrics.spacingS

    RowLayout {
        Layout.fillWidth: true
        FieldLabel { text: "Ваши репозитории" }
        Item { Layout.fillWidth: true }
        BusyIndicator {
            objectName: "reposSpinner"
            visible: group.form.isLoadingRepos
            running: visible
            implicitWidth: 16
            implicitHeight: 16
            padding: 0
        }
    }
    SheetField {
        objectName: "repoSearchField"
        Layout.fillWidth: true
        monospaced: false
        outlined: false
        font: ZorvaFont.caption1
        padding: ZorvaMetrics.spacingM
        cornerRadius: ZorvaMetrics.radiusS
        placeholderText: "Поиск..."
        Accessible.name: "Поиск репозиториев"
        text: group.form.repoSearchText
        onTextEdited: group.form.repoSearchText = text
    }
    Rectangle {
        objectName: "repoList"
        Layout.fillWidth: true
        visible: group.form.repositories.count > 0
        implicitHeight: repoColumn.implicitHeight
        radius: ZorvaMetrics.radiusS
        color: ZorvaColor.withOpacity(ZorvaColor.surface, 0.5)
        clip: true
        Column {
            id: repoColumn
            width: parent.width
            Repeater {
                model: group.form.repositories
                delegate: ListRowButton {
                    required property string fullName
                    required property string description
                    required property string language
                    required property bool isPrivate
                    objectName: "repo:" + fullName
                    width: repoColumn.width
                    symbol: isPrivate ? "lock" : "globe"
                    iconColor: isPrivate ? ZorvaColor.warning : ZorvaColor.textTertiary
                    title: fullName
                    detail: description
                    trailing: language
                    onClicked: group.form.chooseRepository(fullName)
                }
            }
        }
    }
}
