import QtQuick
import QtQuick.Controls.Basic as Basic
import Zorva.Ui
import Zorva.Transcript

// One message: the user's attachments and text bubble on the right, or an
// answer's parts on the left (reasoning first). Rows change without animation.
Item {
    id: row
    required property int index
    required property var messageId
    required property bool isUser
    required property string text
    required property QtObject parts
    required property bool isStreaming
    required property QtObject controller

    objectName: "messageRow" + index
    implicitHeight: column.implicitHeight
    height: implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: row.isUser ? 8 : 12

        Repeater {
            model: row.parts
            delegate: PartView {
                width: column.width
                controller: row.controller
                alignRight: row.isUser
            }
        }

        Item {
            objectName: "userBubble"
            visible: row.isUser && row.text.length > 0
            width: column.width
            height: visible ? bubble.height : 0

            Rectangle {
                id: bubble
                anchors.right: parent.right
                width: Math.min(parent.width, bubbleText.implicitWidth + 28)
                height: bubbleText.height + 20
                radius: 18
                color: Qt.alpha(ZorvaColor.surface, 0.8)
                border.width: 0.5
                border.color: Qt.alpha(ZorvaColor.border, 0.6)

                Text {
                    id: bubbleText
                    x: 14
                    y: 10
                    width: parent.width - 28
                    text: row.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: ZorvaColor.textPrimary
                    font: Qt.font({ family: ZorvaFont.family, pixelSize: 14 })
                }

                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: bubbleMenu.popup()
                }
                Basic.Menu {
                    id: bubbleMenu
                    // Tooltips hide while any menu of the application is open.
                    onOpened: MenuTracking.menuOpened(bubbleMenu)
                    onClosed: MenuTracking.menuClosed(bubbleMenu)
                    objectName: "bubbleMenu"
                    Basic.MenuItem {
                        objectName: "copyItem"
                        text: "Копировать"
                        onTriggered: TranscriptFormat.copyText(row.text)
                    }
                }
            }
        }
    }
}
