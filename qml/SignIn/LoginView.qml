import QtQuick
import Zorva.Ui
import Zorva.SignIn

// The sign-in screens: start, e-mail and code, over one sign-in flow made
// afresh each time this view is shown. Always dark on a near-black
// background, whatever the theme: every screen draws with the one sign-in
// palette (`colors`). Every error text is the session's.
FocusScope {
    id: root
    // The application object (makes the flow; gives the legal pages).
    required property var shell
    // Drives the code screen's countdown; tests turn it off and tick by hand.
    property bool countdownRuns: true
    property SignInPalette colors: SignInPalette {}
    readonly property LoginFlow flow: shell.makeLoginFlow(root)
    readonly property AuthViewModel auth: flow.auth

    Rectangle {
        anchors.fill: parent
        color: root.colors.backdrop
    }

    FocusScope {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(400, parent.width)
        height: parent.height
        focus: true

        Loader {
            id: screenLoader
            objectName: "signInScreen"
            anchors.fill: parent
            focus: true
            sourceComponent: root.flow.currentScreen === LoginFlow.Email ? emailScreen
                           : root.flow.currentScreen === LoginFlow.Code ? codeScreen
                           : mainScreen
        }
    }

    // The screens read `root` across their components; the Loader above cannot
    // make bound components in Qt 6.4 (see docs/architecture.md, the UI kit).
    // qmllint disable unqualified
    Component {
        id: mainScreen
        SignInStartScreen {
            flow: root.flow
            colors: root.colors
            termsURL: root.shell.termsURL
            privacyURL: root.shell.privacyURL
        }
    }
    Component {
        id: emailScreen
        EmailScreen {
            flow: root.flow
            colors: root.colors
        }
    }
    Component {
        id: codeScreen
        CodeScreen {
            flow: root.flow
            colors: root.colors
            countdownRuns: root.countdownRuns
        }
    }
    // qmllint enable unqualified
}
