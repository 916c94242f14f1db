import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// The voice mock-up: a piece of the keyboard with Control marked "x2", two
// rows that say the gesture in words, and a recording card with a frozen
// timer and level bars above "Готово к отправке".
SurfaceContainer {
    id: root

    component MacKey: Item {
        id: key
        property string label
        property bool highlighted: false
        property bool centered: false
        implicitHeight: 34
        SoftShadow {
            corner: 9
            shadowColor: ZorvaColor.scrim(key.highlighted ? 0.22 : 0.14)
            blur: key.highlighted ? 9 : 6
            offsetY: key.highlighted ? 5 : 3
        }
        DiagonalFill {
            anchors.fill: parent
            corner: 9
            from: key.highlighted ? ZorvaColor.hoverFill : ZorvaColor.withOpacity(ZorvaColor.cardFill, 0.94)
            to: ZorvaColor.scrim(key.highlighted ? 0.36 : 0.28)
        }
        TourText {
            anchors.fill: parent
            anchors.margins: key.centered ? 0 : 6
            horizontalAlignment: key.centered ? Text.AlignHCenter : Text.AlignLeft
            verticalAlignment: key.centered ? Text.AlignVCenter : Text.AlignBottom
            text: key.label
            size: key.centered ? 12 : 9.5
            weight: Font.DemiBold
            elide: Text.ElideNone
            color: key.highlighted ? ZorvaColor.textPrimary : ZorvaColor.textSecondary
        }
        Outline {
            radius: ZorvaMetrics.radiusM
            lineWidth: key.highlighted ? 1.1 : 0.8
            lineColor: ZorvaColor.withOpacity(ZorvaColor.textPrimary, key.highlighted ? 0.52 : 0.18)
        }
        Rectangle {
            objectName: "doubleTapBadge"
            visible: key.highlighted
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: ZorvaMetrics.spacingXS
            width: badge.implicitWidth + 10
            height: 15
            radius: 7.5
            z: 11
            color: ZorvaColor.primaryButton
            TourText { id: badge; anchors.centerIn: parent; text: "x2"; size: 8; weight: Font.Bold; mono: true; color: ZorvaColor.primaryButtonText }
        }
    }
    component HintRow: Rectangle {
        id: hint
        property string symbol
        property string title
        property string text
        Layout.fillWidth: true
        implicitHeight: 36
        radius: ZorvaMetrics.radiusL
        color: ZorvaColor.subtleFill
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 9
            anchors.rightMargin: 9
            spacing: ZorvaMetrics.spacingML
            SymbolTile { symbol: hint.symbol; symbolSize: 12; corner: 9 }
            Column {
                Layout.fillWidth: true
                spacing: ZorvaMetrics.spacingXXS
                TourText { width: parent.width; text: hint.title; size: 11; weight: Font.DemiBold; lines: 3 }
                TourText { width: parent.width; text: hint.text; size: 9.5; color: ZorvaColor.textTertiary }
            }
        }
        Outline { radius: ZorvaMetrics.radiusL; lineColor: ZorvaColor.subtleBorder }
    }

    RowLayout {
        anchors.centerIn: parent
        width: root.area.width
        spacing: 14
        ColumnLayout {
            Layout.preferredWidth: 268
            Layout.maximumWidth: 268
            spacing: ZorvaMetrics.spacingM
            Item {
                // The keyboard: two rows of keys on a dark, shaded plate.
                objectName: "macControlKeyboard"
                implicitWidth: 239
                implicitHeight: 93
                SoftShadow { corner: 14; shadowColor: ZorvaColor.scrim(0.16); blur: 14; offsetY: 8 }
                DiagonalFill {
                    anchors.fill: parent
                    corner: 14
                    from: ZorvaColor.scrim(0.34)
                    to: ZorvaColor.withOpacity(ZorvaColor.subtleFill, 0.76)
                }
                Column {
                    x: 7
                    y: 7
                    spacing: 5
                    Row {
                        leftPadding: 18
                        spacing: 5
                        MacKey { width: 54; height: 34; label: "⇧" }
                        MacKey { width: 39; height: 34; label: "Z"; centered: true }
                        MacKey { width: 39; height: 34; label: "X"; centered: true }
                        MacKey { width: 39; height: 34; label: "C"; centered: true }
                    }
                    Row {
                        spacing: 5
                        MacKey { width: 42; height: 40; label: "fn" }
                        MacKey { objectName: "ctrlKey"; width: 48; height: 40; label: "ctrl"; highlighted: true }
                        MacKey { width: 52; height: 40; label: "⌥" }
                        MacKey { width: 68; height: 40; label: "cmd  ⌘" }
                    }
                }
                Outline { radius: ZorvaMetrics.radiusXL; lineWidth: 0.8; lineColor: ZorvaColor.withOpacity(ZorvaColor.textPrimary, 0.12) }
            }
            HintRow { symbol: "keyboard"; title: "Двойное нажатие"; text: "Запускает диктовку поверх любого окна." }
            HintRow { symbol: "return"; title: "Повторите Control"; text: "Зорва вставит распознанный текст." }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingML
            Rectangle {
                // The recording card: its rows stay centred and are cut at its outline.
                objectName: "voiceRecordingCard"
                Layout.fillWidth: true
                implicitHeight: 116
                radius: ZorvaMetrics.radiusXXL
                clip: true
                color: ZorvaColor.withOpacity(ZorvaColor.cardFill, 0.92)
                ColumnLayout {
                    anchors.centerIn: parent
                    width: parent.width - 24
                    spacing: ZorvaMetrics.spacingML
                    RowLayout {
                        spacing: ZorvaMetrics.spacingM
                        SymbolTile {
                            round: true
                            symbol: "mic.fill"
                            symbolSize: 13
                            glyph: ZorvaColor.primaryButtonText
                            fill: ZorvaColor.primaryButton
                        }
                        Column {
                            Layout.fillWidth: true
                            spacing: ZorvaMetrics.spacingXXS
                            TourText { width: parent.width; text: "Запись"; size: 12; weight: Font.DemiBold }
                            TourText { width: parent.width; text: "Говорите естественно"; size: 9.5; color: ZorvaColor.textTertiary }
                        }
                        TourText { text: "0:07"; size: 11; weight: Font.Medium; mono: true; color: ZorvaColor.textSecondary }
                    }
                    Row {
                        Layout.alignment: Qt.AlignHCenter
                        spacing: ZorvaMetrics.spacingXS
                        Repeater {
                            model: [10, 22, 15, 30, 18, 38, 26, 34, 20, 28, 14, 22, 10]
                            Rectangle {
                                required property int modelData
                                anchors.verticalCenter: parent.verticalCenter
                                width: 5
                                height: modelData
                                radius: 2.5
                                color: ZorvaColor.withOpacity(ZorvaColor.textPrimary, 0.84)
                            }
                        }
                    }
                    RowLayout {
                        spacing: ZorvaMetrics.spacingS
                        Rectangle { width: 6; height: 6; radius: 3; color: ZorvaColor.textPrimary }
                        TourText {
                            Layout.fillWidth: true
                            text: "Еще раз Control - отправить"
                            size: 10.5
                            weight: Font.Medium
                            color: ZorvaColor.textSecondary
                        }
                    }
                }
                Outline { radius: ZorvaMetrics.radiusXXL; lineWidth: 0.6; lineColor: ZorvaColor.strongBorder }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 34
                radius: 11
                color: ZorvaColor.subtleFill
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 11
                    anchors.rightMargin: 11
                    spacing: ZorvaMetrics.spacingM
                    AppIcon { systemName: "checkmark.circle.fill"; size: ZorvaMetrics.iconM }
                    TourText { Layout.fillWidth: true; text: "Готово к отправке"; size: 11; weight: Font.DemiBold }
                }
            }
        }
    }
}
