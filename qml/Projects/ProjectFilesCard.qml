pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Projects

// The project page's files: the header with "Добавить", the file being sent,
// the documents (or a hint while there are none) and the token bar.
Rectangle {
    id: card
    objectName: "filesCard"
    required property ProjectDetailController page
    required property ProjectsViewModel viewModel
    signal addRequested()
    signal allFilesRequested()

    implicitHeight: column.implicitHeight + 28
    radius: ZorvaMetrics.radiusM
    color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.06)
    border.width: 0.5
    border.color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.10)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 14
        spacing: ZorvaMetrics.spacingM

        RowLayout {
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingM
            SymbolIcon {
                systemName: "doc.on.doc"
                pixelSize: ZorvaMetrics.iconM
                color: ZorvaColor.textTertiary
            }
            ZorvaText {
                text: "Файлы"
                style: ZorvaFont.subheadline
                weight: Font.DemiBold
                color: ZorvaColor.textPrimary
            }
            Item { Layout.fillWidth: true }
            BusyIndicator {
                objectName: "uploadBusyIndicator"
                visible: card.page.isUploadingFile
                running: visible
                implicitWidth: 16
                implicitHeight: 16
            }
            SectionPill {
                objectName: "allFilesButton"
                visible: card.page.documents.count > 0
                systemName: "doc"
                text: "Все файлы"
                onClicked: card.allFilesRequested()
            }
            SectionPill {
                objectName: "addFileButton"
                systemName: "plus"
                text: "Добавить"
                onClicked: card.addRequested()
            }
        }

        RowLayout {
            objectName: "uploadLine"
            visible: card.viewModel.uploadingFileName.length > 0
            Layout.fillWidth: true
            Layout.topMargin: ZorvaMetrics.spacingS
            Layout.bottomMargin: ZorvaMetrics.spacingS
            spacing: ZorvaMetrics.spacingML
            BusyIndicator {
                running: parent.visible
                implicitWidth: 16
                implicitHeight: 16
            }
            ZorvaText {
                Layout.fillWidth: true
                text: "Загрузка: " + card.viewModel.uploadingFileName
                style: ZorvaFont.caption1
                elide: Text.ElideMiddle
                color: ZorvaColor.textTertiary
            }
        }

        ZorvaText {
            objectName: "noFilesText"
            visible: card.page.showsNoFilesText
            Layout.topMargin: ZorvaMetrics.spacingM
            Layout.bottomMargin: ZorvaMetrics.spacingM
            text: "Нет файлов. Добавьте PDF, документы или изображения."
            style: ZorvaFont.caption1
            color: ZorvaColor.textTertiary
        }

        Repeater {
            model: card.page.documents
            delegate: DocumentRow {
                required property var model
                Layout.fillWidth: true
                Layout.topMargin: ZorvaMetrics.spacingXS
                Layout.bottomMargin: ZorvaMetrics.spacingXS
                name: model.name
                systemName: model.pageIcon
                sizeText: model.sizeText
                tokens: model.tokens
                onOpenRequested: card.page.openDocument(model.url)
                onDeleteRequested: card.page.deleteDocument(model.documentId)
            }
        }

        ColumnLayout {
            objectName: "tokenBar"
            visible: card.page.showsTokenBar
            Layout.fillWidth: true
            Layout.topMargin: ZorvaMetrics.spacingXS
            spacing: ZorvaMetrics.spacingXS
            Item {
                Layout.fillWidth: true
                implicitHeight: 4
                Rectangle {
                    anchors.fill: parent
                    radius: ZorvaMetrics.radiusXXS
                    color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.15)
                }
                Rectangle {
                    width: parent.width * card.page.tokenBarFraction
                    height: 4
                    radius: ZorvaMetrics.radiusXXS
                    color: card.page.tokenBarWarning ? ZorvaColor.withOpacity(ZorvaColor.signalRed, 0.7)
                                                     : ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.6)
                }
            }
            ZorvaText {
                text: card.page.tokenBarText
                style: ZorvaFont.micro
                color: ZorvaColor.textTertiary
            }
        }
    }
}
