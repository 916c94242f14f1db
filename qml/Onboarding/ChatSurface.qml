import QtQuick
import Zorva.Ui

// The chat mock-up: model and search chips, a request and its answer, two
// files and the input bar, and beside them a web source and a picture made
// in the step's colour. Taller than its card, it keeps its top and loses the
// foot of the input bar.
SurfaceContainer {
    id: root
    property color accent: ZorvaColor.accentAdaptive

    component FeatureChip: Rectangle {
        id: chip
        property string title
        property string symbol
        implicitWidth: row.implicitWidth + 16
        implicitHeight: 24
        radius: ZorvaMetrics.radiusL
        color: ZorvaColor.hoverFill
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 5
            AppIcon { anchors.verticalCenter: parent.verticalCenter; systemName: chip.symbol; size: ZorvaMetrics.iconXS }
            TourText { anchors.verticalCenter: parent.verticalCenter; text: chip.title; size: 10; weight: Font.DemiBold }
        }
        Outline { radius: ZorvaMetrics.radiusL; lineColor: ZorvaColor.subtleBorder }
    }
    component ChatBubble: Item {
        id: chatBubble
        property string text
        property bool incoming
        implicitHeight: bubble.height
        Rectangle {
            id: bubble
            anchors.left: chatBubble.incoming ? parent.left : undefined
            anchors.right: chatBubble.incoming ? undefined : parent.right
            width: Math.min(label.implicitWidth + 24, parent.width)
            height: label.height + 16
            radius: 13
            color: chatBubble.incoming ? ZorvaColor.subtleFill : ZorvaColor.hoverFill
            TourText {
                id: label
                x: 12
                y: 8
                width: parent.width - 24
                text: chatBubble.text
                size: 12
                weight: Font.Medium
                lines: 2
            }
        }
    }

    Item {
        width: root.area.width
        height: root.area.height
        Item {
            // The conversation: its rows from the top, the input bar on the foot
            // (below the rows when they need more than the card).
            width: parent.width - 118 - 14
            height: parent.height
            Column {
                id: rows
                width: parent.width
                spacing: ZorvaMetrics.spacingML
                Row {
                    spacing: 7
                    FeatureChip { title: "GPT-5"; symbol: "brain.head.profile" }
                    FeatureChip { title: "Поиск"; symbol: "magnifyingglass" }
                }
                ChatBubble { width: rows.width; text: "Найди актуальные варианты и сделай картинку"; incoming: false }
                ChatBubble { width: rows.width; text: "Проверю источники и подготовлю результат."; incoming: true }
                Row {
                    spacing: 7
                    AttachmentChipMock { title: "отчет.pdf"; symbol: "doc.fill" }
                    AttachmentChipMock { title: "таблица.xlsx"; symbol: "tablecells.fill" }
                }
            }
            InputMock {
                objectName: "chatInput"
                width: parent.width
                y: Math.max(parent.height - height, rows.height + 10)
                placeholder: "Спросите что угодно"
                symbol: "plus"
            }
        }
        Column {
            x: parent.width - 118
            width: 118
            spacing: ZorvaMetrics.spacingML
            Rectangle {
                // The web source.
                anchors.horizontalCenter: parent.horizontalCenter
                width: 106
                height: 74
                radius: ZorvaMetrics.radiusL
                color: ZorvaColor.cardFill
                Column {
                    x: 9
                    y: 9
                    width: parent.width - 18
                    spacing: ZorvaMetrics.spacingS
                    Row {
                        spacing: ZorvaMetrics.spacingS
                        AppIcon { anchors.verticalCenter: parent.verticalCenter; systemName: "doc.text.fill"; size: 13 }
                        TourText { anchors.verticalCenter: parent.verticalCenter; text: "WEB"; size: 10; weight: Font.Bold }
                    }
                    MessageLine { lineWidth: 52 }
                    MessageLine { lineWidth: 70 }
                    MessageLine { lineWidth: 44 }
                }
                Outline { radius: ZorvaMetrics.radiusL; lineColor: ZorvaColor.subtleBorder }
            }
            Item {
                // The picture, tinted by the step.
                objectName: "imagePreview"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 106
                height: 62
                DiagonalFill {
                    anchors.fill: parent
                    corner: 12
                    from: ZorvaColor.withOpacity(root.accent, 0.35)
                    middle: ZorvaColor.hoverFill
                    middleAt: 0.5
                    to: ZorvaColor.withOpacity(ZorvaColor.textPrimary, 0.12)
                }
                AppIcon { anchors.centerIn: parent; systemName: "sparkles"; size: 21 }
                Rectangle {
                    x: 7
                    y: parent.height - 7 - height
                    width: badge.implicitWidth + 14
                    height: 18
                    radius: 9
                    color: ZorvaColor.withOpacity(ZorvaColor.primaryButton, 0.9)
                    TourText { id: badge; anchors.centerIn: parent; text: "PNG"; size: 9; weight: Font.Bold; color: ZorvaColor.primaryButtonText }
                }
            }
        }
    }
}
