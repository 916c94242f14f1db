import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// The agent mock-up: a task card and three things the agent does (acting
// chosen), and beside them a small window where it clicked through a page
// while its log reports, over three status pills. The window is cut at its
// fixed height.
SurfaceContainer {
    id: root

    component ToolRow: Rectangle {
        id: tool
        property string symbol
        property string title
        property string text
        property bool active: false
        Layout.fillWidth: true
        implicitHeight: 34
        radius: 11
        color: active ? ZorvaColor.cardFill : ZorvaColor.withOpacity(ZorvaColor.subtleFill, 0.72)
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: ZorvaMetrics.spacingM
            anchors.rightMargin: ZorvaMetrics.spacingM
            spacing: ZorvaMetrics.spacingM
            SymbolTile {
                side: 26
                symbol: tool.symbol
                symbolSize: 11
                glyph: tool.active ? ZorvaColor.primaryButtonText : ZorvaColor.textSecondary
                fill: tool.active ? ZorvaColor.primaryButton : ZorvaColor.subtleFill
            }
            Column {
                Layout.fillWidth: true
                spacing: 1
                TourText { width: parent.width; text: tool.title; size: 10.5; weight: Font.DemiBold; elide: Text.ElideNone }
                TourText { width: parent.width; text: tool.text; size: 9; color: ZorvaColor.textTertiary }
            }
        }
        Outline { radius: 11; lineColor: tool.active ? ZorvaColor.strongBorder : ZorvaColor.subtleBorder }
    }
    component ActionChip: Rectangle {
        property string text
        implicitWidth: chipLabel.implicitWidth + 14
        implicitHeight: 22
        radius: 11
        color: ZorvaColor.hoverFill
        TourText { id: chipLabel; anchors.centerIn: parent; text: parent.text; size: 9.4; weight: Font.DemiBold; elide: Text.ElideNone }
    }
    component MiniLog: Rectangle {
        id: log
        property string text
        property bool done
        width: 108
        height: 20
        radius: 7
        color: ZorvaColor.subtleFill
        Row {
            x: 7
            width: parent.width - 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                systemName: log.done ? "checkmark.circle.fill" : "circle.dashed"
                size: ZorvaMetrics.iconXXS
                color: log.done ? ZorvaColor.textPrimary : ZorvaColor.textTertiary
            }
            TourText {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 15
                text: log.text
                size: 8.8
                weight: Font.Medium
                color: log.done ? ZorvaColor.textPrimary : ZorvaColor.textTertiary
            }
        }
    }
    component StatusPill: Rectangle {
        id: pill
        property string label
        property string value
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: Math.max(34, pillColumn.implicitHeight)
        radius: ZorvaMetrics.radiusML
        color: ZorvaColor.subtleFill
        Column {
            id: pillColumn
            x: 9
            width: parent.width - 18
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            TourText { text: pill.label.toUpperCase(); size: 8.5; weight: Font.DemiBold; color: ZorvaColor.textTertiary; elide: Text.ElideNone }
            TourText { width: parent.width; text: pill.value; size: 10.2; weight: Font.DemiBold }
        }
        Outline { radius: ZorvaMetrics.radiusML; lineColor: ZorvaColor.subtleBorder }
    }

    RowLayout {
        anchors.centerIn: parent
        width: root.area.width
        spacing: ZorvaMetrics.spacingL
        ColumnLayout {
            Layout.preferredWidth: 214
            Layout.maximumWidth: 214
            Layout.alignment: Qt.AlignTop
            spacing: ZorvaMetrics.spacingS
            Rectangle {
                // The task card.
                Layout.fillWidth: true
                implicitHeight: Math.max(58, task.implicitHeight + 18)
                radius: 13
                color: ZorvaColor.withOpacity(ZorvaColor.hoverFill, 0.82)
                ColumnLayout {
                    id: task
                    x: 9
                    y: 9
                    width: parent.width - 18
                    spacing: ZorvaMetrics.spacingS
                    RowLayout {
                        spacing: 7
                        SymbolTile {
                            side: 24
                            corner: 7
                            symbol: "sparkles"
                            symbolSize: 11
                            glyph: ZorvaColor.primaryButtonText
                            fill: ZorvaColor.primaryButton
                        }
                        Column {
                            Layout.fillWidth: true
                            spacing: 1
                            TourText { text: "Агент"; size: 10.5; weight: Font.DemiBold }
                            TourText { width: parent.width; text: "Проверь сайт и исправь проблему"; size: 9.2; weight: Font.Medium; color: ZorvaColor.textTertiary }
                        }
                    }
                    Row {
                        spacing: 5
                        AppIcon { anchors.verticalCenter: parent.verticalCenter; systemName: "arrow.triangle.2.circlepath"; size: ZorvaMetrics.iconXS; color: ZorvaColor.textSecondary }
                        TourText { anchors.verticalCenter: parent.verticalCenter; text: "сам открывает, кликает и проверяет"; size: 9.4; weight: Font.DemiBold; color: ZorvaColor.textSecondary; elide: Text.ElideNone }
                    }
                }
                Outline { radius: 13; lineWidth: 0.6; lineColor: ZorvaColor.strongBorder }
            }
            ToolRow { symbol: "cursorarrow.click"; title: "Действует"; text: "открывает и нажимает"; active: true }
            ToolRow { symbol: "checkmark.seal"; title: "Проверяет"; text: "смотрит, что получилось" }
            ToolRow { symbol: "bubble.left.and.bubble.right"; title: "Объясняет"; text: "показывает ход работы" }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: ZorvaMetrics.spacingM
            Rectangle {
                // The mock window: its content is taller than its 104 and is cut there.
                objectName: "zudoVadaBrowserPreview"
                Layout.fillWidth: true
                implicitHeight: 104
                radius: 15
                clip: true
                color: ZorvaColor.scrim(0.18)
                Column {
                    x: 10
                    y: 10
                    width: parent.width - 20
                    spacing: 7
                    Row {
                        spacing: ZorvaMetrics.spacingS
                        WindowDots { anchors.verticalCenter: parent.verticalCenter; dotOpacity: 0.75 }
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: address.implicitWidth + 14
                            height: 18
                            radius: 9
                            color: ZorvaColor.subtleFill
                            TourText { id: address; anchors.centerIn: parent; text: "окно приложения"; size: 9.2; weight: Font.Medium; mono: true; color: ZorvaColor.textTertiary }
                        }
                    }
                    RowLayout {
                        width: parent.width
                        spacing: ZorvaMetrics.spacingML
                        Column {
                            Layout.alignment: Qt.AlignTop
                            spacing: ZorvaMetrics.spacingS
                            Row {
                                spacing: 7
                                SymbolTile {
                                    anchors.verticalCenter: parent.verticalCenter
                                    symbol: "cursorarrow.click"
                                    symbolSize: 12
                                    glyph: ZorvaColor.primaryButtonText
                                    fill: ZorvaColor.primaryButton
                                }
                                Column {
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 3
                                    MessageLine { lineWidth: 104 }
                                    MessageLine { lineWidth: 72 }
                                }
                            }
                            Row {
                                spacing: 7
                                ActionChip { text: "открыл" }
                                ActionChip { text: "нажал" }
                                ActionChip { text: "проверил" }
                            }
                        }
                        Item { Layout.fillWidth: true }
                        Column {
                            Layout.alignment: Qt.AlignTop
                            Layout.preferredWidth: 108
                            spacing: 5
                            MiniLog { text: "Открыл сайт"; done: true }
                            MiniLog { text: "Проверил форму"; done: true }
                            MiniLog { text: "Пишет отчет"; done: false }
                        }
                    }
                }
                Outline { radius: 15; lineWidth: 0.6; lineColor: ZorvaColor.subtleBorder }
            }
            RowLayout {
                spacing: ZorvaMetrics.spacingM
                StatusPill { label: "Задача"; value: "идет" }
                StatusPill { label: "Шаги"; value: "2 из 4" }
                StatusPill { label: "Вы"; value: "контролируете" }
            }
        }
    }
}
