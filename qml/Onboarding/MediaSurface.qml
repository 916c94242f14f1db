import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// The media mock-up: filter pills ("Все" chosen) with a sync status, a
// two-by-two library (pictures chosen) and a small player with a shadow.
SurfaceContainer {
    id: root

    component FilterPill: Rectangle {
        id: pill
        property string title
        property bool selected
        implicitWidth: label.implicitWidth + 20
        implicitHeight: 24
        radius: ZorvaMetrics.radiusL
        color: selected ? ZorvaColor.primaryButton : ZorvaColor.subtleFill
        TourText {
            id: label
            anchors.centerIn: parent
            text: pill.title
            size: 10.5
            weight: Font.DemiBold
            color: pill.selected ? ZorvaColor.primaryButtonText : ZorvaColor.textSecondary
        }
        Outline { radius: ZorvaMetrics.radiusL; lineColor: pill.selected ? "transparent" : ZorvaColor.subtleBorder }
    }
    component LibraryCard: Rectangle {
        id: card
        property string symbol
        property string title
        property string subtitle
        property bool selected: false
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: 46
        radius: 13
        color: selected ? ZorvaColor.withOpacity(ZorvaColor.hoverFill, 0.82) : ZorvaColor.subtleFill
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 9
            anchors.rightMargin: 9
            spacing: ZorvaMetrics.spacingM
            SymbolTile {
                symbol: card.symbol
                symbolSize: 12
                glyph: card.selected ? ZorvaColor.primaryButtonText : ZorvaColor.textPrimary
                fill: card.selected ? ZorvaColor.primaryButton : ZorvaColor.hoverFill
            }
            Column {
                Layout.fillWidth: true
                spacing: ZorvaMetrics.spacingXXS
                TourText { width: parent.width; text: card.title; size: 10.8; weight: Font.DemiBold }
                TourText { width: parent.width; text: card.subtitle; size: 9.2; weight: Font.Medium; color: ZorvaColor.textTertiary }
            }
        }
        Outline {
            radius: 13
            lineWidth: 0.6
            lineColor: card.selected ? ZorvaColor.strongBorder : ZorvaColor.subtleBorder
        }
    }

    ColumnLayout {
        width: root.area.width
        spacing: 22
        RowLayout {
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingS
            FilterPill { title: "Все"; selected: true }
            FilterPill { title: "Картинки" }
            FilterPill { title: "Музыка" }
            FilterPill { title: "Файлы" }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
            Rectangle {
                implicitWidth: status.implicitWidth + 18
                implicitHeight: 24
                radius: ZorvaMetrics.radiusL
                color: ZorvaColor.withOpacity(ZorvaColor.subtleFill, 0.74)
                Row {
                    id: status
                    anchors.centerIn: parent
                    spacing: 5
                    AppIcon { anchors.verticalCenter: parent.verticalCenter; systemName: "checkmark.circle.fill"; size: ZorvaMetrics.iconXS; color: ZorvaColor.textTertiary }
                    TourText { anchors.verticalCenter: parent.verticalCenter; text: "Синхронизировано"; size: 9.5; weight: Font.DemiBold; color: ZorvaColor.textTertiary }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingL
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: ZorvaMetrics.spacingM
                RowLayout {
                    spacing: ZorvaMetrics.spacingM
                    LibraryCard { symbol: "photo.on.rectangle"; title: "Картинки"; subtitle: "24 файла"; selected: true }
                    LibraryCard { symbol: "music.note"; title: "Музыка"; subtitle: "8 треков" }
                }
                RowLayout {
                    spacing: ZorvaMetrics.spacingM
                    LibraryCard { symbol: "play.rectangle"; title: "Видео"; subtitle: "3 ролика" }
                    LibraryCard { symbol: "doc.text"; title: "Документы"; subtitle: "12 файлов" }
                }
            }
            Item {
                // The player: not clipped, its content a little taller than its padding allows.
                objectName: "mediaGlassPlayer"
                Layout.alignment: Qt.AlignTop
                implicitWidth: 176
                implicitHeight: 100
                SoftShadow { corner: 16; shadowColor: ZorvaColor.scrim(0.16); blur: 14; offsetY: 8 }
                Rectangle {
                    anchors.fill: parent
                    radius: ZorvaMetrics.radiusXXL
                    color: ZorvaColor.withOpacity(ZorvaColor.cardFill, 0.88)
                }
                ColumnLayout {
                    x: 12
                    width: parent.width - 24
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: ZorvaMetrics.spacingL
                    RowLayout {
                        spacing: ZorvaMetrics.spacingM
                        SymbolTile {
                            symbol: "music.note"
                            symbolSize: 12
                            glyph: ZorvaColor.primaryButtonText
                            fill: ZorvaColor.primaryButton
                        }
                        Column {
                            Layout.fillWidth: true
                            spacing: 1
                            TourText { width: parent.width; text: "Мини-плеер"; size: 10.8; weight: Font.DemiBold }
                            TourText { width: parent.width; text: "играет поверх"; size: 9; color: ZorvaColor.textTertiary }
                        }
                    }
                    ColumnLayout {
                        spacing: ZorvaMetrics.spacingML
                        Item {
                            Layout.fillWidth: true
                            implicitHeight: 4
                            Rectangle { anchors.fill: parent; radius: ZorvaMetrics.radiusXXS; color: ZorvaColor.hoverFill }
                            Rectangle { width: parent.width * 0.48; height: 4; radius: ZorvaMetrics.radiusXXS; color: ZorvaColor.textPrimary }
                        }
                        Row {
                            Layout.alignment: Qt.AlignHCenter
                            spacing: 13
                            AppIcon { anchors.verticalCenter: parent.verticalCenter; systemName: "backward.fill"; size: ZorvaMetrics.iconS; color: ZorvaColor.textSecondary }
                            SymbolTile {
                                anchors.verticalCenter: parent.verticalCenter
                                side: 30
                                round: true
                                symbol: "pause.fill"
                                symbolSize: 10.5
                                glyph: ZorvaColor.primaryButtonText
                                fill: ZorvaColor.primaryButton
                            }
                            AppIcon { anchors.verticalCenter: parent.verticalCenter; systemName: "forward.fill"; size: ZorvaMetrics.iconS; color: ZorvaColor.textSecondary }
                        }
                    }
                }
                Outline { radius: ZorvaMetrics.radiusXXL; lineWidth: 0.6; lineColor: ZorvaColor.strongBorder }
            }
        }
    }
}
