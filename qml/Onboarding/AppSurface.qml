import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// The workspace mock-up: the window in miniature, with the chat and agent
// switch, three conversations (the first chosen), a short exchange with two
// files and the input bar. Its pieces are taller than the card: the input
// bar's lower edge is cut.
SurfaceContainer {
    id: root

    component SidebarPill: Rectangle {
        id: pill
        property string title
        property bool selected
        implicitWidth: label.implicitWidth + 26
        implicitHeight: 26
        radius: 13
        color: selected ? ZorvaColor.primaryButton : ZorvaColor.subtleFill
        TourText {
            id: label
            anchors.centerIn: parent
            text: pill.title
            size: 11
            weight: Font.DemiBold
            color: pill.selected ? ZorvaColor.primaryButtonText : ZorvaColor.textSecondary
        }
    }
    component SidebarRow: Rectangle {
        id: sidebarRow
        property bool first
        implicitWidth: 150
        implicitHeight: 26
        radius: ZorvaMetrics.radiusML
        color: first ? ZorvaColor.cardFill : "transparent"
        Row {
            anchors.verticalCenter: parent.verticalCenter
            x: 7
            spacing: ZorvaMetrics.spacingM
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 15; height: 15; radius: 7.5
                color: sidebarRow.first ? ZorvaColor.withOpacity(ZorvaColor.textPrimary, 0.72) : ZorvaColor.hoverFill
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5
                MessageLine { lineWidth: sidebarRow.first ? 88 : 108 }
                MessageLine { lineWidth: 64 }
            }
        }
    }
    component CompactBubble: Item {
        id: compact
        property string text
        property bool incoming
        Layout.fillWidth: true
        implicitHeight: 24
        Rectangle {
            anchors.left: compact.incoming ? parent.left : undefined
            anchors.right: compact.incoming ? undefined : parent.right
            width: label.implicitWidth + 16
            height: 24
            radius: ZorvaMetrics.radiusL
            color: compact.incoming ? ZorvaColor.subtleFill : ZorvaColor.hoverFill
            TourText { id: label; anchors.centerIn: parent; text: compact.text; size: 11; weight: Font.Medium; elide: Text.ElideNone }
        }
    }

    ColumnLayout {
        width: root.area.width
        spacing: ZorvaMetrics.spacingM
        RowLayout {
            spacing: ZorvaMetrics.spacingM
            SidebarPill { title: "Чат"; selected: true }
            SidebarPill { title: "Агент"; selected: false }
            Item { Layout.fillWidth: true }
            SymbolTile {
                round: true
                symbol: "square.and.pencil"
                symbolSize: 12
                glyph: ZorvaColor.textSecondary
                fill: ZorvaColor.subtleFill
            }
        }
        RowLayout {
            spacing: 14
            Column {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 150
                Layout.preferredHeight: 88
                spacing: 5
                SidebarRow { first: true }
                SidebarRow { }
                SidebarRow { }
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                spacing: ZorvaMetrics.spacingS
                CompactBubble { text: "Проверь эти файлы"; incoming: false }
                CompactBubble { text: "Кратко объясню и сравню."; incoming: true }
                RowLayout {
                    spacing: ZorvaMetrics.spacingS
                    AttachmentChipMock { title: "договор.pdf"; symbol: "doc.text.fill" }
                    AttachmentChipMock { title: "таблица.xlsx"; symbol: "tablecells.fill" }
                    Item { Layout.fillWidth: true }
                }
            }
        }
        InputMock { Layout.fillWidth: true; placeholder: "Спросите что угодно"; symbol: "paperclip" }
    }
}
