import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// A labelled row of a settings section: the label, and at the trailing edge
// either a value text or the controls given as children.
RowLayout {
    id: row
    property string label
    property string value: ""
    default property alias trailing: slot.data
    Layout.fillWidth: true
    Layout.minimumHeight: 28
    spacing: ZorvaMetrics.spacingM

    ZorvaText {
        text: row.label
        style: ZorvaFont.subheadline
        color: ZorvaColor.textPrimary
    }
    ZorvaText {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignRight
        visible: row.value !== ""
        text: row.value
        elide: Text.ElideMiddle
        style: ZorvaFont.subheadline
        color: ZorvaColor.textSecondary
    }
    Item { Layout.fillWidth: true; visible: row.value === "" }
    RowLayout {
        id: slot
        spacing: ZorvaMetrics.spacingM
    }
}
