pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Zorva.Ui
import Zorva.Composer

// The attachment sheet: the sources of files, the input modes as cards, and
// why the last file was not attached. Shown while the composer's flag is
// set; closing it (the button, Escape, a card, files handed over) clears it.
ZorvaSheet {
    id: sheet
    property ComposerController composer: null
    readonly property bool shown: composer !== null && composer.showingAttachmentSheet

    onShownChanged: shown ? open() : close()
    onClosed: if (composer) composer.showingAttachmentSheet = false
    onOpened: closeButton.forceActiveFocus()

    preferredWidth: 400
    // As tall as its content needs, within the window; what the window cannot
    // hold scrolls, with the bar shown and the focused card kept in view.
    windowMargin: ZorvaMetrics.spacingSection
    fill: ZorvaColor.sheetBackground
    cornerRadius: ZorvaMetrics.radiusXL
    title: "Прикрепить"
    titleFont: ZorvaFont.headline
    closeText: "Закрыть"
    headerDivider: false
    // The error banner and the cards keep their own insets; the divider
    // between them runs the sheet's whole width.
    bodyMargin: 0
    contentSpacing: 0
    T.Overlay.modal: Rectangle { color: ZorvaColor.scrim(0.35) }

    // Why the last file was not attached.
    Rectangle {
        objectName: "sheetError"
        visible: sheet.composer && sheet.composer.errorText.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: ZorvaMetrics.spacingXXL
        Layout.rightMargin: ZorvaMetrics.spacingXXL
        Layout.bottomMargin: ZorvaMetrics.spacingL
        implicitHeight: bannerRow.implicitHeight + 24
        radius: ZorvaMetrics.radiusML
        color: ZorvaColor.withOpacity(ZorvaColor.warning, 0.15)
        RowLayout {
            id: bannerRow
            anchors.fill: parent
            anchors.margins: ZorvaMetrics.spacingL
            spacing: ZorvaMetrics.spacingM
            AppIcon { systemName: "exclamationmark.triangle.fill"; size: ZorvaMetrics.iconL; color: ZorvaColor.warning }
            ZorvaText {
                Layout.fillWidth: true
                text: sheet.composer ? sheet.composer.errorText : ""
                style: ZorvaFont.subheadline
                wrapMode: Text.Wrap
                color: ZorvaColor.textPrimary
            }
            PlainButton {
                objectName: "sheetErrorClose"
                Accessible.name: "Скрыть"
                contentItem: AppIcon { systemName: "xmark"; size: ZorvaMetrics.iconS; color: ZorvaColor.textTertiary }
                FocusRing { cornerRadius: ZorvaMetrics.radiusXS }
                onClicked: sheet.composer.dismissError()
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: ZorvaMetrics.spacingXXL
        Layout.rightMargin: ZorvaMetrics.spacingXXL
        spacing: ZorvaMetrics.spacingL
        // This desktop has no camera capture here: shown, not offered.
        AttachmentSourceButton {
            objectName: "sourceCamera"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            iconName: "camera.fill"
            title: "Камера"
            enabled: false
        }
        AttachmentSourceButton {
            objectName: "sourcePhotos"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            iconName: "photo.on.rectangle"
            title: "Фото"
            onClicked: photoPicker.open()
        }
        AttachmentSourceButton {
            objectName: "sourceFiles"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            iconName: "folder.fill"
            title: "Файлы"
            onClicked: filePicker.open()
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: ZorvaMetrics.spacingXL
        Layout.bottomMargin: ZorvaMetrics.spacingXL
        implicitHeight: 1
        color: ZorvaColor.active
    }

    ZorvaText {
        Layout.leftMargin: ZorvaMetrics.spacingXXL
        Layout.bottomMargin: ZorvaMetrics.spacingM
        text: "Режимы"
        style: ZorvaFont.subheadline
        weight: Font.Medium
        color: ZorvaColor.textTertiary
    }

    Repeater {
        model: sheet.composer ? sheet.composer.modeCards : []
        delegate: AttachmentActionItem {
            required property var modelData
            required property int index
            objectName: "modeCard" + index
            Layout.fillWidth: true
            Layout.leftMargin: ZorvaMetrics.spacingXXL
            Layout.rightMargin: ZorvaMetrics.spacingXXL
            iconName: modelData.icon
            title: modelData.title
            subtitle: modelData.subtitle
            isSelected: modelData.selected
            onClicked: sheet.composer.chooseMode(modelData.mode)
        }
    }

    ZorvaText {
        Layout.fillWidth: true
        Layout.leftMargin: ZorvaMetrics.spacingXXL
        Layout.rightMargin: ZorvaMetrics.spacingXXL
        Layout.topMargin: ZorvaMetrics.spacingXL
        text: "Поддерживаемые форматы: изображения, PDF, документы Office, текстовые файлы и код"
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        style: ZorvaFont.caption1
        color: ZorvaColor.textTertiary
    }

    FilePicker {
        id: filePicker
        onPicked: (urls) => sheet.composer.importFiles(urls)
    }

    FilePicker {
        id: photoPicker
        title: "Выбрать фото"
        imagesOnly: true
        onPicked: (urls) => sheet.composer.importFiles(urls)
    }
}
