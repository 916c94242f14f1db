pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Media
import Zorva.Transcript

// A file that travels with a message: type icon, name, "PDF файл", a
// download glyph. Click opens it; the menu opens, saves or copies the link.
PlainButton {
    id: card
    objectName: "fileCard"
    property alias url: file.url
    property alias filename: file.filename
    property alias mimetype: file.mimetype
    readonly property alias file: file

    readonly property color iconColor: {
        switch (file.iconColorName) {
        case "green": return ZorvaColor.signalGreen
        case "blue": return ZorvaColor.signalBlue
        case "red": return ZorvaColor.signalRed
        case "gray": return ZorvaColor.signalGray
        case "orange": return ZorvaColor.signalOrange
        case "purple": return ZorvaColor.signalPurple
        default: return ZorvaColor.textSecondary
        }
    }

    FileAttachment { id: file }
    Component.onCompleted: file.appeared()

    padding: ZorvaMetrics.spacingL
    activeFocusOnTab: true
    scale: pressed ? 0.95 : 1
    Behavior on scale { SpringAnimation { spring: 4; damping: 0.35 } }
    onClicked: file.open()  // also Return and Enter, as a PlainButton
    property bool menuByKey: false
    // Made on first use: a menu costs more to make than the card.
    property Basic.Menu menu: null
    function ensureMenu() {
        if (!menu) menu = menuComponent.createObject(card, { parent: card })
        return menu
    }
    Keys.onMenuPressed: {
        menuByKey = true
        ensureMenu().popup(card, 0, card.height)
        menu.currentIndex = 0
    }
    Accessible.name: file.filename

    background: Rectangle {
        radius: ZorvaMetrics.radiusL
        color: Qt.alpha(ZorvaColor.secondarySurface, 0.3)
        border.width: card.visualFocus ? 2 : 1
        border.color: card.visualFocus ? ZorvaColor.primaryPurple : ZorvaColor.border
    }

    contentItem: RowLayout {
        spacing: ZorvaMetrics.spacingL
        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: ZorvaMetrics.radiusM
            color: Qt.alpha(card.iconColor, 0.15)
            Basic.BusyIndicator {
                anchors.centerIn: parent
                width: 28
                height: 28
                running: file.isDownloading
                visible: running
            }
            AppIcon {
                anchors.centerIn: parent
                visible: !file.isDownloading && !pageThumbnail.visible
                systemName: file.iconName
                size: 18
                color: card.iconColor
            }
            // A PDF shows the top of its first page in place of the icon.
            MediaImage {
                id: pageThumbnail
                objectName: "pdfThumbnail"
                anchors.fill: parent
                visible: !file.isDownloading && file.hasThumbnail
                // A QImage, a type Qt 6.4's qmllint does not know.
                image: file.thumbnailImage // qmllint disable type
                fill: true
                radius: ZorvaMetrics.radiusM
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingXXS
            ZorvaText {
                Layout.fillWidth: true
                text: file.filename
                style: ZorvaFont.subheadline
                weight: Font.Medium
                elide: Text.ElideMiddle
                maximumLineCount: 1
                color: ZorvaColor.textPrimary
            }
            ZorvaText {
                objectName: "fileCaption"
                Layout.fillWidth: true
                text: file.errorText.length > 0 ? file.errorText : file.caption
                style: ZorvaFont.caption2
                elide: Text.ElideRight
                color: file.errorText.length > 0 ? ZorvaColor.signalRed : ZorvaColor.textSecondary
            }
        }
        AppIcon { systemName: "arrow.down.circle"; size: ZorvaMetrics.iconXL; color: ZorvaColor.textSecondary }
    }

    ContextMenuArea { onRequested: card.ensureMenu().popup() }
    Component {
        id: menuComponent
        Basic.Menu {
            id: fileMenu
            objectName: "fileMenu"
            // Tooltips hide while any menu of the application is open.
            onOpened: MenuTracking.menuOpened(fileMenu)
            // Opened from the keyboard, the focus comes back to the card.
            onClosed: {
                MenuTracking.menuClosed(fileMenu)
                if (card.menuByKey) {
                    card.menuByKey = false
                    card.forceActiveFocus(Qt.TabFocusReason)
                }
            }
            Basic.MenuItem { text: "Открыть"; onTriggered: file.open() }
            Basic.MenuItem { text: "Сохранить"; onTriggered: file.save() }
            Basic.MenuItem {
                text: "Копировать ссылку"
                visible: file.canCopyLink
                height: visible ? implicitHeight : 0
                onTriggered: file.copyLink()
            }
        }
    }
}
