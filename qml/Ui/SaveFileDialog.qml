pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Qt.labs.folderlistmodel
import Zorva.Ui

// The app's save dialog: a sheet over the window listing one folder (the one
// last used, or the home folder, at first) with a name field holding
// `suggestedName`. Open it with present(), which lays the proposal in afresh
// each time. The keyboard starts in the name field, so Return saves the
// proposal; Return or a double click on a folder enters it and keeps the
// name; a name that names a folder enters it too. `saved` brings the path to
// write, the chosen type's extension added to a name typed without one, after
// "Заменить файл?" when something is there already. The dialog is drawn by
// the app in either appearance, not by the desktop.
ZorvaSheet {
    id: dialog
    objectName: "saveFileDialog"
    property string suggestedName: ""
    // "PNG (*.png)", "Видео (*.mp4 *.mov)": the first is chosen at the start.
    property var nameFilters: []
    readonly property alias folder: places.folder
    // A name or a folder is being looked at.
    readonly property bool busy: places.busy || folderModel.status === FolderListModel.Loading
    signal saved(string path)

    title: "Сохранить"
    cancelText: "Отмена"
    preferredWidth: 640
    preferredHeight: 480
    scrollsBody: false
    contentSpacing: 0

    function present() {
        places.start()
        files.currentIndex = 0
        nameField.text = dialog.suggestedName
        dialog.open()
    }
    function accept() { places.choose(nameField.text) }
    function enterFolder(url) {
        places.folder = url
        files.currentIndex = 0
    }
    // A row of the list: a folder is entered, a file's name is taken and saved to.
    function activate(isDir, url, name) {
        if (isDir) {
            enterFolder(url)
        } else {
            nameField.text = name
            dialog.accept()
        }
    }

    onOpened: {
        nameField.forceActiveFocus(Qt.TabFocusReason)
        // The name without its extension, ready to be typed over.
        const dot = nameField.text.lastIndexOf(".")
        nameField.select(0, dot > 0 ? dot : nameField.text.length)
    }

    SaveDialogModel {
        id: places
        nameFilters: dialog.nameFilters
        onFolderEntered: nameField.text = ""
        onReplaceAsked: (path) => {
            replaceAlert.path = path
            replaceAlert.open()
        }
        onChosen: (path) => {
            dialog.close()
            dialog.saved(path)
        }
    }

    headerExtra: RowLayout {
        Layout.fillWidth: true
        spacing: ZorvaMetrics.spacingS
        PathButton {
            objectName: "upButton"
            systemName: "arrow.up"
            label: "Вверх"
            enabled: places.canGoUp
            onClicked: places.goUp()
        }
        PathButton {
            objectName: "homeButton"
            systemName: "house"
            label: "Домашняя папка"
            onClicked: {
                places.goHome()
                files.currentIndex = 0
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 28
            radius: ZorvaMetrics.radiusS
            color: ZorvaColor.withOpacity(ZorvaColor.surface, 0.8)
            border.width: 0.5
            border.color: ZorvaColor.subtleBorder
            ZorvaText {
                objectName: "folderPath"
                anchors.fill: parent
                anchors.leftMargin: ZorvaMetrics.spacingM
                anchors.rightMargin: ZorvaMetrics.spacingM
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideMiddle
                textFormat: Text.PlainText
                text: places.folderPath
                style: ZorvaFont.subheadline
                color: ZorvaColor.textPrimary
            }
        }
    }

    ListView {
        id: files
        objectName: "saveDialogFiles"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        activeFocusOnTab: true
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        highlightMoveDuration: 0
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        model: FolderListModel {
            id: folderModel
            folder: places.folder
            nameFilters: places.globs
            showDirsFirst: true
            showDotAndDotDot: false
            showHidden: false
            sortCaseSensitive: false
        }
        // A row is always current once the folder is listed, so Return has one to act on.
        onCountChanged: if (currentIndex < 0 && count > 0) currentIndex = 0
        onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
        Keys.onReturnPressed: activateCurrent()
        Keys.onEnterPressed: activateCurrent()
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Backspace) {
                places.goUp()
                event.accepted = true
            }
        }
        // From the model: the current row's delegate may not be made yet.
        function activateCurrent() {
            if (currentIndex < 0 || currentIndex >= count) return
            dialog.activate(folderModel.get(currentIndex, "fileIsDir"), folderModel.get(currentIndex, "fileUrl"),
                            folderModel.get(currentIndex, "fileName"))
        }
        delegate: Rectangle {
            id: row
            required property int index
            required property string fileName
            required property url fileUrl
            required property bool fileIsDir
            required property var fileSize
            readonly property bool current: ListView.isCurrentItem
            width: ListView.view.width
            implicitHeight: 32
            color: current && files.activeFocus ? ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.22)
                 : current ? ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.15)
                 : "transparent"
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: ZorvaMetrics.spacingXXL
                anchors.rightMargin: ZorvaMetrics.spacingXXL
                spacing: ZorvaMetrics.spacingM
                SymbolIcon {
                    systemName: row.fileIsDir ? "folder" : "doc.text"
                    pixelSize: 15
                    color: row.fileIsDir ? ZorvaColor.accentAdaptive : ZorvaColor.textSecondary
                }
                ZorvaText {
                    Layout.fillWidth: true
                    text: row.fileName
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    style: ZorvaFont.standard
                    color: ZorvaColor.textPrimary
                }
                ZorvaText {
                    visible: !row.fileIsDir
                    text: places.sizeText(row.fileSize)
                    style: ZorvaFont.caption1
                    color: ZorvaColor.textSecondary
                }
            }
            TapHandler {
                onTapped: {
                    files.currentIndex = row.index
                    files.forceActiveFocus()
                    if (!row.fileIsDir) nameField.text = row.fileName
                }
                onDoubleTapped: dialog.activate(row.fileIsDir, row.fileUrl, row.fileName)
            }
        }
        ZorvaText {
            anchors.centerIn: parent
            visible: files.count === 0
            text: "Папка пуста"
            style: ZorvaFont.standard
            color: ZorvaColor.textTertiary
        }
    }

    belowContent: GridLayout {
        Layout.fillWidth: true
        Layout.leftMargin: ZorvaMetrics.spacingXXL
        Layout.rightMargin: ZorvaMetrics.spacingXXL
        Layout.topMargin: ZorvaMetrics.spacingL
        Layout.bottomMargin: ZorvaMetrics.spacingL
        columns: 2
        columnSpacing: ZorvaMetrics.spacingL
        rowSpacing: ZorvaMetrics.spacingM
        ZorvaText {
            text: "Имя файла"
            style: ZorvaFont.subheadline
            color: ZorvaColor.textSecondary
        }
        TextField {
            id: nameField
            objectName: "fileNameTextField"
            Layout.fillWidth: true
            font: ZorvaFont.standard
            color: ZorvaColor.textPrimary
            selectionColor: ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.35)
            selectedTextColor: ZorvaColor.textPrimary
            leftPadding: ZorvaMetrics.spacingM
            rightPadding: ZorvaMetrics.spacingM
            background: Rectangle {
                implicitHeight: 30
                radius: ZorvaMetrics.radiusS
                color: ZorvaColor.inputBackground
                border.width: nameField.activeFocus ? 2 : 0.5
                border.color: nameField.activeFocus ? ZorvaColor.accentAdaptive : ZorvaColor.subtleBorder
            }
            Keys.onReturnPressed: dialog.accept()
            Keys.onEnterPressed: dialog.accept()
            Keys.onDownPressed: files.forceActiveFocus()
        }
        ZorvaText {
            visible: dialog.nameFilters.length > 0
            text: "Тип файла"
            style: ZorvaFont.subheadline
            color: ZorvaColor.textSecondary
        }
        Row {
            visible: dialog.nameFilters.length > 0
            spacing: ZorvaMetrics.spacingS
            Repeater {
                model: dialog.nameFilters
                PlainButton {
                    id: filterButton
                    required property int index
                    required property string modelData
                    readonly property bool chosen: places.filterIndex === index
                    focusPolicy: Qt.StrongFocus
                    leftPadding: ZorvaMetrics.spacingML
                    rightPadding: ZorvaMetrics.spacingML
                    topPadding: ZorvaMetrics.spacingXS
                    bottomPadding: ZorvaMetrics.spacingXS
                    text: modelData
                    Accessible.name: modelData
                    Accessible.checked: chosen
                    onClicked: places.filterIndex = index
                    contentItem: ZorvaText {
                        text: filterButton.text
                        style: ZorvaFont.subheadline
                        color: filterButton.chosen ? ZorvaColor.accentAdaptive : ZorvaColor.textSecondary
                    }
                    background: Rectangle {
                        radius: ZorvaMetrics.radiusS
                        color: filterButton.chosen ? ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.15) : "transparent"
                        border.width: 0.5
                        border.color: filterButton.chosen ? ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.4) : ZorvaColor.subtleBorder
                    }
                    FocusRing { cornerRadius: ZorvaMetrics.radiusS }
                }
            }
        }
    }

    buttons: ZorvaButton {
        objectName: "saveButton"
        Layout.fillWidth: false
        implicitHeight: 32
        title: "Сохранить"
        isDisabled: nameField.text.trim() === "" || places.busy
        onClicked: dialog.accept()
    }

    // Over the dialog: "Отмена" has the focus, so Return alone never
    // replaces anything, and the name can be changed after it.
    ZorvaAlert {
        id: replaceAlert
        objectName: "replaceFileAlert"
        property string path
        title: "Заменить файл?"
        message: "Файл «" + path.substring(path.lastIndexOf("/") + 1) + "» уже есть в этой папке. Заменить его?"
        actionText: "Заменить"
        messageName: "replaceFileMessage"
        actionName: "replaceFileButton"
        cancelName: "keepFileButton"
        onAccepted: places.replace(path)
    }

    component PathButton: PlainButton {
        id: pathButton
        property string systemName
        property string label
        focusPolicy: Qt.StrongFocus
        padding: ZorvaMetrics.spacingXS
        opacity: enabled ? 1 : 0.4
        Accessible.name: label
        contentItem: SymbolIcon {
            systemName: pathButton.systemName
            pixelSize: 15
            color: ZorvaColor.textPrimary
        }
        HoverBackground { cornerRadius: ZorvaMetrics.radiusS }
        FocusRing { cornerRadius: ZorvaMetrics.radiusS }
    }
}
