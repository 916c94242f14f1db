import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import Zorva.Ui
import Zorva.Main

// The sidebar: the update button while an update is out, the navigation
// rows and the lists of the current mode (as the sidebar controller lists
// them), and the settings entry pinned below. It presents the rename
// dialogs and, through the components below, the sheets its rows ask for.
Item {
    id: root
    objectName: "sidebarView"
    property SidebarController sidebar: null
    // Sheets of other areas, each a popup: the sidebar opens it while its
    // flag is set and clears the flag when it closes. The clone and import
    // sheets take their forms from `sidebar.sheets.cloneSheet` / `sidebar.sheets.importSheet`,
    // which report a ready folder to the sidebar themselves.
    property Component createProjectSheet: null
    property Component cloneRepoSheet: null
    property Component importProjectSheet: null

    Component.onCompleted: if (sidebar) sidebar.appear()

    function menuFor(key, entries, at, x, y) { contextMenu.show(key, entries, at, x, y) }

    // ---- update ----
    Item {
        id: topBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: root.sidebar && root.sidebar.updateAvailable ? 40 : 0
        visible: height > 0
        PlainButton {
            id: updateButton
            objectName: "updateButton"
            anchors.right: parent.right
            anchors.rightMargin: ZorvaMetrics.spacingML
            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.StrongFocus
            leftPadding: ZorvaMetrics.spacingL
            rightPadding: ZorvaMetrics.spacingL
            topPadding: ZorvaMetrics.spacingXS
            bottomPadding: ZorvaMetrics.spacingXS
            Accessible.name: "Обновить"
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: "Доступна новая версия Zorva AI"
            onClicked: root.sidebar.checkForUpdates()
            background: Rectangle { radius: height / 2; color: ZorvaColor.info }
            contentItem: ZorvaText {
                text: "Обновить"
                color: ZorvaColor.onFill
                style: ZorvaFont.caption1
            }
            FocusRing { cornerRadius: ZorvaMetrics.radiusL }
        }
    }

    // ---- lists ----
    ListView {
        id: list
        objectName: "sidebarList"
        anchors.top: topBar.bottom
        anchors.topMargin: ZorvaMetrics.spacingM
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        leftMargin: ZorvaMetrics.spacingS
        rightMargin: ZorvaMetrics.spacingS
        spacing: ZorvaMetrics.spacingXXS
        clip: true
        model: root.sidebar ? root.sidebar.rows : null
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false
        activeFocusOnTab: false
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: Loader {
            id: line
            required property int kind
            required property string key
            required property string icon
            required property string title
            required property string subtitle
            required property bool hasSubtitle
            required property bool selected
            required property bool pinned
            required property bool canTogglePin
            required property bool expanded
            required property bool canClone
            required property string header
            required property var menu
            width: ListView.view.width - 12
            objectName: "row:" + key
            sourceComponent: [navRow, headerRow, chatRow, itemRow, folderRow, emptyRow][kind]

            // The rows read the line and the view across their components; a
            // Loader cannot make bound components in Qt 6.4 (docs/architecture.md,
            // the UI kit).
            // qmllint disable unqualified
            Component {
                id: navRow
                SidebarNavRow {
                    symbol: line.icon
                    title: line.title
                    isSelected: line.selected
                    onClicked: root.sidebar.activate(line.key)
                }
            }
            Component {
                id: headerRow
                SidebarSectionHeader {
                    title: line.title
                    header: line.header
                    onCreateProject: root.sidebar.createProject()
                    onImportProject: root.sidebar.importProject()
                    onAddFolder: root.sidebar.openFolderPicker()
                }
            }
            Component {
                id: chatRow
                SidebarChatRow {
                    title: line.title
                    subtitle: line.subtitle
                    isSelected: line.selected
                    onClicked: root.sidebar.activate(line.key)
                    onMenuRequested: (at, x, y) => root.menuFor(line.key, line.menu, at, x, y)
                }
            }
            Component {
                id: itemRow
                ProjectSessionRow {
                    title: line.title
                    subtitle: line.subtitle
                    hasSubtitle: line.hasSubtitle
                    isSelected: line.selected
                    isPinned: line.pinned
                    canTogglePin: line.canTogglePin
                    onClicked: root.sidebar.activate(line.key)
                    onPinClicked: root.sidebar.togglePin(line.key)
                    onMenuRequested: (at, x, y) => root.menuFor(line.key, line.menu, at, x, y)
                }
            }
            Component {
                id: folderRow
                AgentProjectFolderButton {
                    name: line.title
                    isExpanded: line.expanded
                    canClone: line.canClone
                    onClicked: root.sidebar.activate(line.key)
                    onNewItem: root.sidebar.newItem(line.key)
                    onClone: root.sidebar.cloneInto(line.key)
                    onMenuRequested: (at, x, y) => root.menuFor(line.key, line.menu, at, x, y)
                }
            }
            Component {
                id: emptyRow
                Item {
                    implicitHeight: 22
                    ZorvaText {
                        anchors.left: parent.left
                        anchors.leftMargin: 26
                        anchors.verticalCenter: parent.verticalCenter
                        text: line.title
                        style: ZorvaFont.caption2
                        color: ZorvaColor.textTertiary
                    }
                }
            }
            // qmllint enable unqualified
        }
    }

    // ---- footer ----
    Rectangle {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1 + settingsButton.implicitHeight
        color: ZorvaColor.secondarySurface
        Rectangle { width: parent.width; height: 1; color: ZorvaColor.subtleBorder }
        PlainButton {
            id: settingsButton
            objectName: "settingsButton"
            y: 1
            width: parent.width
            focusPolicy: Qt.StrongFocus
            leftPadding: ZorvaMetrics.spacingXL
            rightPadding: ZorvaMetrics.spacingXL
            topPadding: ZorvaMetrics.spacingML
            bottomPadding: ZorvaMetrics.spacingML
            Accessible.name: "Настройки"
            onClicked: root.sidebar.openSettings()
            contentItem: Row {
                spacing: ZorvaMetrics.spacingM
                AppIcon { systemName: "gearshape"; size: ZorvaMetrics.iconL; color: ZorvaColor.textPrimary; anchors.verticalCenter: parent.verticalCenter }
                ZorvaText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Настройки"
                    style: ZorvaFont.caption1
                    color: ZorvaColor.textPrimary
                }
            }
            HoverBackground {
                cornerRadius: 0
                hoverColor: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.15)
                pressedColor: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.2)
            }
            FocusRing { cornerRadius: 0; anchors.margins: 1 }
        }
    }

    SidebarContextMenu {
        id: contextMenu
        objectName: "sidebarMenu"
        sidebar: root.sidebar
    }

    // ---- dialogs ----
    SidebarRenameDialog {
        id: chatRename
        objectName: "chatRenameDialog"
        title: "Переименовать чат"
        text: root.sidebar ? root.sidebar.renames.chatRenameText : ""
        visible: root.sidebar !== null && root.sidebar.renames.chatRenameOpen
        onEdited: (text) => root.sidebar.renames.chatRenameText = text
        onSave: root.sidebar.renames.saveChat()
        onCancel: root.sidebar.renames.cancelChatRename()
    }
    SidebarRenameDialog {
        id: projectRename
        objectName: "projectRenameDialog"
        title: "Переименовать проект"
        text: root.sidebar ? root.sidebar.renames.projectRenameText : ""
        visible: root.sidebar !== null && root.sidebar.renames.projectRenameOpen
        onEdited: (text) => root.sidebar.renames.projectRenameText = text
        onSave: root.sidebar.renames.saveProject()
        onCancel: root.sidebar.renames.cancelProjectRename()
    }

    // ---- sheets ----
    SheetPresenter {
        objectName: "createProjectSheetLoader"
        sheet: root.createProjectSheet
        shown: root.sidebar !== null && root.sidebar.sheets.showingCreateProject
        onDismissed: root.sidebar.sheets.showingCreateProject = false
    }
    SheetPresenter {
        objectName: "cloneRepoSheetLoader"
        sheet: root.cloneRepoSheet
        shown: root.sidebar !== null && root.sidebar.sheets.showingCloneRepo
        onDismissed: root.sidebar.sheets.showingCloneRepo = false
    }
    SheetPresenter {
        objectName: "importProjectSheetLoader"
        sheet: root.importProjectSheet
        shown: root.sidebar !== null && root.sidebar.sheets.showingImportProject
        onDismissed: root.sidebar.sheets.showingImportProject = false
    }

    // ---- the folder picker of the app ----
    FolderDialog {
        id: folderDialog
        currentFolder: FileDialogPlaces.startFolder
        rejectLabel: "Отменить"
        // The sidebar hands its folder picker out as a plain object.
        onAccepted: {
            FileDialogPlaces.remember(selectedFolder, true)
            root.sidebar.folderPicker.finish(selectedFolder) // qmllint disable type
        }
        onRejected: root.sidebar.folderPicker.finish("") // qmllint disable type
        // Qt's own, drawn in the window, is opened modal as every dialog.
        onVisibleChanged: if (folderDialog.visible) FallbackDialogs.holdWindow(folderDialog.parentWindow)
    }
    Connections {
        target: root.sidebar ? root.sidebar.folderPicker : null
        ignoreUnknownSignals: true
        function onRequested(title, acceptLabel) {
            folderDialog.title = title
            folderDialog.acceptLabel = acceptLabel
            folderDialog.open()
        }
    }
}
