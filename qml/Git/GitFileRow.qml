import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui

// One changed file: its icon, name and folder (cut at the start, so the end
// stays), the stage or unstage button while the pointer is over the row or
// the row has the keyboard, and the status letter at the right edge. Space
// or Return on the focused row stages or unstages it.
ListRowButton {
    id: row
    property string fileName
    property string folder
    property string letter
    property color letterColor
    property bool staged: false
    signal toggleStage()
    title: fileName
    detail: folder
    detailBeside: true
    spacing: ZorvaMetrics.spacingS
    leftPadding: ZorvaMetrics.spacingL
    rightPadding: ZorvaMetrics.spacingL
    topPadding: 3
    bottomPadding: 3
    focusRadius: ZorvaMetrics.radiusXS
    focusGap: -1
    focusInset: -1
    Accessible.description: staged ? "В индексе" : "Не в индексе"
    onClicked: if (row.visualFocus) row.toggleStage()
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
                size: ZorvaMetrics.iconS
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
    background: Rectangle {
        color: row.hovered ? ZorvaColor.withOpacity(ZorvaColor.surface, 0.3) : "transparent"
    }
}
