import QtQuick
import Zorva.Ui
import Zorva.SignIn
import Zorva.Main
import Zorva.Media
import Zorva.App

// The root view: the screen the session's flags select, and over it the
// splash until the first session check has ended. A check that ends while the
// splash is up fades it out in 0.3 s; otherwise it just goes.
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
            enabled: root.router.splashFades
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
            enabled: root.router.splashFades
            NumberAnimation { duration: 300; easing.type: Easing.OutQuad }
        }
    }

    Component {
        id: offlineScreen
        NoConnectionView { router: root.router }
    }
    Component {
        id: homeScreen
        HomeView {
            shell: root.shell
            imageViewer: Component { ImageViewerOverlay { } }
            imageViewerPresented: ImageViewer.state.isPresented
        }
    }
    Component {
        id: signInScreen
        LoginView { shell: root.shell }
    }
}
