pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Projects

// One project's page: its files, its instructions card and its chats. Files
// come by the picker or by dropping them on the page; chats are opened,
// started, renamed and deleted here. The page has no title of its own.
Rectangle {
    id: root
    objectName: "projectDetailView"
    required property ProjectsViewModel viewModel
    required property var project
    property QtObject chatViewModel: null
    // The window leaves for its chats after these.
    signal chatOpened(var chat)
    signal newChatStarted()

    readonly property ProjectDetailController page: controller
    property var chatToRename: null
    property var chatToDelete: null

    color: ZorvaColor.background

    ProjectDetailController {
        id: controller
        viewModel: root.viewModel
        project: root.project
    }
    Component.onCompleted: controller.appeared()

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        ColumnLayout {
            width: scroll.availableWidth - 48
            x: 24
            spacing: ZorvaMetrics.spacingXL

            Item { implicitHeight: 0 }
            ProjectFilesCard {
                Layout.fillWidth: true
                page: controller
                viewModel: root.viewModel
                onAddRequested: filePicker.open()
                onAllFilesRequested: filesSheet.open()
            }
            ProjectInfoCard {
                objectName: "instructionsCard"
                Layout.fillWidth: true
                systemName: "text.alignleft"
                title: "Инструкции"
                subtitle: controller.hasInstructions ? "Настроены" : "Добавить инструкции"
                hasContent: controller.hasInstructions
                onClicked: instructionsSheet.open()
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.2) }

            // The chats of the project.
            ColumnLayout {
                objectName: "chatsSection"
                Layout.fillWidth: true
                spacing: ZorvaMetrics.spacingL
                ZorvaText {
                    text: "Чаты"
                    style: ZorvaFont.subheadline
                    weight: Font.DemiBold
                    color: ZorvaColor.textSecondary
                }
                ColumnLayout {
                    objectName: "noChatsState"
                    visible: root.viewModel.projectChats.count === 0
                    Layout.fillWidth: true
                    Layout.topMargin: ZorvaMetrics.spacingSection
                    Layout.bottomMargin: ZorvaMetrics.spacingSection
                    spacing: ZorvaMetrics.spacingL
                    ZorvaText {
                        Layout.alignment: Qt.AlignHCenter
                        text: "Чатов пока нет"
                        style: ZorvaFont.subheadline
                        color: ZorvaColor.textTertiary
                    }
                    SectionPill {
                        objectName: "newChatButton"
                        Layout.alignment: Qt.AlignHCenter
                        systemName: "plus"
                        text: "Новый чат в проекте"
                        textStyle: ZorvaFont.subheadline
                        onClicked: if (controller.startChat(root.chatViewModel)) root.newChatStarted()
                    }
                }
                Repeater {
                    model: root.viewModel.projectChats
                    delegate: ProjectRow {
                        required property var model
                        Layout.fillWidth: true
                        compact: true
                        name: model.name
                        emptyName: "Новый чат"
                        onClicked: if (controller.openChat(root.chatViewModel, model.chatId)) root.chatOpened(model.chat)
                        onRenameRequested: {
                            renameAlert.fieldText = model.name
                            root.chatToRename = model.chat
                            renameAlert.open()
                        }
                        onDeleteRequested: {
                            root.chatToDelete = model.chat
                            deleteAlert.open()
                        }
                    }
                }
            }
            Item { implicitHeight: 8 }
        }
    }

    DropArea {
        id: drop
        objectName: "dropArea"
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: (event) => {
            controller.uploadDroppedFiles(event.urls)
            event.accept(Qt.CopyAction)
        }
    }
    Rectangle {
        objectName: "dropOverlay"
        anchors.fill: parent
        anchors.margins: ZorvaMetrics.spacingM
        visible: drop.containsDrag
        radius: ZorvaMetrics.radiusL
        color: ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.05)
        border.width: 2
        border.color: ZorvaColor.accentAdaptive
        Column {
            anchors.centerIn: parent
            spacing: ZorvaMetrics.spacingM
            SymbolIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                systemName: "arrow.down.doc"
                pixelSize: 32
                color: ZorvaColor.accentAdaptive
            }
            ZorvaText {
                text: "Перетащите файлы сюда"
                style: ZorvaFont.standard
                weight: Font.Medium
                color: ZorvaColor.accentAdaptive
            }
        }
    }

    OpenFilesDialog {
        id: filePicker
        title: "Добавить файлы"
        nameFilters: ["Документы и изображения (*.pdf *.txt *.md *.json *.csv *.png *.jpg *.jpeg *.gif *.doc *.docx)", "Все файлы (*)"]
        onAccepted: controller.uploadPickedFiles(selectedFiles)
    }

    ProjectInstructionsSheet {
        id: instructionsSheet
        viewModel: root.viewModel
        project: controller.currentProject
        onUpdated: (p) => controller.applyUpdatedProject(p)
    }
    ProjectFilesSheet {
        id: filesSheet
        page: controller
    }

    ZorvaAlert {
        id: renameAlert
        objectName: "renameChatAlert"
        title: "Переименовать чат"
        hasField: true
        actionText: "Сохранить"
        destructive: false
        onAccepted: if (root.chatToRename) controller.renameChatById(root.chatToRename.id, fieldText)
        onDismissed: root.chatToRename = null
    }
    ZorvaAlert {
        id: deleteAlert
        objectName: "deleteChatAlert"
        title: "Удалить чат?"
        message: "Чат будет удалён безвозвратно."
        actionText: "Удалить"
        destructive: true
        onAccepted: if (root.chatToDelete) controller.deleteChatById(root.chatToDelete.id)
        onDismissed: root.chatToDelete = null
    }
}
