import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.ComposerControls

// One model in the selector: its icon, its name and, when it is the selected
// one, a blue check badge on a faint surface. The whole row is the button.
PlainButton {
    id: row
    property var model: ({})
    property bool isSelected: false

    focusPolicy: Qt.TabFocus
    leftInset: 8
    rightInset: 8
    leftPadding: 8 + 12
    rightPadding: 8 + 12
    topPadding: ZorvaMetrics.spacingL
    bottomPadding: ZorvaMetrics.spacingL
    Accessible.name: model.name + (isSelected ? ", выбрана" : "")
    Accessible.role: Accessible.Button

    contentItem: RowLayout {
        spacing: ZorvaMetrics.spacingXL
        Item {
            Layout.preferredWidth: 32
            Layout.preferredHeight: 24
            ModelIcon {
                anchors.centerIn: parent
                width: 24
                height: 24
                drawing: row.model.iconDrawing || ""
                symbol: row.model.iconSymbol || ""
                tinted: row.model.iconTinted === true
            }
        }
        ZorvaText {
            objectName: "modelName"
            Layout.fillWidth: true
            text: row.model.name || ""
            style: ZorvaFont.body
            color: ZorvaColor.textPrimary
            elide: Text.ElideRight
        }
        Rectangle {
            objectName: "checkBadge"
            visible: row.isSelected
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            radius: ZorvaMetrics.radiusML
            color: ZorvaColor.systemBlue
            AppIcon {
                anchors.centerIn: parent
                systemName: "checkmark"
                size: ZorvaMetrics.iconS
                color: ZorvaColor.onFill
            }
        }
    }
    background: Rectangle {
        id: face
        radius: ZorvaMetrics.radiusML
        color: row.isSelected ? ZorvaColor.withOpacity(ZorvaColor.surface, 0.5) : "transparent"
        FocusRing { control: row; anchors.fill: face; cornerRadius: ZorvaMetrics.radiusML }
    }
}
