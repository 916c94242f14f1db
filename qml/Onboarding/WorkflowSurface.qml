import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// The steering mock-up: the user's controls ("Уточнить", "Проверить",
// "Остановить") beside the running task, a terminal-like pane with the
// plan, the tests and the report, and a row to add a clarification.
SurfaceContainer {
    id: root

    component ControlPill: Rectangle {
        id: pill
        property string title
        property string symbol
        Layout.fillWidth: true
        implicitHeight: 30
        radius: ZorvaMetrics.radiusML
        color: ZorvaColor.withOpacity(ZorvaColor.cardFill, 0.76)
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: ZorvaMetrics.spacingM
            anchors.rightMargin: ZorvaMetrics.spacingM
            spacing: ZorvaMetrics.spacingM
            SymbolTile { side: 24; corner: 7; symbol: pill.symbol; symbolSize: 10.5 }
            TourText { Layout.fillWidth: true; text: pill.title; size: 10.8; weight: Font.DemiBold; elide: Text.ElideNone }
        }
        Outline { radius: ZorvaMetrics.radiusML; lineColor: ZorvaColor.subtleBorder }
    }
    component StepCard: Rectangle {
        id: card
        property string symbol
        property string title
        property string subtitle
        property bool marked: false
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: 38
        radius: 11
        color: marked ? ZorvaColor.withOpacity(ZorvaColor.hoverFill, 0.82) : ZorvaColor.subtleFill
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: ZorvaMetrics.spacingM
            anchors.rightMargin: ZorvaMetrics.spacingM
            spacing: 7
            SymbolTile {
                side: 24
                corner: 7
                symbol: card.symbol
                symbolSize: 10.5
                glyph: card.marked ? ZorvaColor.primaryButtonText : ZorvaColor.textSecondary
                fill: card.marked ? ZorvaColor.primaryButton : ZorvaColor.hoverFill
            }
            Column {
                Layout.fillWidth: true
                spacing: 1
                TourText { width: parent.width; text: card.title; size: 10.2; weight: Font.DemiBold }
                TourText { width: parent.width; text: card.subtitle; size: 8.8; weight: Font.Medium; color: ZorvaColor.textTertiary }
            }
        }
        Outline { radius: 11; lineColor: card.marked ? ZorvaColor.strongBorder : ZorvaColor.subtleBorder }
    }
    component TerminalLine: Rectangle {
        id: line
        property string text
        property bool bright: false
        implicitWidth: bright ? label.implicitWidth + 16 : 104
        implicitHeight: 21
        Layout.maximumWidth: bright ? -1 : 104
        Layout.fillWidth: !bright
        radius: 7
        color: bright ? "transparent" : ZorvaColor.hoverFill
        TourText {
            id: label
            x: 8
            width: parent.width - 16
            anchors.verticalCenter: parent.verticalCenter
            text: line.text
            size: 10.2
            weight: Font.DemiBold
            mono: true
            elide: Text.ElideNone
            color: line.bright ? ZorvaColor.textPrimary : ZorvaColor.textSecondary
        }
    }

    RowLayout {
        width: root.area.width
        height: Math.max(root.area.height, implicitHeight)
        spacing: ZorvaMetrics.spacingL
        Rectangle {
            // The user's controls, the full height of the card.
            Layout.preferredWidth: 184
            Layout.maximumWidth: 184
            Layout.fillHeight: true
            implicitHeight: controls.implicitHeight + 20
            radius: 15
            color: ZorvaColor.withOpacity(ZorvaColor.subtleFill, 0.72)
            ColumnLayout {
                id: controls
                x: 10
                y: 10
                width: parent.width - 20
                spacing: ZorvaMetrics.spacingM
                RowLayout {
                    spacing: ZorvaMetrics.spacingM
                    SymbolTile {
                        side: 30
                        corner: 9
                        symbol: "slider.horizontal.3"
                        symbolSize: 12
                        glyph: ZorvaColor.primaryButtonText
                        fill: ZorvaColor.primaryButton
                    }
                    Column {
                        Layout.fillWidth: true
                        spacing: ZorvaMetrics.spacingXXS
                        TourText { width: parent.width; text: "Вы управляете"; size: 11.5; weight: Font.DemiBold; lines: 2 }
                        TourText { width: parent.width; text: "можно вмешаться в любой момент"; size: 9.2; weight: Font.Medium; color: ZorvaColor.textTertiary }
                    }
                }
                ControlPill { title: "Уточнить"; symbol: "bubble.left" }
                ControlPill { title: "Проверить"; symbol: "checkmark.seal" }
                ControlPill { title: "Остановить"; symbol: "pause.circle" }
            }
            Outline { radius: 15; lineColor: ZorvaColor.subtleBorder }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: ZorvaMetrics.spacingM
            RowLayout {
                spacing: ZorvaMetrics.spacingM
                Rectangle {
                    Layout.maximumWidth: task.implicitWidth + 24
                    Layout.fillWidth: true
                    implicitWidth: task.implicitWidth + 24
                    implicitHeight: 30
                    radius: 15
                    color: ZorvaColor.primaryButton
                    TourText {
                        id: task
                        x: 12
                        width: parent.width - 24
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Проверь сборку после правки"
                        size: 10.8
                        weight: Font.DemiBold
                        color: ZorvaColor.primaryButtonText
                    }
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 4 }
                Row {
                    spacing: 5
                    Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 6; height: 6; radius: 3; color: ZorvaColor.textPrimary }
                    TourText { anchors.verticalCenter: parent.verticalCenter; text: "можно уточнять"; size: 9.2; weight: Font.DemiBold; color: ZorvaColor.textTertiary; elide: Text.ElideNone }
                }
            }
            Rectangle {
                // The terminal pane: as tall as its content, never below 104.
                objectName: "terminalPane"
                Layout.fillWidth: true
                implicitHeight: Math.max(104, pane.implicitHeight + 18)
                radius: 13
                color: ZorvaColor.scrim(0.20)
                ColumnLayout {
                    id: pane
                    x: 9
                    y: 9
                    width: parent.width - 18
                    spacing: 7
                    RowLayout {
                        spacing: ZorvaMetrics.spacingS
                        WindowDots { }
                        TourText { Layout.fillWidth: true; text: "агент выполняет"; size: 9.2; weight: Font.Medium; mono: true; color: ZorvaColor.textTertiary }
                        Rectangle {
                            implicitWidth: running.implicitWidth + 14
                            implicitHeight: 18
                            radius: 9
                            color: ZorvaColor.hoverFill
                            TourText { id: running; anchors.centerIn: parent; text: "идет"; size: 9.2; weight: Font.DemiBold }
                        }
                    }
                    RowLayout {
                        spacing: ZorvaMetrics.spacingM
                        StepCard { symbol: "checkmark.circle.fill"; title: "План"; subtitle: "готов" }
                        StepCard { symbol: "checkmark.seal"; title: "Тесты"; subtitle: "12 passed"; marked: true }
                        StepCard { symbol: "doc.text"; title: "Отчет"; subtitle: "следом" }
                    }
                    RowLayout {
                        spacing: ZorvaMetrics.spacingM
                        TerminalLine { text: "$ npm test"; bright: true }
                        TerminalLine { text: "12 passed" }
                        Item { Layout.fillWidth: true }
                        AppIcon { systemName: "checkmark.circle.fill"; size: ZorvaMetrics.iconM }
                    }
                }
                Outline { radius: 13; lineColor: ZorvaColor.subtleBorder }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 32
                radius: 13
                color: ZorvaColor.inputBackground
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: ZorvaMetrics.spacingML
                    anchors.rightMargin: ZorvaMetrics.spacingML
                    spacing: ZorvaMetrics.spacingM
                    AppIcon { systemName: "arrowshape.turn.up.left"; size: 13 }
                    TourText { Layout.fillWidth: true; text: "Добавить уточнение"; size: 10.8; weight: Font.DemiBold }
                    SymbolTile {
                        side: 22
                        round: true
                        symbol: "arrow.up"
                        symbolSize: 10.5
                        glyph: ZorvaColor.primaryButtonText
                        fill: ZorvaColor.primaryButton
                    }
                }
            }
        }
    }
}
