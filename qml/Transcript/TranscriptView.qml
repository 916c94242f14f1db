pragma ComponentBehavior: Bound
import QtQuick
import Zorva.Ui
import Zorva.Transcript

// The chat section's body: the welcome view for a new chat, otherwise the
// open chat's message list. Another chat gets a fresh list (and so opens at
// its own end); the list reports whether the scroll-to-bottom button shows.
Item {
    id: root
    // The window's MainWindowController. Its type belongs to a module above
    // this one, so what is read of it is left to the runtime.
    required property QtObject controller
    readonly property ChatViewModel chat: controller.chat // qmllint disable type
    // The chat is a QVariantMap, whose keys Qt 6.4's qmllint takes for missing properties.
    readonly property var chatKey: chat.hasActiveChat ? chat.activeChat.id : -1 // qmllint disable type
    readonly property bool welcome: chat.messages.count === 0 && !chat.hasActiveChat
    readonly property MessageList list: lists.count > 0 && lists.itemAt(0) ? lists.itemAt(0) as MessageList : null
    // From the notice that another chat comes until it is active: the list
    // shown so far lets its rows go at once (it is replaced anyway), so it
    // builds none of the new chat's rows, and no list is made in between.
    property bool switching: false
    onChatKeyChanged: switching = false
    Connections {
        target: root.chat
        function onChatWillChange() {
            if (root.list) root.list.showing = false
            root.switching = true
        }
    }

    WelcomeView {
        anchors.fill: parent
        visible: root.welcome
    }

    Repeater {
        id: lists
        model: root.welcome || root.switching ? [] : [root.chatKey]
        delegate: MessageList {
            required property var modelData
            width: root.width
            height: root.height
            controller: root.controller
        }
    }

    Binding {
        target: root.controller
        property: "showScrollToBottom"
        value: root.list ? root.list.showScrollToBottom : false
        restoreMode: Binding.RestoreNone
    }

    Binding {
        target: root.controller
        property: "textArrivingBelow"
        value: root.list ? root.list.textArrivingBelow : false
        restoreMode: Binding.RestoreNone
    }

    Connections {
        target: root.controller
        function onScrollToBottomRequested() { if (root.list) root.list.scrollToBottomPressed() }
    }
}
