import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Zorva.Ui

// Stands in for a file the assistant is still generating: a pulsing document
// glyph in a tile, two shimmering bars and a small spinner, at most 300 wide.
Rectangle {
    id: root
    property bool isPulsing: false

    implicitWidth: 300
    implicitHeight: row.implicitHeight + 24
    width: parent ? Math.min(parent.width, 300) : 300
    radius: ZorvaMetrics.radiusL
    color: Qt.alpha(ZorvaColor.secondarySurface, 0.5)
    border.width: 1
    border.color: Qt.alpha(ZorvaColor.border, 0.5)
    antialiasing: true

    Component.onCompleted: isPulsing = true

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: ZorvaMetrics.spacingL
        spacing: ZorvaMetrics.spacingL

        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: ZorvaMetrics.radiusM
            color: ZorvaColor.secondarySurface
            clip: true
            SymbolIcon {
                id: glyph
                anchors.centerIn: parent
                systemName: "doc.fill"
                pixelSize: 18
                color: ZorvaColor.textTertiary
                // The value the pulse starts from and rests at while it is stopped;
                // Qt 6.4's qmllint takes a value beside an animation for a clash.
                opacity: 0.8
                SequentialAnimation on opacity { // qmllint disable property
                    running: root.isPulsing && root.visible
                    loops: Animation.Infinite
                    NumberAnimation { from: 0.8; to: 0.4; duration: 1000; easing.type: Easing.InOutQuad }
                    NumberAnimation { from: 0.4; to: 0.8; duration: 1000; easing.type: Easing.InOutQuad }
                }
            }
            ShimmerEffect { duration: 1.2 }
        }

        ColumnLayout {
            spacing: ZorvaMetrics.spacingS
            Rectangle {
                Layout.preferredWidth: 140
                Layout.preferredHeight: 12
                radius: ZorvaMetrics.radiusXS
                color: Qt.alpha(ZorvaColor.textTertiary, 0.3)
                clip: true
                ShimmerEffect { duration: 1.2 }
            }
            Rectangle {
                Layout.preferredWidth: 70
                Layout.preferredHeight: 10
                radius: ZorvaMetrics.radiusXS
                color: Qt.alpha(ZorvaColor.textTertiary, 0.2)
                clip: true
                ShimmerEffect { duration: 1.2 }
            }
        }

        Item { Layout.fillWidth: true }

        Basic.BusyIndicator {
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            running: root.visible
            scale: 0.7
            palette.dark: ZorvaColor.textTertiary
        }
    }
}
