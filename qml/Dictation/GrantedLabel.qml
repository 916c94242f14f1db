import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// "Разрешено" with its check mark, in green.
RowLayout {
    spacing: ZorvaMetrics.spacingXS
    AppIcon {
        systemName: "checkmark.circle.fill"
        size: ZorvaMetrics.iconM
        color: ZorvaColor.success
    }
    ZorvaText {
        text: "Разрешено"
        style: ZorvaFont.subheadline
        color: ZorvaColor.success
    }
}
