import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Settings

// "Люди & Кредиты": the active organization's members, searched by e-mail as
// one types (the filtering is the model's), and for a manager the invitation
// and each member's menu. A removal asks first and names the member and the
// organization. Without an active organization the page is empty.
Item {
    id: tab
    required property SettingsWindowModel settings
    readonly property OrganizationAdmin admin: settings.admin
    readonly property bool manager: settings.viewerCanManage

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: tab.settings.hasActiveOrganization

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: ZorvaMetrics.spacingXXL
            Layout.rightMargin: ZorvaMetrics.spacingXXL
            Layout.topMargin: ZorvaMetrics.spacingXS
            spacing: ZorvaMetrics.spacingL
            ZorvaText {
                text: "УЧАСТНИКИ"
                style: ZorvaFont.caption2
                weight: Font.DemiBold
                color: ZorvaColor.textTertiary
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: ZorvaMetrics.spacingML
                SettingsField {
                    id: search
                    objectName: "memberSearchField"
                    Layout.fillWidth: true
                    Layout.maximumWidth: 240
                    placeholderText: "Поиск участников..."
                    text: tab.settings.memberSearch
                    onTextEdited: tab.settings.memberSearch = text
                    leftPadding: 26
                    Accessible.name: "Поиск участников"
                    AppIcon {
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        systemName: "magnifyingglass"
                        size: 12
                        color: ZorvaColor.textTertiary
                    }
                }
                Item { Layout.fillWidth: true }
                SettingsButton {
                    objectName: "inviteButton"
                    visible: tab.manager
                    prominent: true
                    symbol: "person.badge.plus"
                    text: "Пригласить"
                    onClicked: tab.admin.showInviteSheet = true
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: ZorvaMetrics.spacingXXL
            Layout.rightMargin: ZorvaMetrics.spacingXXL
            Layout.topMargin: ZorvaMetrics.spacingXL
            Layout.bottomMargin: ZorvaMetrics.spacingS
            spacing: 0
            ZorvaText { Layout.fillWidth: true; text: "Участник"; style: ZorvaFont.caption2; weight: Font.Medium; color: ZorvaColor.textTertiary }
            ZorvaText { Layout.preferredWidth: 110; text: "Роль"; style: ZorvaFont.caption2; weight: Font.Medium; color: ZorvaColor.textTertiary }
            Item { visible: tab.manager; implicitWidth: 36 }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: ZorvaMetrics.spacingXXL
            Layout.rightMargin: ZorvaMetrics.spacingXXL
            implicitHeight: 1
            color: ZorvaColor.subtleBorder
        }
        ListView {
            id: list
            objectName: "memberList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: tab.settings.members
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            // The rows read the page across their component, which the lint
            // sees only in a bound file; this one cannot be bound, since Qt 6.4
            // does not make the sheets' bound components through the Loaders'
            // sourceComponent below (docs/architecture.md, the UI kit).
            delegate: MemberRow {
                width: list.width // qmllint disable unqualified
                manager: tab.manager // qmllint disable unqualified
                onMenuRequested: (anchor) => memberMenu.show(anchor, memberId, canResend, canMakeAdmin, canMakeMember)
            }
        }
        ZorvaText {
            objectName: "orgActionMessage"
            Layout.fillWidth: true
            Layout.leftMargin: ZorvaMetrics.spacingXXL
            Layout.rightMargin: ZorvaMetrics.spacingXXL
            Layout.bottomMargin: ZorvaMetrics.spacingML
            visible: tab.admin.hasOrgActionMessage
            text: tab.admin.orgActionMessage
            wrapMode: Text.Wrap
            style: ZorvaFont.caption2
            color: tab.admin.orgActionMessageIsError ? ZorvaColor.signalRed : ZorvaColor.signalGreen
        }
    }

    // One menu for every row, filled for the row it comes up on.
    ZorvaMenu {
        id: memberMenu
        objectName: "memberMenu"
        property string memberId
        property bool canResend: false
        property bool canMakeAdmin: false
        property bool canMakeMember: false
        function show(anchor, id, resend, makeAdmin, makeMember) {
            memberId = id
            canResend = resend
            canMakeAdmin = makeAdmin
            canMakeMember = makeMember
            // Under the button, its right edge on the button's: the button
            // ends the row at the window's right, so a menu growing rightwards
            // from it would be cut by the window's edge.
            popup(anchor, anchor.width - Math.max(width, implicitWidth), anchor.height)
        }
        ZorvaMenuItem {
            text: "Повторить приглашение"
            visible: memberMenu.canResend
            height: visible ? implicitHeight : 0
            onTriggered: tab.admin.startResendInvite(tab.settings.activeOrgId, memberMenu.memberId)
        }
        ZorvaMenuItem {
            text: "Назначить админом"
            visible: memberMenu.canMakeAdmin
            height: visible ? implicitHeight : 0
            onTriggered: tab.admin.startChangeMemberRole(tab.settings.activeOrgId, memberMenu.memberId, "ADMIN")
        }
        ZorvaMenuItem {
            text: "Сделать участником"
            visible: memberMenu.canMakeMember
            height: visible ? implicitHeight : 0
            onTriggered: tab.admin.startChangeMemberRole(tab.settings.activeOrgId, memberMenu.memberId, "MEMBER")
        }
        ZorvaMenuSeparator {}
        ZorvaMenuItem {
            text: "Удалить"
            textColor: ZorvaColor.error
            onTriggered: tab.settings.requestRemoveMember(memberMenu.memberId)
        }
    }

    // The sheet and the confirmation are made when they are asked for. The
    // invite sheet also goes when the admin lets it go (2 s after a sent
    // invitation): it is closed first, so the keyboard goes back where it was,
    // and the loader lets it go once it has closed.
    Loader {
        id: inviteSheet
        readonly property InviteMembersSheet sheet: item as InviteMembersSheet
        active: false
        // The sheet reads the page across its component (see the rows above).
        sourceComponent: InviteMembersSheet {
            admin: tab.admin // qmllint disable unqualified
            visible: true
            // Qt 6.4's qmllint cannot tell Qt.callLater is a method.
            onClosed: Qt.callLater(() => { if (!tab.admin.showInviteSheet) inviteSheet.active = false }) // qmllint disable type
        }
        function follow() {
            if (tab.admin.showInviteSheet) active = true
            else if (sheet && sheet.visible) sheet.close()
            else active = false
        }
        Component.onCompleted: follow()
    }
    Connections {
        target: tab.admin
        function onChanged() { inviteSheet.follow() }
    }
    Loader {
        active: tab.settings.removeMemberId !== ""
        // The alert reads the page across its component (see the rows above).
        // qmllint disable unqualified
        sourceComponent: ZorvaAlert {
            objectName: "removeMemberAlert"
            visible: true
            title: "Удалить участника?"
            message: tab.settings.removeMemberMessage
            actionText: "Удалить"
            onAccepted: tab.settings.confirmRemoveMember()
            onDismissed: tab.settings.cancelRemoveMember()
        }
        // qmllint enable unqualified
    }
}
