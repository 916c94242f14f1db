pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui

// One commit of the graph: a segment of the single track with the commit's
// dot, its subject (with the branch badge on the HEAD commit), hash, author
// and date, the web page's button while hovered, and its changed files
// below while open. A click, Return or Space opens or closes the files.
PlainButton {
    id: row
    property string message
    property string hash
    property string author
    property string date
    property color dotColor
    property bool isFirst: false
    property bool isLast: false
    property bool hasBadge: false
    property string badge
    property bool expanded: false
    property bool hasWebLink: false
    property string hostName
    property var details: []
    signal toggle()
    signal openWeb()
    focusPolicy: Qt.StrongFocus
    leftPadding: 7
    rightPadding: ZorvaMetrics.spacingL
    Accessible.name: message
    onClicked: row.toggle()

    contentItem: RowLayout {
        spacing: 0
        Item {
            id: track
            Layout.preferredWidth: 22
            Layout.fillHeight: true
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 0
                width: 1.5
                height: 9
                color: row.isFirst ? "transparent" : ZorvaColor.withOpacity(ZorvaColor.subtleBorder, 0.4)
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: !row.isLast
                y: 9
                width: 1.5
                height: parent.height - 9
                color: ZorvaColor.withOpacity(ZorvaColor.subtleBorder, 0.4)
            }
            Rectangle {
                objectName: "dot"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 9 - 4
                width: 8
                height: 8
                radius: 4
                color: row.dotColor
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: ZorvaMetrics.spacingXS
                Layout.bottomMargin: ZorvaMetrics.spacingXS
                spacing: 0
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: ZorvaMetrics.spacingXXS
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: ZorvaMetrics.spacingS
                        ZorvaText {
                            Layout.preferredWidth: implicitWidth
                            Layout.minimumWidth: Math.min(implicitWidth, 24)
                            text: row.message
                            style: ZorvaFont.caption1
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: ZorvaColor.textPrimary
                        }
                        Rectangle {
                            objectName: "branchBadge"
                            visible: row.hasBadge
                            implicitWidth: badgeLabel.implicitWidth + 10
                            implicitHeight: badgeLabel.implicitHeight + 2
                            radius: height / 2
                            color: ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.15)
                            ZorvaText {
                                id: badgeLabel
                                anchors.centerIn: parent
                                text: row.badge
                                style: ZorvaFont.withWeight(Qt.font({ family: ZorvaFont.monoFamily, pixelSize: 9 }),
                                                            Font.DemiBold)
                                color: ZorvaColor.accentAdaptive
                            }
                        }
                        Item { Layout.fillWidth: true; implicitHeight: 1 }
                    }
                    RowLayout {
                        spacing: ZorvaMetrics.spacingXS
                        ZorvaText { text: row.hash; style: ZorvaFont.codeMicro; color: ZorvaColor.textTertiary }
                        ZorvaText {
                            Layout.maximumWidth: 120
                            text: row.author
                            style: ZorvaFont.micro
                            elide: Text.ElideRight
                            color: ZorvaColor.textTertiary
                        }
                        ZorvaText { text: row.date; style: ZorvaFont.micro; color: ZorvaColor.textTertiary }
                    }
                }
                Item { implicitWidth: 4; implicitHeight: 1 }
                PlainButton {
                    objectName: "webButton"
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: ZorvaMetrics.spacingXXS
                    visible: row.hasWebLink && (row.hovered || row.visualFocus)
                    focusPolicy: Qt.NoFocus
                    implicitWidth: 14
                    implicitHeight: 14
                    Accessible.name: "Открыть на " + row.hostName
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: "Открыть на " + row.hostName
                    onClicked: row.openWeb()
                    contentItem: Item {
                        AppIcon {
                            anchors.centerIn: parent
                            systemName: "arrow.up.forward.square"
                            size: ZorvaMetrics.iconXS
                            color: ZorvaColor.textTertiary
                        }
                    }
                }
            }
            ColumnLayout {
                objectName: "details"
                Layout.fillWidth: true
                Layout.topMargin: ZorvaMetrics.spacingXS
                Layout.bottomMargin: ZorvaMetrics.spacingXS
                visible: row.expanded
                spacing: ZorvaMetrics.spacingXXS
                Repeater {
                    model: row.expanded ? row.details : []
                    delegate: RowLayout {
                        id: change
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: ZorvaMetrics.spacingS
                        ZorvaText {
                            Layout.preferredWidth: 12
                            horizontalAlignment: Text.AlignHCenter
                            text: change.modelData.status
                            style: ZorvaFont.codeMicro
                            weight: Font.Bold
                            elide: Text.ElideRight
                            color: change.modelData.color
                        }
                        ZorvaText {
                            Layout.preferredWidth: implicitWidth
                            Layout.minimumWidth: Math.min(implicitWidth, 24)
                            text: change.modelData.name
                            style: ZorvaFont.caption2
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: ZorvaColor.textPrimary
                        }
                        ZorvaText {
                            Layout.fillWidth: true
                            text: change.modelData.folder
                            style: ZorvaFont.micro
                            elide: Text.ElideLeft
                            maximumLineCount: 1
                            color: ZorvaColor.textTertiary
                        }
                    }
                }
            }
        }
    }
    background: Rectangle {
        radius: ZorvaMetrics.radiusXS
        color: row.hovered ? ZorvaColor.withOpacity(ZorvaColor.surface, 0.3) : "transparent"
        Behavior on color { ColorAnimation { duration: 100; easing.type: Easing.OutQuad } }
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusXS; gap: -1 }
}
