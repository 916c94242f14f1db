import QtQuick
import Zorva.Ui
import Zorva.Main

// A section header of the sidebar in small capitals, with the buttons of
// its section: "+" for projects; import and add-folder for agent folders.
Item {
    id: root
    property string title
    property string header
    signal createProject()
    signal importProject()
    signal addFolder()

    implicitHeight: 34
    ZorvaText {
        anchors.left: parent.left
        anchors.leftMargin: ZorvaMetrics.spacingL
        anchors.bottom: parent.bottom
        anchors.bottomMargin: ZorvaMetrics.spacingS
        text: root.title.toUpperCase()
        style: ZorvaFont.caption2
        weight: Font.DemiBold
        color: ZorvaColor.textSecondary
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: ZorvaMetrics.spacingM
        anchors.bottom: parent.bottom
        anchors.bottomMargin: ZorvaMetrics.spacingXXS
        spacing: ZorvaMetrics.spacingXS
        ToolbarButton {
            objectName: "createProjectButton"
            visible: root.header === "projects"
            systemName: "plus"
            iconSize: 12
            implicitWidth: 22
            implicitHeight: 22
            help: "Новый проект"
            onClicked: root.createProject()
        }
        ToolbarButton {
            objectName: "importProjectButton"
            visible: root.header === "folders"
            systemName: "square.and.arrow.down"
            iconSize: 13
            implicitWidth: 22
            implicitHeight: 22
            help: "Импорт проекта"
            onClicked: root.importProject()
        }
        ToolbarButton {
            objectName: "addFolderButton"
            visible: root.header === "folders"
            systemName: "folder.badge.plus"
            iconSize: 13
            implicitWidth: 22
            implicitHeight: 22
            help: "Добавить папку"
            onClicked: root.addFolder()
        }
    }
}
