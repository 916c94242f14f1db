import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// One member: the initial in a tinted circle, the name part and the e-mail,
// the role in its colour, and for a manager the button of the menu of what
// may be done with this member (none on the owner's row, whose column stays empty).
Item {
    id: row
    // The row's values, from the members model's roles.
    required property string memberId
    required property string email
    required property string initial
    required property string nameLine
    required property string roleKey
    required property string roleLabel
    required property bool showsMenu
    required property bool canResend
    required property bool canMakeAdmin
    required property bool canMakeMember
    property bool manager: false
    // The page's one menu comes up under `anchor` for this member.
    signal menuRequested(Item anchor)

    implicitHeight: layout.implicitHeight + 16

    readonly property color roleColor: roleKey === "owner" ? ZorvaColor.signalOrange
                                     : roleKey === "admin" ? ZorvaColor.accentAdaptive
                                     : roleKey === "invited" ? ZorvaColor.systemBlue
                                     : roleKey === "deleted" ? ZorvaColor.signalRed : ZorvaColor.textSecondary

    RowLayout {
        id: layout
        x: 20
        width: parent.width - 40
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingML
            Rectangle {
                implicitWidth: 28
                implicitHeight: 28
                radius: 14
                color: ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.2)
                ZorvaText {
                    anchors.centerIn: parent
                    text: row.initial
                    style: ZorvaFont.caption1
                    weight: Font.DemiBold
                    color: ZorvaColor.accentAdaptive
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                ZorvaText {
                    Layout.fillWidth: true
                    text: row.nameLine
                    elide: Text.ElideRight
                    style: ZorvaFont.subheadline
                    weight: Font.Medium
                }
                ZorvaText {
                    Layout.fillWidth: true
                    text: row.email
                    elide: Text.ElideMiddle
                    style: ZorvaFont.caption2
                    color: ZorvaColor.textTertiary
                }
            }
        }
        ZorvaText {
            Layout.preferredWidth: 110
            text: row.roleLabel
            elide: Text.ElideRight
            style: ZorvaFont.caption1
            color: row.roleColor
        }
        Item {
            visible: row.manager
            implicitWidth: 36
            implicitHeight: 24
            PlainButton {
                id: menuButton
                objectName: "memberMenuButton"
                anchors.centerIn: parent
                visible: row.showsMenu
                focusPolicy: Qt.StrongFocus
                padding: ZorvaMetrics.spacingXS
                Accessible.name: "Действия с участником " + row.email
                onClicked: row.menuRequested(menuButton)
                contentItem: AppIcon { systemName: "ellipsis"; size: ZorvaMetrics.iconL; color: ZorvaColor.textSecondary }
                background: Rectangle { radius: ZorvaMetrics.radiusS; color: menuButton.hovered ? ZorvaColor.hoverFill : "transparent" }
                FocusRing { cornerRadius: ZorvaMetrics.radiusS }
            }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        x: 58
        width: parent.width - 78
        height: 1
        color: ZorvaColor.subtleBorder
    }
}
