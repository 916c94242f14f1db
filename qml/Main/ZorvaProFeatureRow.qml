import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// One line of the auto-model sheet: an icon, a title and a short description.
RowLayout {
    id: row
    required property string icon
    required property string title
    required property string description
    spacing: 14

    Item {
        Layout.preferredWidth: 38
        Layout.preferredHeight: 38
        ZorvaIcon {
            anchors.centerIn: parent
            name: row.icon
            size: 22
            color: ZorvaColor.accentAdaptive
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: ZorvaMetrics.spacingXXS
        ZorvaText {
            Layout.fillWidth: true
            text: row.title
            style: ZorvaFont.title3
            weight: Font.DemiBold
            elide: Text.ElideRight
            color: ZorvaColor.textPrimary
        }
        ZorvaText {
            Layout.fillWidth: true
            text: row.description
            style: ZorvaFont.caption1
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: ZorvaColor.textSecondary
        }
    }
}
