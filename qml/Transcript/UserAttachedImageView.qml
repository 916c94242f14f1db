import QtQuick
import QtQuick.Controls.Basic as Basic
import Zorva.Ui
import Zorva.Transcript

// A picture the user sent: at most 240 × 240 inside an 8 px frame; a spinner
// while it loads, a broken-picture mark when it cannot. The menu puts it back
// into the composer for editing or copies it.
PlainButton {
    id: root
    objectName: "userImage"
    property url url
    property QtObject chat: null
    readonly property url source: TranscriptFormat.userImageSource(url)
    readonly property bool loaded: picture.status === Image.Ready
    readonly property bool failed: picture.status === Image.Error || source.toString().length === 0

    padding: 8
    activeFocusOnTab: true
    onClicked: { /* the full-window viewer belongs to the chat media views */ }
    Accessible.name: "Изображение"

    background: Rectangle {
        radius: 16
        color: Qt.alpha(ZorvaColor.surface, 0.8)
        border.width: root.visualFocus ? 2 : 0
        border.color: ZorvaColor.primaryPurple
    }

    contentItem: Item {
        implicitWidth: root.loaded ? picture.paintedWidth : 200
        implicitHeight: root.loaded ? picture.paintedHeight : 200
        Rectangle {
            anchors.fill: parent
            visible: !root.loaded
            radius: 12
            color: ZorvaColor.secondarySurface
            Basic.BusyIndicator { anchors.centerIn: parent; running: !root.failed && !root.loaded; visible: running }
            AppIcon {
                anchors.centerIn: parent
                visible: root.failed
                systemName: "photo.badge.exclamationmark"
                size: 22
                color: ZorvaColor.textSecondary
            }
        }
        Image {
            id: picture
            anchors.centerIn: parent
            width: 240
            height: 240
            source: root.source
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            visible: root.loaded
            layer.enabled: root.loaded
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }
    Basic.Menu {
        id: menu
        Basic.MenuItem {
            text: "Редактировать"
            onTriggered: if (root.chat) root.chat.setEditImage(root.url.toString(), "")
        }
        Basic.MenuItem {
            text: "Копировать"
            onTriggered: if (root.loaded) picture.grabToImage(function(result) { TranscriptFormat.copyImage(result.image) })
        }
    }
}
