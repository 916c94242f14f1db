import QtQuick
import Zorva.Ui
import Zorva.SignIn
import Zorva.App

// The root view: the screen the session's flags select, and over it the
// splash, alone in the window's first frame, until the first session check
// has ended. A check that ends while the splash is up fades it out in 0.3 s;
// otherwise it just goes. The splash and the window behind wear the colours
// of the screen under the splash, so the dark sign-in screens never come
// after a light splash.
Item {
    id: root
    required property AppShell shell
    readonly property RootRouter router: shell.router
    // The one palette of the sign-in screens (dark whatever the theme).
    readonly property SignInPalette signInColors: SignInPalette {}
    readonly property ZorvaPalette routedColors: router.screen === RootRouter.SignIn ? signInColors : ZorvaColor
    // What the window shows behind the screens.
    readonly property color backdrop: routedColors.background
    // The routed screen's title for the window: only the main window names one
    // (a screen of a module above this one: read at run time).
    readonly property string windowTitle: routed.item && routed.item.windowTitle !== undefined // qmllint disable type
                                          ? routed.item.windowTitle : "Zorva"

    // The window's own notice (a link that cannot open, an update check that
    // failed), which lies over every sheet in the window's overlay: its size
    // while it shows, and the place kept for it here, where the window lays it.
    property size windowNoticeSize: Qt.size(0, 0)
    readonly property point windowNoticePlace: Qt.point(notices.x + windowNoticeSlot.x, notices.y + windowNoticeSlot.y)

    // Back from under a modal sheet: the screen's own focus returns.
    onEnabledChanged: if (enabled) routed.forceActiveFocus()

    // The notices lie in a band at the top that the screen gives way to while
    // one shows: a notice covers none of the screen's controls (the composer,
    // the viewer's «Сохранить», the sidebar's rows), and a click or a key
    // meant for them still reaches them.
    Column {
        id: notices
        objectName: "noticeBand"
        readonly property bool holdsOne: signInNotice.visible || windowNoticeSlot.visible
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        topPadding: holdsOne ? ZorvaMetrics.spacingM : 0
        bottomPadding: holdsOne ? ZorvaMetrics.spacingM : 0
        spacing: ZorvaMetrics.spacingS

        // A sign-in the secret store would not keep (no keyring, or a locked
        // one): said once in the main window it led to, until closed.
        NoticeToast {
            id: signInNotice
            objectName: "signInNotice"
            textName: "signInNoticeText"
            closeName: "signInNoticeClose"
            anchors.horizontalCenter: parent.horizontalCenter
            // The column's own width follows its notices: the room is the view's.
            maximumWidth: root.width - 2 * ZorvaMetrics.spacingXL
            text: root.router.screen === RootRouter.Main ? root.shell.auth.signInNotice : ""
            onCloseClicked: root.shell.auth.dismissSignInNotice()
        }
        Item {
            id: windowNoticeSlot
            anchors.horizontalCenter: parent.horizontalCenter
            width: root.windowNoticeSize.width
            height: root.windowNoticeSize.height
            visible: height > 0
        }
    }

    Loader {
        id: routed
        objectName: "routedScreen"
        anchors.top: notices.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        focus: true
        opacity: root.router.showSplash ? 0 : 1
        Behavior on opacity {
            enabled: root.router.splashFades
            NumberAnimation { duration: 300; easing.type: Easing.OutQuad }
        }
        // The signed-in screen by its address: read only when first shown.
        readonly property int screen: root.router.screen
        onScreenChanged: if (root.firstFrameShown) route()
        Component.onCompleted: if (root.firstFrameShown) route()
        function route() {
            if (screen === RootRouter.Main) {
                setSource(Qt.resolvedUrl("HomeScreen.qml"), { shell: root.shell, consent: root.shell.consent })
            } else {
                sourceComponent = screen === RootRouter.Offline ? offlineScreen : signInScreen
            }
        }
    }

    // The first screen is made once the window has drawn its first frame,
    // the splash, so the window shows something at once; a view outside a
    // window makes it straight away.
    property bool firstFrameShown: false
    onFirstFrameShownChanged: routed.route()
    Component.onCompleted: if (!Window.window) firstFrameShown = true
    Connections {
        target: root.Window.window
        enabled: !root.firstFrameShown
        function onFrameSwapped() { root.firstFrameShown = true }
    }

    SplashScreen {
        id: splash
        objectName: "splash"
        anchors.fill: parent
        colors: root.routedColors
        visible: opacity > 0
        opacity: root.router.showSplash || !root.firstFrameShown ? 1 : 0
        Behavior on opacity {
            enabled: root.router.splashFades
            NumberAnimation { duration: 300; easing.type: Easing.OutQuad }
        }
    }

    // The screens read the view across their components; the Loader above
    // cannot make bound components in Qt 6.4 (docs/architecture.md, the UI kit).
    Component {
        id: offlineScreen
        NoConnectionView { router: root.router } // qmllint disable unqualified
    }
    Component {
        id: signInScreen
        LoginView {
            shell: root.shell // qmllint disable unqualified
            colors: root.signInColors // qmllint disable unqualified
            focus: true
        }
    }
}
