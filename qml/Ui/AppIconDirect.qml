import QtQuick
import Zorva.Ui

// A member of the icon set by raw value, 20 by default.
ZorvaIcon {
    size: ZorvaMetrics.iconXL
}
