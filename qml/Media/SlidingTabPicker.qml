pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// The media section's tabs as a capsule of three pills: the selected one
// lies on a capsule that slides (0.25 s) from the old tab to the new. Each
// pill takes the focus by Tab and is pressed by Space or Return; Left and
// Right move the selection.
Rectangle {
    id: root
    property int selection: 0
    property var titles: ["Фото", "Видео", "Музыка"]
    signal selected(int tab)

    // The arrows move the selection and the keyboard focus with it.
    function step(from, by) {
        const next = Math.max(0, Math.min(titles.length - 1, from + by))
        selected(next)
        const pill = repeater.itemAt(next)
        if (pill) pill.forceActiveFocus(Qt.TabFocusReason)
    }

    implicitWidth: row.implicitWidth + 6
    implicitHeight: row.implicitHeight + 6
    radius: height / 2
    color: ZorvaColor.hoverFill


    Rectangle {
        id: capsule
        objectName: "selectionCapsule"
        readonly property Item target: repeater.count > root.selection ? repeater.itemAt(root.selection) : null
        x: target ? row.x + target.x : 0
        y: row.y
        width: target ? target.width : 0
        height: row.height
        radius: height / 2
        color: ZorvaColor.strongBorder
        Behavior on x { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
        Behavior on width { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 0
        Repeater {
            id: repeater
            model: root.titles
            delegate: PlainButton {
                id: pill
                required property int index
                required property string modelData
                objectName: "tab_" + index
                readonly property bool isSelected: root.selection === index
                leftPadding: ZorvaMetrics.spacingXL
                rightPadding: ZorvaMetrics.spacingXL
                topPadding: ZorvaMetrics.spacingS
                bottomPadding: ZorvaMetrics.spacingS
                Accessible.name: modelData
                Accessible.role: Accessible.PageTab
                contentItem: Text {
                    text: pill.modelData
                    textFormat: Text.PlainText
                    font.family: ZorvaFont.family
                    font.pixelSize: ZorvaFont.caption1.pixelSize
                    font.weight: Font.Medium
                    color: pill.isSelected ? (ZorvaColor.dark ? ZorvaColor.onFill : ZorvaColor.textPrimary) : ZorvaColor.secondaryLabel
                }
                onClicked: root.selected(index)
                Keys.onLeftPressed: (event) => { root.step(index, -1); event.accepted = true }
                Keys.onRightPressed: (event) => { root.step(index, 1); event.accepted = true }
                FocusRing { cornerRadius: pill.height / 2 }
            }
        }
    }
}
