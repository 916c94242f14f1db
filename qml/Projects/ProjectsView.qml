pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Projects

// The projects page: the title, a search field and "Создать", then the list
// of projects (or an invitation to create the first one). A click opens a
// project (projectSelected); a row's menu renames or deletes it.
Rectangle {
    id: root
    objectName: "projectsView"
    required property ProjectsViewModel viewModel
    property var selectedProjectId: null
    signal projectSelected(var project)

    readonly property bool showsEmptyState: viewModel.projects.count === 0 && !viewModel.isLoading
    property var projectToRename: null
    property var projectToDelete: null

    color: ZorvaColor.background

    Component.onCompleted: appear()
    onVisibleChanged: if (visible) appear()
    function appear() {
        ProjectsText.log("🔵 [ProjectsView] onAppear. projects=" + viewModel.projects.count + ", isLoading=" + viewModel.isLoading)
        if (viewModel.projects.count === 0 && !viewModel.isLoading) {
            ProjectsText.log("🔵 [ProjectsView] onAppear → loading projects")
            viewModel.refreshProjects(false)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: ZorvaMetrics.spacingSection
            Layout.rightMargin: ZorvaMetrics.spacingSection
            Layout.topMargin: ZorvaMetrics.spacingXXL
            Layout.bottomMargin: ZorvaMetrics.spacingXL
            spacing: ZorvaMetrics.spacingL
            ZorvaText {
                text: "Проекты"
                style: ZorvaFont.title2
                weight: Font.DemiBold
                color: ZorvaColor.textPrimary
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                objectName: "projectSearch"
                visible: root.viewModel.projects.count > 0
                Layout.maximumWidth: 200
                Layout.preferredWidth: 200
                implicitHeight: 28
                radius: ZorvaMetrics.radiusM
                color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.10)
                border.width: searchField.activeFocus ? 1 : 0
                border.color: ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.8)
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: ZorvaMetrics.spacingML
                    anchors.rightMargin: ZorvaMetrics.spacingML
                    spacing: ZorvaMetrics.spacingS
                    SymbolIcon {
                        systemName: "magnifyingglass"
                        pixelSize: ZorvaMetrics.iconS
                        color: ZorvaColor.textTertiary
                    }
                    TextField {
                        id: searchField
                        objectName: "projectSearchField"
                        Layout.fillWidth: true
                        placeholderText: "Поиск проектов"
                        placeholderTextColor: ZorvaColor.textTertiary
                        font: ZorvaFont.subheadline
                        color: ZorvaColor.textPrimary
                        padding: 0
                        background: null
                        Keys.onEscapePressed: (event) => { if (text.length > 0) { text = ""; event.accepted = true } else event.accepted = false }
                    }
                }
            }
            SectionPill {
                objectName: "createButton"
                systemName: "plus"
                text: "Создать"
                symbolSize: 12
                textStyle: ZorvaFont.subheadline
                leftPadding: ZorvaMetrics.spacingL
                rightPadding: ZorvaMetrics.spacingL
                topPadding: ZorvaMetrics.spacingS
                bottomPadding: ZorvaMetrics.spacingS
                onClicked: createSheet.open()
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.2) }

        ListView {
            id: list
            objectName: "projectList"
            visible: !root.showsEmptyState
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 0
            topMargin: ZorvaMetrics.spacingM
            leftMargin: ZorvaMetrics.spacingL
            rightMargin: ZorvaMetrics.spacingL
            bottomMargin: ZorvaMetrics.spacingL
            // Only the projects the search keeps, in the service's order.
            model: ProjectSearchModel {
                id: searchResults
                objectName: "projectSearchResults"
                sourceModel: root.viewModel.projects
                query: searchField.text
            }
            activeFocusOnTab: false
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: Item {
                id: slot
                required property var model
                width: ListView.view.width - 24
                height: row.implicitHeight + 2
                ProjectRow {
                    id: row
                    objectName: "projectRow"
                    width: parent.width
                    name: slot.model.name
                    description: slot.model.description
                    createdAt: slot.model.createdAt
                    isSelected: root.selectedProjectId !== null && root.selectedProjectId === slot.model.projectId
                    onClicked: root.projectSelected(slot.model.project)
                    onRenameRequested: {
                        renameAlert.fieldText = slot.model.name
                        root.projectToRename = slot.model.project
                        renameAlert.open()
                    }
                    onDeleteRequested: {
                        root.projectToDelete = slot.model.project
                        deleteAlert.open()
                    }
                }
            }
        }

        Item {
            objectName: "projectsEmptyState"
            visible: root.showsEmptyState
            Layout.fillWidth: true
            Layout.fillHeight: true
          ColumnLayout {
            anchors.centerIn: parent
            spacing: ZorvaMetrics.spacingXL
            SymbolIcon {
                Layout.alignment: Qt.AlignHCenter
                systemName: "folder.badge.plus"
                pixelSize: 48
                color: ZorvaColor.textTertiary
            }
            ZorvaText {
                Layout.alignment: Qt.AlignHCenter
                text: "Нет проектов"
                style: ZorvaFont.title2
                weight: Font.Medium
                color: ZorvaColor.textPrimary
            }
            ZorvaText {
                Layout.alignment: Qt.AlignHCenter
                horizontalAlignment: Text.AlignHCenter
                text: "Создайте проект для организации\nчатов вокруг темы или набора документов."
                style: ZorvaFont.standard
                color: ZorvaColor.textTertiary
            }
            SectionPill {
                objectName: "emptyCreateButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: ZorvaMetrics.spacingM
                systemName: "plus"
                text: "Создать проект"
                symbolSize: 13
                textStyle: ZorvaFont.standard
                spacing: ZorvaMetrics.spacingS
                cornerRadius: ZorvaMetrics.radiusM
                leftPadding: ZorvaMetrics.spacingXL
                rightPadding: ZorvaMetrics.spacingXL
                topPadding: ZorvaMetrics.spacingM
                bottomPadding: ZorvaMetrics.spacingM
                onClicked: {
                    ProjectsText.log("🟢 [ProjectsView] Create button TAPPED. showingCreateSheet was " + createSheet.opened)
                    createSheet.open()
                    ProjectsText.log("🟢 [ProjectsView] showingCreateSheet set to " + createSheet.visible)
                }
            }
          }
        }
    }

    CreateProjectSheet {
        id: createSheet
        viewModel: root.viewModel
    }

    ZorvaAlert {
        id: renameAlert
        objectName: "renameProjectAlert"
        title: "Переименовать проект"
        hasField: true
        actionText: "Сохранить"
        destructive: false
        onAccepted: if (root.projectToRename) root.viewModel.renameProject(root.projectToRename.id, fieldText)
        onDismissed: root.projectToRename = null
    }
    ZorvaAlert {
        id: deleteAlert
        objectName: "deleteProjectAlert"
        title: "Удалить проект?"
        message: "Проект и все его чаты будут удалены безвозвратно."
        actionText: "Удалить"
        destructive: true
        onAccepted: if (root.projectToDelete) root.viewModel.deleteProjectById(root.projectToDelete.id)
        onDismissed: root.projectToDelete = null
    }
}
