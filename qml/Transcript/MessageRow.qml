pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Transcript

// One message: the user's attachments and text bubble on the right, or an
// answer's parts on the left (reasoning first). Rows change without animation.
Item {
    id: row
    required property int index
    required property var messageId
    required property bool isUser
    required property var model
    // Only a user's text is shown here: an answer's text, which grows while
    // it streams, is not read into the script engine.
    readonly property string text: isUser ? model.text : ""
    required property QtObject parts
    required property bool isStreaming
    required property QtObject controller

    objectName: "messageRow" + index
    implicitHeight: column.implicitHeight
    height: implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: row.isUser ? ZorvaMetrics.spacingM : ZorvaMetrics.spacingL

        Repeater {
            model: row.parts
            delegate: PartView {
                width: column.width
                partsModel: row.parts
                controller: row.controller
                alignRight: row.isUser
            }
        }

        // The bubble hugs its text and keeps to the right, as wide as the
        // column at most. Only a user's row with text makes one (made by a
        // Repeater: Qt 6.4's Loader cannot make a bound component).
        Repeater {
            model: row.isUser && row.text.length > 0 ? 1 : 0
            delegate: bubbleRow
        }
    }

    Component {
        id: bubbleRow
        RowLayout {
            objectName: "userBubble"
            width: column.width
            spacing: 0
            // By keyboard the bubble takes the focus (Tab); Return, Space or
            // the menu key open its actions, Escape closes them.
            Rectangle {
                id: bubble
                objectName: "bubble"
                activeFocusOnTab: row.isUser
                readonly property bool visualFocus: activeFocus
                Accessible.role: Accessible.Button
                Accessible.name: row.isUser ? row.text : ""
                Keys.onReturnPressed: openMenu()
                Keys.onEnterPressed: openMenu()
                Keys.onSpacePressed: openMenu()
                Keys.onMenuPressed: openMenu()
                property bool menuByKey: false
                // Made on first use: most bubbles never open theirs, and a
                // menu costs more to make than the rest of the row.
                property Basic.Menu menu: null
                function ensureMenu() {
                    if (!menu) menu = bubbleMenuComponent.createObject(bubble, { parent: bubble })
                    return menu
                }
                function openMenu() {
                    menuByKey = true
                    ensureMenu().popup(bubble, 0, bubble.height)
                    menu.currentIndex = 0
                }
                FocusRing { cornerRadius: ZorvaMetrics.radiusBubble }
                // The text's own inset: wider than it is high, off the spacing scale.
                readonly property real horizontalPadding: 14
                implicitWidth: bubbleText.implicitWidth + 2 * horizontalPadding
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                Layout.alignment: Qt.AlignRight | Qt.AlignTop
                implicitHeight: bubbleText.height + 2 * ZorvaMetrics.spacingML
                radius: ZorvaMetrics.radiusBubble
                color: Qt.alpha(ZorvaColor.surface, 0.8)
                border.width: 0.5
                border.color: Qt.alpha(ZorvaColor.border, 0.6)

                ZorvaText {
                    id: bubbleText
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.leftMargin: bubble.horizontalPadding
                    anchors.rightMargin: bubble.horizontalPadding
                    anchors.topMargin: ZorvaMetrics.spacingML
                    // An answer has no bubble: its streamed text must not be
                    // laid out again here on every beat.
                    text: row.isUser ? row.text : ""
                    style: ZorvaFont.standard
                    wrapMode: Text.Wrap
                    color: ZorvaColor.textPrimary
                }

                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: bubble.ensureMenu().popup()
                }
                Component {
                    id: bubbleMenuComponent
                    Basic.Menu {
                        id: bubbleMenu
                        // Tooltips hide while any menu of the application is open.
                        onOpened: MenuTracking.menuOpened(bubbleMenu)
                        objectName: "bubbleMenu"
                        // Opened from the keyboard, the focus comes back to the bubble.
                        onClosed: {
                            MenuTracking.menuClosed(bubbleMenu)
                            if (bubble.menuByKey) {
                                bubble.menuByKey = false
                                bubble.forceActiveFocus(Qt.TabFocusReason)
                            }
                        }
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
}
