import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Git

// In place of the sections while the folder is no repository: its name, and
// the button that makes it one where the panel may offer that.
ColumnLayout {
    id: view
    required property GitPanelViewModel panel
    spacing: ZorvaMetrics.spacingXL

    // Spans the panel's width, so what it holds is centred in the panel.
    Item { Layout.fillHeight: true; Layout.fillWidth: true; implicitWidth: 1 }
    AppIcon {
        Layout.alignment: Qt.AlignHCenter
        systemName: "arrow.triangle.branch"
        size: 36
        color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.4)
    }
    ZorvaText {
        objectName: "initFolderName"
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: view.width - 24
        text: view.panel.folderName
        style: ZorvaFont.headline
        weight: Font.DemiBold
        elide: Text.ElideMiddle
        color: ZorvaColor.textPrimary
    }
    ZorvaText {
        Layout.alignment: Qt.AlignHCenter
        objectName: "notRepoText"
        Layout.maximumWidth: view.width - 24
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: view.panel.notRepoText
        style: ZorvaFont.subheadline
        color: ZorvaColor.textSecondary
    }
    PlainButton {
        id: initButton
        objectName: "initRepoButton"
        Layout.alignment: Qt.AlignHCenter
        visible: view.panel.canInitRepo
        focusPolicy: Qt.StrongFocus
        leftPadding: ZorvaMetrics.spacingXL
        rightPadding: ZorvaMetrics.spacingXL
        topPadding: ZorvaMetrics.spacingM
        bottomPadding: ZorvaMetrics.spacingM
        Accessible.name: "Инициализировать Git"
        onClicked: view.panel.startInitRepo()
        contentItem: RowLayout {
            spacing: ZorvaMetrics.spacingS
            AppIcon { systemName: "plus.circle"; size: 13; color: ZorvaColor.textOnBrightFill }
            ZorvaText { text: "Инициализировать Git"; style: ZorvaFont.subheadline; color: ZorvaColor.textOnBrightFill }
        }
        background: Rectangle {
            radius: ZorvaMetrics.radiusM
            color: ZorvaColor.brightFill
            border.width: 0.5
            border.color: ZorvaColor.subtleBorder
        }
        FocusRing { cornerRadius: ZorvaMetrics.radiusM }
    }
    Item { Layout.fillHeight: true; Layout.fillWidth: true; implicitWidth: 1 }
}
