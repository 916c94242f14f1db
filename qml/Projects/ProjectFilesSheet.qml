pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Projects

// All files of a project: the list (or an invitation with a drawing), adding
// files by the picker, and deleting one after a confirmation.
ZorvaSheet {
    id: sheet
    objectName: "filesSheet"
    required property ProjectDetailController page
    property var documentToDelete: null

    preferredWidth: 520
    preferredHeight: 480
    windowMargin: ZorvaMetrics.spacingXXL
    title: "Файлы проекта"
    closeText: "Закрыть"
    closeButtonName: "closeButton"
    // The list scrolls itself and keeps its own insets.
    scrollsBody: false
    contentSpacing: 0
    onOpened: closeButton.forceActiveFocus()

    ColumnLayout {
        objectName: "filesSheetEmptyState"
        visible: sheet.page.documents.count === 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        spacing: ZorvaMetrics.spacingL
        Item { Layout.fillHeight: true }
        FilesIconView {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 100
            implicitHeight: 100
        }
        ZorvaText {
            Layout.fillWidth: true
            Layout.leftMargin: 40
            Layout.rightMargin: 40
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Загрузите файлы и изображения, чтобы ИИ мог использовать их в проекте «" + sheet.page.projectName + "»."
            style: ZorvaFont.standard
            color: ZorvaColor.secondaryLabel
        }
        Item { Layout.fillHeight: true }
    }

    ListView {
        objectName: "filesSheetList"
        visible: sheet.page.documents.count > 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        spacing: ZorvaMetrics.spacingM
        topMargin: ZorvaMetrics.spacingXL
        bottomMargin: ZorvaMetrics.spacingXL
        model: sheet.page.documents
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        delegate: Rectangle {
            id: docRow
            required property var model
            x: 16
            width: ListView.view.width - 32
            implicitHeight: rowLayout.implicitHeight + 24
            radius: ZorvaMetrics.radiusL
            color: ZorvaColor.withOpacity(ZorvaColor.surface, 0.8)
            RowLayout {
                id: rowLayout
                anchors.fill: parent
                anchors.margins: ZorvaMetrics.spacingL
                spacing: ZorvaMetrics.spacingL
                Rectangle {
                    implicitWidth: 44
                    implicitHeight: 44
                    radius: ZorvaMetrics.radiusML
                    color: ZorvaColor.withOpacity(ZorvaColor.surface, 0.8)
                    border.width: 0.5
                    border.color: ZorvaColor.subtleBorder
                    SymbolIcon {
                        anchors.centerIn: parent
                        systemName: docRow.model.sheetIcon
                        pixelSize: ZorvaMetrics.iconXL
                        color: ZorvaColor.accentAdaptive
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: ZorvaMetrics.spacingXS
                    ZorvaText {
                        Layout.fillWidth: true
                        text: docRow.model.name
                        style: ZorvaFont.standard
                        weight: Font.Medium
                        elide: Text.ElideMiddle
                        color: ZorvaColor.textPrimary
                    }
                    Row {
                        spacing: ZorvaMetrics.spacingM
                        ZorvaText {
                            visible: docRow.model.sizeText.length > 0
                            text: docRow.model.sizeText
                            style: ZorvaFont.caption1
                            color: ZorvaColor.secondaryLabel
                        }
                        ZorvaText {
                            text: docRow.model.tokens + " токенов"
                            style: ZorvaFont.caption1
                            color: ZorvaColor.secondaryLabel
                        }
                    }
                }
                PlainButton {
                    objectName: "sheetDeleteButton"
                    focusPolicy: Qt.StrongFocus
                    padding: ZorvaMetrics.spacingXS
                    contentItem: SymbolIcon {
                        systemName: "trash"
                        pixelSize: 15
                        color: ZorvaColor.secondaryLabel
                    }
                    FocusRing { cornerRadius: ZorvaMetrics.radiusXS }
                    onClicked: {
                        sheet.documentToDelete = { id: docRow.model.documentId, name: docRow.model.name }
                        deleteAlert.message = "Файл «" + docRow.model.name + "» будет удалён из проекта."
                        deleteAlert.open()
                    }
                }
            }
        }
    }

    PlainButton {
        objectName: "addFilesButton"
        Layout.alignment: Qt.AlignHCenter
        Layout.bottomMargin: ZorvaMetrics.spacingSection
        Layout.topMargin: ZorvaMetrics.spacingM
        focusPolicy: Qt.StrongFocus
        leftPadding: ZorvaMetrics.spacingXL
        rightPadding: ZorvaMetrics.spacingXL
        topPadding: ZorvaMetrics.spacingM
        bottomPadding: ZorvaMetrics.spacingM
        contentItem: Row {
            spacing: ZorvaMetrics.spacingS
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                systemName: "paperclip"
                pixelSize: ZorvaMetrics.iconM
                color: ZorvaColor.accentAdaptive
            }
            ZorvaText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Добавить файлы"
                style: ZorvaFont.standard
                weight: Font.Medium
                color: ZorvaColor.accentAdaptive
            }
        }
        background: Rectangle {
            radius: ZorvaMetrics.radiusM
            color: ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.12)
            border.width: 0.5
            border.color: ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.4)
        }
        FocusRing { cornerRadius: ZorvaMetrics.radiusM }
        onClicked: picker.open()
    }

    OpenFilesDialog {
        id: picker
        title: "Добавить файлы"
        nameFilters: ["Документы и изображения (*.pdf *.txt *.png *.jpg *.jpeg *.gif)", "Все файлы (*)"]
        onAccepted: sheet.page.uploadFilesFromSheet(selectedFiles)
    }

    ZorvaAlert {
        id: deleteAlert
        objectName: "deleteFileAlert"
        title: "Удалить файл?"
        actionText: "Удалить"
        destructive: true
        onAccepted: if (sheet.documentToDelete) sheet.page.deleteDocument(sheet.documentToDelete.id)
        onDismissed: sheet.documentToDelete = null
    }
}
