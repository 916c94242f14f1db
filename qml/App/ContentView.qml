import QtQuick
import Zorva.Ui
import Zorva.SignIn
import Zorva.App

// The root view: the screen the session's flags select, and over it the
// splash until the first session check has ended (then it fades out in 0.3 s).
Item {
    id: root
    required property AppShell shell
    readonly property RootRouter router: shell.router

    Loader {
        id: routed
        objectName: "routedScreen"
        anchors.fill: parent
        opacity: root.router.showSplash ? 0 : 1
        Behavior on opacity {
            id: fadeIn
            enabled: false
            NumberAnimation { duration: 300; easing.type: Easing.OutQuad }
        }
        sourceComponent: root.router.screen === RootRouter.Offline ? offlineScreen
                       : root.router.screen === RootRouter.Main ? homeScreen
                       : signInScreen
    }

    SplashScreen {
        id: splash
        objectName: "splash"
        anchors.fill: parent
        visible: opacity > 0
        opacity: root.router.showSplash ? 1 : 0
        Behavior on opacity {
            id: fadeOut
            enabled: false
            NumberAnimation { duration: 300; easing.type: Easing.OutQuad }
        }
    }

    Connections {
        target: root.router
        // Only a check that ends while the splash is up fades; otherwise it just goes.
        function onSplashHidden(animated) {
            fadeIn.enabled = animated
            fadeOut.enabled = animated
        }
    }

    Component {
        id: offlineScreen
        NoConnectionView { router: root.router }
    }
    Component {
        id: homeScreen
        HomeView { shell: root.shell }
    }
    Component {
        id: signInScreen
        LoginView { shell: root.shell }
    }
}
