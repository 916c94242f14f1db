import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Settings

// The account in use at the top of the settings sheet's cards: the
// organization's symbol or the user's initials, the account's name and the
// user's e-mail on one line, and optionally the account's kind as a badge.
RowLayout {
    id: header
    required property SettingsWindowModel settings
    property bool showsKind: false
    Layout.fillWidth: true
    Layout.margins: ZorvaMetrics.spacingXL
    Layout.topMargin: 14
    Layout.bottomMargin: 14
    spacing: 14

    Item {
        implicitWidth: 52
        implicitHeight: 52
        Rectangle {
            anchors.fill: parent
            visible: header.settings.isOrganizationAccount
            radius: 26
            color: ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.2)
            AppIcon { anchors.centerIn: parent; systemName: "building.2.fill"; size: 22; color: ZorvaColor.accentAdaptive }
        }
        UserAvatarView {
            visible: !header.settings.isOrganizationAccount
            size: 52
            name: header.settings.userDisplayName
            email: header.settings.userEmail
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 3
        ZorvaText {
            Layout.fillWidth: true
            text: header.settings.activeAccountName
            elide: Text.ElideRight
            style: ZorvaFont.headline
        }
        ZorvaText {
            Layout.fillWidth: true
            visible: header.settings.userEmail !== ""
            text: header.settings.userEmail
            elide: Text.ElideMiddle
            maximumLineCount: 1
            style: ZorvaFont.subheadline
            color: ZorvaColor.textSecondary
        }
    }
    Rectangle {
        visible: header.showsKind
        implicitWidth: badge.implicitWidth + 20
        implicitHeight: badge.implicitHeight + 10
        radius: height / 2
        color: ZorvaColor.withOpacity(ZorvaColor.textSecondary, 0.12)
        ZorvaText {
            id: badge
            anchors.centerIn: parent
            text: header.settings.accountTypeLabel
            style: ZorvaFont.caption1
            color: ZorvaColor.textSecondary
        }
    }
}
