pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import QtQuick.Window
import Zorva.Ui
import Zorva.Content
import Zorva.WebSearch
import Zorva.Artifacts

// An artifact full size, as the window's sheet: header, divider and the text,
// live while the answer streams and selectable once complete; shimmering
// placeholders while there is nothing to show; the artifact menu (copy,
// share, PDF export). Escape or the close button dismisses it.
FocusScope {
    id: root
    property alias artifactId: controller.artifactId
    property alias initialArtifact: controller.initialArtifact
    property alias viewModel: controller.viewModel
    readonly property alias controller: controller
    // Tight heights get the compact metrics.
    readonly property bool compact: height > 0 && height < 480
    // Which body view is shown: it changes (and the view is made anew) only
    // when the form or the artifact's identity changes, not as the text grows.
    readonly property string bodyKey: controller.phase === "live" ? "live:" + controller.liveIdentity
        : controller.phase === "static" ? "static:" + controller.staticIdentity : ""
    signal dismissed()

    focus: true
    Keys.onEscapePressed: root.dismissed()

    ArtifactDetailController { id: controller }
    Component.onCompleted: controller.appeared()

    Rectangle { anchors.fill: parent; color: ZorvaColor.background }

    RowLayout {
        id: toolbar
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: ZorvaMetrics.spacingL }
        height: 32

        PlainButton {
            id: closeButton
            Accessible.name: "Закрыть"
            activeFocusOnTab: true
            padding: ZorvaMetrics.spacingXS
            onClicked: root.dismissed()
            contentItem: ZorvaIcon { name: "XCrossed"; size: ZorvaMetrics.iconXL; color: ZorvaColor.textPrimary }
            background: Rectangle {
                radius: ZorvaMetrics.radiusS
                color: "transparent"
                border.width: closeButton.visualFocus ? 2 : 0
                border.color: ZorvaColor.primaryPurple
            }
        }
        // A failed export says so here until the next one starts.
        ZorvaText {
            objectName: "exportError"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignRight
            visible: controller.exportError !== ""
            text: controller.exportError
            elide: Text.ElideRight
            style: ZorvaFont.subheadline
            color: ZorvaColor.error
        }
        Item { Layout.fillWidth: true; visible: controller.exportError === "" }
        PlainButton {
            id: menuButton
            objectName: "artifactMenuButton"
            visible: controller.showsMenu
            Accessible.name: "Действия с артефактом"
            activeFocusOnTab: true
            padding: ZorvaMetrics.spacingXS
            enabled: !controller.isDownloadingPDF
            onClicked: artifactMenu.popup(menuButton, 0, menuButton.height)
            contentItem: Item {
                implicitWidth: 24
                implicitHeight: 24
                ZorvaIcon {
                    anchors.centerIn: parent
                    visible: !controller.isDownloadingPDF
                    name: "DotsHorizontal"
                    size: ZorvaMetrics.iconXXL
                    color: ZorvaColor.textPrimary
                }
                Basic.BusyIndicator {
                    anchors.centerIn: parent
                    visible: controller.isDownloadingPDF
                    running: visible
                    width: 24
                    height: 24
                }
            }
            background: Rectangle {
                radius: ZorvaMetrics.radiusS
                color: "transparent"
                border.width: menuButton.visualFocus ? 2 : 0
                border.color: ZorvaColor.primaryPurple
            }
        }
    }

    Basic.Menu {
        id: artifactMenu
        objectName: "artifactMenu"
        // Tooltips hide while any menu of the application is open.
        onOpened: MenuTracking.menuOpened(artifactMenu)
        onClosed: MenuTracking.menuClosed(artifactMenu)
        Basic.MenuItem { text: "Копировать содержимое"; onTriggered: controller.copyContent() }
        Basic.MenuItem { text: "Отправить текст по почте"; onTriggered: controller.shareTextByMail() }
        Basic.MenuSeparator {}
        Basic.MenuItem { text: "Экспорт в PDF"; onTriggered: controller.exportPdf() }
    }

    Basic.ScrollView {
        id: scroll
        anchors { left: parent.left; right: parent.right; top: toolbar.bottom; bottom: parent.bottom }
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            id: column
            width: scroll.availableWidth
            spacing: root.compact ? 12 : 20

            Item { Layout.preferredHeight: root.compact ? 12 - column.spacing : 20 - column.spacing }

            // Header (real or skeleton).
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: root.compact ? 16 : 20
                Layout.rightMargin: root.compact ? 16 : 20
                Layout.bottomMargin: root.compact ? 4 : 8
                spacing: root.compact ? 12 : 16

                Rectangle {
                    readonly property real side: root.compact ? 44 : 56
                    Layout.preferredWidth: side
                    Layout.preferredHeight: side
                    radius: root.compact ? 10 : 12
                    color: controller.hasArtifact ? Qt.alpha(ZorvaColor.primaryPurple, 0.15) : ZorvaColor.secondarySurface
                    clip: true
                    ZorvaIcon {
                        anchors.centerIn: parent
                        visible: controller.hasArtifact
                        name: controller.iconAsset
                        size: root.compact ? 22 : 28
                        color: ZorvaColor.primaryPurple
                    }
                    ShimmerEffect { visible: !controller.hasArtifact; duration: 1.2 }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: controller.hasArtifact ? 4 : 8
                    ZorvaText {
                        visible: controller.hasArtifact
                        Layout.fillWidth: true
                        text: controller.title
                        style: root.compact ? ZorvaFont.standard : ZorvaFont.title2
                        weight: Font.Bold
                        color: ZorvaColor.textPrimary
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        maximumLineCount: root.compact ? 1 : 2
                    }
                    RowLayout {
                        visible: controller.hasArtifact
                        ZorvaText {
                            text: controller.kindLabel
                            style: ZorvaFont.subheadline
                            weight: Font.Medium
                            color: ZorvaColor.textSecondary
                        }
                        Basic.BusyIndicator {
                            visible: controller.showsActivity
                            running: visible
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                            scale: 0.6
                        }
                    }
                    Repeater {
                        model: controller.hasArtifact ? [] : [Qt.size(180, 20), Qt.size(100, 16)]
                        Rectangle {
                            required property size modelData
                            Layout.preferredWidth: modelData.width
                            Layout.preferredHeight: modelData.height
                            radius: ZorvaMetrics.radiusXS
                            color: ZorvaColor.secondarySurface
                            clip: true
                            ShimmerEffect { duration: 1.2 }
                        }
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.leftMargin: root.compact ? 16 : 20
                Layout.rightMargin: root.compact ? 16 : 20
                Layout.preferredHeight: 1
                color: ZorvaColor.secondarySurface
            }

            // Skeleton lines while there is nothing (or too little) to show.
            ColumnLayout {
                visible: controller.phase === "loading" || controller.phase === "skeleton"
                Layout.fillWidth: true
                Layout.leftMargin: root.compact ? 16 : 20
                Layout.rightMargin: root.compact ? 16 : 20
                spacing: ZorvaMetrics.spacingL
                Repeater {
                    model: [0, 0, 0.9, 0, 0.85, 0, 0.7, 0.5]
                    Rectangle {
                        id: skeletonLine
                        required property real modelData
                        required property int index
                        readonly property real screenWidth: Screen.width > 0 ? Screen.width : 1440
                        Layout.fillWidth: modelData === 0
                        Layout.preferredWidth: modelData === 0 ? -1 : Math.min(parent.width, modelData * screenWidth)
                        Layout.preferredHeight: 16
                        radius: ZorvaMetrics.radiusXS
                        color: ZorvaColor.secondarySurface
                        clip: true
                        ShimmerEffectWithDelay { delay: skeletonLine.index * 0.05; duration: 1.2 }
                    }
                }
            }

            // The text itself: live while the answer streams, then the
            // cleaned text rendered as markdown (code in a fenced block,
            // formulas typeset), with the sources it cites under it. Each
            // form is one view per identity: the live view stays while the
            // text grows, and a new version of a code artifact gets a new one.
            Repeater {
                model: root.bodyKey.length > 0 ? [root.bodyKey] : []
                Column {
                    id: bodyColumn
                    objectName: "artifactBody"
                    readonly property bool live: controller.phase === "live"
                    readonly property alias markdown: markdown
                    Layout.fillWidth: true
                    Layout.leftMargin: root.compact ? 16 : 20
                    Layout.rightMargin: root.compact ? 16 : 20
                    spacing: 0

                    MarkdownView {
                        id: markdown
                        objectName: "artifactMarkdown"
                        width: bodyColumn.width
                        text: bodyColumn.live ? controller.liveText : controller.staticText
                        streaming: bodyColumn.live
                    }
                    CitationFooterView {
                        objectName: "artifactCitations"
                        visible: !bodyColumn.live && markdown.citations.length > 0
                        width: bodyColumn.width
                        sources: markdown.citations
                    }
                }
            }

            Item { Layout.preferredHeight: 1 }
        }
    }

    SaveFileDialog {
        id: exportSaveDialog
        objectName: "exportSaveDialog"
        title: "Сохранить PDF"
        suggestedName: controller.pdfPath.substring(controller.pdfPath.lastIndexOf("/") + 1)
        nameFilters: ["PDF (*.pdf)"]
        onSaved: (path) => controller.saveExportedFileAs(path)
    }

    // The finished export: the Linux counterpart of a share picker.
    Basic.Popup {
        id: shareSheet
        objectName: "artifactShareSheet"
        visible: controller.showShareSheet
        onClosed: controller.showShareSheet = false
        anchors.centerIn: parent
        modal: true
        focus: true
        padding: ZorvaMetrics.spacingXXL
        background: Rectangle { radius: ZorvaMetrics.radiusL; color: ZorvaColor.sheetBackground; border.color: ZorvaColor.border }
        contentItem: ColumnLayout {
            spacing: ZorvaMetrics.spacingL
            ZorvaText {
                text: "PDF готов"
                style: ZorvaFont.headline
                color: ZorvaColor.textPrimary
            }
            ZorvaText {
                Layout.maximumWidth: 360
                text: controller.pdfPath.substring(controller.pdfPath.lastIndexOf("/") + 1)
                style: ZorvaFont.standard
                color: ZorvaColor.textSecondary
                elide: Text.ElideMiddle
            }
            // How the last "Сохранить как…" went, until the next one.
            ZorvaText {
                objectName: "exportSaveStatus"
                Layout.maximumWidth: 360
                visible: controller.saveStatus !== ""
                text: controller.saveStatus
                wrapMode: Text.Wrap
                style: ZorvaFont.subheadline
                color: controller.saveFailed ? ZorvaColor.error : ZorvaColor.success
            }
            // Two by two: four buttons in a row run past a narrow sheet.
            GridLayout {
                columns: 2
                columnSpacing: ZorvaMetrics.spacingM
                rowSpacing: ZorvaMetrics.spacingM
                ZorvaButton {
                    objectName: "openExportButton"
                    title: "Открыть"
                    variant: "secondary"
                    implicitHeight: 36
                    focus: true
                    onClicked: { controller.openExportedFile(); shareSheet.close() }
                }
                ZorvaButton {
                    objectName: "saveExportAsButton"
                    title: "Сохранить как…"
                    variant: "secondary"
                    implicitHeight: 36
                    onClicked: exportSaveDialog.present()
                }
                ZorvaButton {
                    title: "Показать в папке"
                    variant: "secondary"
                    implicitHeight: 36
                    onClicked: { controller.revealExportedFile(); shareSheet.close() }
                }
                ZorvaButton {
                    objectName: "closeShareSheetButton"
                    title: "Закрыть"
                    variant: "secondary"
                    implicitHeight: 36
                    onClicked: shareSheet.close()
                }
            }
        }
    }
}
