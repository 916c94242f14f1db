import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Git
import Zorva.Media

// The panel's GitHub account: signed out, "Connect GitHub" (which opens the
// sign-in sheet); signed in, the avatar, the login and "Отключить".
ColumnLayout {
    id: section
    required property GitPanelViewModel panel
    readonly property GitHubAuthService auth: panel.github
    spacing: 0

    // Back from the sign-in sheet the keyboard lands on this section's button
    // that is there now (the one it left may have gone with the sign-in).
    // A sheet opened again before this ran keeps the keyboard.
    function takeFocus() {
        if (section.panel.showingGitHubAuth) return
        if (connectButton.visible) connectButton.forceActiveFocus()
        else disconnectButton.forceActiveFocus()
    }
    Connections {
        target: section.panel
        // Qt 6.4's qmllint cannot tell Qt.callLater is a method.
        function onShowingGitHubAuthChanged() { if (!section.panel.showingGitHubAuth) Qt.callLater(section.takeFocus) } // qmllint disable type
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: ZorvaMetrics.spacingM
        implicitHeight: 1
        color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.2)
    }

    RowLayout {
        objectName: "githubAccountRow"
        Layout.fillWidth: true
        Layout.leftMargin: ZorvaMetrics.spacingL
        Layout.rightMargin: ZorvaMetrics.spacingL
        Layout.topMargin: ZorvaMetrics.spacingM
        Layout.bottomMargin: ZorvaMetrics.spacingM
        visible: section.auth.isAuthenticated
        spacing: ZorvaMetrics.spacingM
        Item {
            implicitWidth: 20
            implicitHeight: 20
            CachedImage {
                id: avatar
                store: CachedImage.Web
                url: section.panel.avatarSource
                // Qt.size() makes a QSizeF, which the engine turns into the QSize this
                // takes; Qt 6.4's qmllint does not know that conversion.
                maxPixelSize: Qt.size(40, 40) // qmllint disable type
                Component.onCompleted: if (String(url).length > 0) load()
                onUrlChanged: if (String(url).length > 0) load()
            }
            MediaImage {
                anchors.fill: parent
                visible: avatar.hasImage
                // A QImage, a type Qt 6.4's qmllint does not know.
                image: avatar.image // qmllint disable type
                fill: true
                radius: ZorvaMetrics.radiusML
            }
            AppIcon {
                anchors.centerIn: parent
                visible: !avatar.hasImage
                systemName: "person.circle.fill"
                size: 18
                color: ZorvaColor.textTertiary
            }
        }
        ZorvaText {
            objectName: "githubLogin"
            Layout.fillWidth: true
            text: section.auth.username
            style: ZorvaFont.caption1
            weight: Font.Medium
            elide: Text.ElideRight
            color: ZorvaColor.textPrimary
        }
        PlainButton {
            id: disconnectButton
            objectName: "disconnectGitHubButton"
            focusPolicy: Qt.StrongFocus
            Accessible.name: "Отключить"
            onClicked: section.panel.disconnectGitHub()
            contentItem: ZorvaText {
                text: "Отключить"
                style: ZorvaFont.micro
                color: disconnectButton.hovered ? ZorvaColor.textSecondary : ZorvaColor.textTertiary
            }
            FocusRing { cornerRadius: ZorvaMetrics.radiusXS }
        }
    }

    PlainButton {
        id: connectButton
        objectName: "connectGitHubButton"
        Layout.fillWidth: true
        Layout.leftMargin: ZorvaMetrics.spacingL
        Layout.rightMargin: ZorvaMetrics.spacingL
        Layout.topMargin: ZorvaMetrics.spacingM
        Layout.bottomMargin: ZorvaMetrics.spacingM
        visible: !section.auth.isAuthenticated
        focusPolicy: Qt.StrongFocus
        topPadding: ZorvaMetrics.spacingS
        bottomPadding: ZorvaMetrics.spacingS
        Accessible.name: "Connect GitHub"
        onClicked: section.panel.connectGitHub()
        contentItem: RowLayout {
            spacing: ZorvaMetrics.spacingS
            Item { Layout.fillWidth: true; implicitHeight: 1 }
            AppIcon { systemName: "link.badge.plus"; size: ZorvaMetrics.iconS; color: ZorvaColor.textSecondary }
            ZorvaText { text: "Connect GitHub"; style: ZorvaFont.caption1; color: ZorvaColor.textSecondary }
            Item { Layout.fillWidth: true; implicitHeight: 1 }
        }
        background: Rectangle {
            radius: ZorvaMetrics.radiusS
            color: connectButton.hovered ? ZorvaColor.hoverFill : ZorvaColor.surface
            border.width: 0.5
            border.color: ZorvaColor.subtleBorder
        }
        FocusRing { cornerRadius: ZorvaMetrics.radiusS }
    }
}
