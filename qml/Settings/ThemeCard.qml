import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Settings

// One theme to pick: a small preview of a window in that theme and its name;
// the chosen one is outlined in the accent colour.
PlainButton {
    id: card
    property SettingsWindowModel settings: null
    property string theme
    property bool selected: false
    focusPolicy: Qt.StrongFocus
    Accessible.name: theme
    Accessible.checkable: true
    Accessible.checked: selected

    function grey(foreground) {
        const g = card.settings ? card.settings.themePreviewGrey(card.theme, ZorvaColor.dark, foreground) / 255 : 0.5
        return Qt.rgba(g, g, g, 1)
    }

    contentItem: ColumnLayout {
        spacing: ZorvaMetrics.spacingM
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 72
            implicitHeight: 48
            radius: ZorvaMetrics.radiusM
            color: card.grey(false)
            border.width: card.selected ? 2 : 0.5
            border.color: card.selected ? ZorvaColor.accentAdaptive : ZorvaColor.subtleBorder
            Column {
                anchors.centerIn: parent
                spacing: 3
                Rectangle { width: 36; height: 3; radius: 1; color: card.grey(true) }
                Rectangle { width: 24; height: 3; radius: 1; color: card.grey(true); opacity: 0.5 }
            }
        }
        ZorvaText {
            Layout.alignment: Qt.AlignHCenter
            text: card.theme
            style: ZorvaFont.caption2
            weight: card.selected ? Font.DemiBold : Font.Normal
            color: card.selected ? ZorvaColor.accentAdaptive : ZorvaColor.textSecondary
        }
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusM }
}
