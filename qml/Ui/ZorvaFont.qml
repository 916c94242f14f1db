pragma Singleton
import QtQuick

// The font scale. Inter (text) and JetBrains Mono (code) come from the
// install step, so the text looks the same on every machine; sizes are pixels.
QtObject {
    readonly property string family: "Inter"
    readonly property string monoFamily: "JetBrains Mono"

    readonly property font hero: Qt.font({ family: family, pixelSize: 32, weight: Font.Bold })
    readonly property font h1: Qt.font({ family: family, pixelSize: 24, weight: Font.DemiBold })
    readonly property font h2: Qt.font({ family: family, pixelSize: 18, weight: Font.Medium })
    readonly property font body: Qt.font({ family: family, pixelSize: 16, weight: Font.Normal })
    readonly property font caption: Qt.font({ family: family, pixelSize: 13, weight: Font.Medium })
    readonly property font code: Qt.font({ family: monoFamily, pixelSize: 14, weight: Font.Normal })

    // The desktop's standard text styles the buttons and screens name.
    readonly property font headline: Qt.font({ family: family, pixelSize: 14, weight: Font.DemiBold })
    readonly property font title2: Qt.font({ family: family, pixelSize: 17, weight: Font.Normal })
    readonly property font title3: Qt.font({ family: family, pixelSize: 15, weight: Font.Normal })
    readonly property font standard: Qt.font({ family: family, pixelSize: 14, weight: Font.Normal })
    readonly property font subheadline: Qt.font({ family: family, pixelSize: 13, weight: Font.Normal })
    readonly property font caption1: Qt.font({ family: family, pixelSize: 12, weight: Font.Normal })
    readonly property font caption2: Qt.font({ family: family, pixelSize: 11, weight: Font.Normal })
    readonly property font micro: Qt.font({ family: family, pixelSize: 10, weight: Font.Normal })
    readonly property font title1: Qt.font({ family: family, pixelSize: 20, weight: Font.Normal })
    readonly property font largeTitle: Qt.font({ family: family, pixelSize: 22, weight: Font.Bold })
    readonly property font display: Qt.font({ family: family, pixelSize: 28, weight: Font.Bold })
    readonly property font displayLarge: Qt.font({ family: family, pixelSize: 36, weight: Font.Bold })
    readonly property font codeSmall: Qt.font({ family: monoFamily, pixelSize: 12, weight: Font.Normal })
    readonly property font codeCaption: Qt.font({ family: monoFamily, pixelSize: 13, weight: Font.Normal })
    readonly property font codeFootnote: Qt.font({ family: monoFamily, pixelSize: 11, weight: Font.Normal })
    readonly property font codeMicro: Qt.font({ family: monoFamily, pixelSize: 10, weight: Font.Normal })
    // A sheet's title.
    readonly property font sheetTitle: Qt.font({ family: family, pixelSize: 15, weight: Font.DemiBold })

    // A style of the table at another weight.
    function withWeight(style, weight) {
        return Qt.font({ family: style.family, pixelSize: style.pixelSize, weight: weight, italic: style.italic })
    }
}
