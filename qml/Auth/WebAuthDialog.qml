import QtQuick
import QtQuick.Window
import QtWebEngine

// The window of one web sign-in: the provider's page, nothing else. The
// callback never loads here: the app's scheme handler takes it.
Window {
    id: root

    required property var signInProfile
    required property url startUrl

    width: 520
    height: 720
    minimumWidth: 420
    minimumHeight: 560
    title: "Вход"
    // ZorvaColor.darkBackdrop: this module loads on its own, without the UI kit.
    color: "#181818"

    WebEngineView {
        id: view
        anchors.fill: parent
        profile: root.signInProfile
        url: root.startUrl
    }
}
