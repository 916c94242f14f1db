import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui

// One changed file: its icon, name and folder (cut at the start, so the end
// stays), the stage or unstage button while the pointer is over the row or
// the row has the keyboard, and the status letter at the right edge. Space
// or Return on the focused row stages or unstages it.
PlainButton {
    id: row
    property string fileName
    property string folder
    property string symbol
    property string letter
    property color letterColor
    property bool staged: false
    signal toggleStage()
    focusPolicy: Qt.StrongFocus
    leftPadding: 12
    rightPadding: 12
    topPadding: 3
    bottomPadding: 3
    Accessible.name: fileName
    Accessible.description: staged ? "В индексе" : "Не в индексе"
    onClicked: if (row.visualFocus) row.toggleStage()
    contentItem: RowLayout {
        spacing: 6
        Item {
            implicitWidth: 14
            implicitHeight: 14
            AppIcon { anchors.centerIn: parent; systemName: row.symbol; size: 10; color: ZorvaColor.textTertiary }
        }
        ZorvaText {
            Layout.preferredWidth: implicitWidth
            Layout.minimumWidth: Math.min(implicitWidth, 24)
            text: row.fileName
            style: ZorvaFont.caption1
            weight: Font.Medium
            elide: Text.ElideRight
            maximumLineCount: 1
            color: ZorvaColor.textPrimary
        }
        ZorvaText {
            Layout.fillWidth: true
            visible: row.folder.length > 0
            text: row.folder
            style: ZorvaFont.caption2
            elide: Text.ElideLeft
            maximumLineCount: 1
            color: ZorvaColor.textTertiary
        }
        Item { Layout.fillWidth: true; visible: row.folder.length === 0; implicitHeight: 1 }
        PlainButton {
            id: stageButton
            objectName: "stageButton"
            visible: row.hovered || row.visualFocus
            focusPolicy: Qt.NoFocus
            implicitWidth: 16
            implicitHeight: 16
            Accessible.name: row.staged ? "Убрать из индекса" : "Добавить в индекс"
            onClicked: row.toggleStage()
            contentItem: Item {
                AppIcon {
                    anchors.centerIn: parent
                    systemName: row.staged ? "minus.circle" : "plus.circle"
                    size: 12
                    color: ZorvaColor.textSecondary
                }
            }
        }
        ZorvaText {
            Layout.preferredWidth: 14
            horizontalAlignment: Text.AlignRight
            text: row.letter
            style: ZorvaFont.codeFootnote
            weight: Font.Bold
            color: row.letterColor
        }
    }
    background: Rectangle {
        color: row.hovered ? ZorvaColor.withOpacity(ZorvaColor.surface, 0.3) : "transparent"
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusXS; gap: -1 }
}
