import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// The working-folder mock-up: three folders ("Проект клиента" chosen) over an
// "Добавить папку" button, and the working context: a header, four file
// chips and a message beside a branch badge at its foot. Its pieces need
// 201 of height where the card offers 170: it keeps its top, and the foot
// (the lower part of the button and the message row) is cut.
SurfaceContainer {
    id: root

    component FolderRow: Rectangle {
        id: folder
        property string title
        property bool selected: false
        Layout.fillWidth: true
        implicitHeight: 38
        radius: ZorvaMetrics.radiusML
        color: selected ? ZorvaColor.hoverFill : ZorvaColor.subtleFill
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: ZorvaMetrics.spacingL
            anchors.rightMargin: ZorvaMetrics.spacingL
            spacing: 9
            AppIcon {
                systemName: folder.selected ? "folder.fill" : "folder"
                size: ZorvaMetrics.iconL
                color: folder.selected ? ZorvaColor.textPrimary : ZorvaColor.textSecondary
            }
            TourText { Layout.fillWidth: true; text: folder.title; size: 12; weight: Font.DemiBold; lines: 2 }
        }
        Outline { lineColor: folder.selected ? ZorvaColor.strongBorder : ZorvaColor.subtleBorder; radius: ZorvaMetrics.radiusML }
    }
    component FileChip: Rectangle {
        id: chip
        property string title
        property string symbol
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: 30
        radius: 9
        color: ZorvaColor.subtleFill
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 11
            anchors.rightMargin: 11
            spacing: ZorvaMetrics.spacingS
            AppIcon { systemName: chip.symbol; size: ZorvaMetrics.iconS }
            TourText { Layout.fillWidth: true; text: chip.title; size: 10.5; weight: Font.DemiBold }
        }
        Outline { radius: 9; lineColor: ZorvaColor.subtleBorder }
    }

    RowLayout {
        id: row
        width: root.area.width
        height: Math.max(root.area.height, implicitHeight)
        y: 0
        spacing: 14
        ColumnLayout {
            // The folders keep the top of the row; the button stays as close
            // under them as the card's height allows.
            Layout.preferredWidth: 188
            Layout.maximumWidth: 188
            Layout.alignment: Qt.AlignTop
            Layout.fillHeight: false
            Layout.preferredHeight: Math.max(root.area.height, implicitHeight)
            spacing: ZorvaMetrics.spacingM
            FolderRow { title: "Проект клиента"; selected: true }
            FolderRow { title: "Сайт" }
            FolderRow { title: "Документы" }
            Item { Layout.fillHeight: true; Layout.minimumHeight: 4 }
            Rectangle {
                objectName: "addFolderButton"
                Layout.fillWidth: true
                implicitHeight: 34
                radius: ZorvaMetrics.radiusML
                color: ZorvaColor.primaryButton
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: ZorvaMetrics.spacingL
                    anchors.rightMargin: ZorvaMetrics.spacingL
                    spacing: ZorvaMetrics.spacingM
                    AppIcon { systemName: "folder.badge.plus"; size: ZorvaMetrics.iconM; color: ZorvaColor.primaryButtonText }
                    TourText { Layout.fillWidth: true; text: "Добавить папку"; size: 12; weight: Font.DemiBold; color: ZorvaColor.primaryButtonText }
                }
            }
        }
        Rectangle {
            // The working context (not clipped).
            objectName: "workspaceContextPreview"
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: context.implicitHeight + 24
            radius: ZorvaMetrics.radiusXXL
            color: ZorvaColor.withOpacity(ZorvaColor.cardFill, 0.70)
            ColumnLayout {
                id: context
                x: 12
                y: 12
                width: parent.width - 24
                height: parent.height - 24
                spacing: 9
                RowLayout {
                    spacing: ZorvaMetrics.spacingM
                    SymbolTile {
                        side: 30
                        symbol: "folder.fill"
                        symbolSize: 14
                        glyph: ZorvaColor.primaryButtonText
                        fill: ZorvaColor.primaryButton
                    }
                    Column {
                        Layout.fillWidth: true
                        spacing: ZorvaMetrics.spacingXXS
                        TourText { width: parent.width; text: "Рабочий контекст"; size: 11.5; weight: Font.DemiBold; lines: 2 }
                        TourText { width: parent.width; text: "папка, файлы и история задачи"; size: 9.8; weight: Font.Medium; color: ZorvaColor.textTertiary }
                    }
                }
                RowLayout {
                    spacing: 7
                    FileChip { title: "договор.pdf"; symbol: "doc.text.fill" }
                    FileChip { title: "отчет.xlsx"; symbol: "tablecells.fill" }
                }
                RowLayout {
                    spacing: 7
                    FileChip { title: "сайт"; symbol: "globe" }
                    FileChip { title: "задачи"; symbol: "checklist" }
                }
                Item { Layout.fillHeight: true }
                RowLayout {
                    spacing: ZorvaMetrics.spacingM
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignBottom
                        implicitHeight: lines.implicitHeight + 20
                        radius: ZorvaMetrics.radiusL
                        color: ZorvaColor.subtleFill
                        Column {
                            id: lines
                            x: 10
                            y: 10
                            spacing: 5
                            MessageLine { lineWidth: 92 }
                            MessageLine { lineWidth: 126 }
                            MessageLine { lineWidth: 70 }
                        }
                    }
                    SymbolTile {
                        Layout.alignment: Qt.AlignBottom
                        side: 30
                        round: true
                        symbol: "arrow.triangle.branch"
                        symbolSize: 12
                        glyph: ZorvaColor.textSecondary
                        fill: ZorvaColor.hoverFill
                    }
                }
            }
            Outline { radius: ZorvaMetrics.radiusXXL; lineWidth: 0.6; lineColor: ZorvaColor.subtleBorder }
        }
    }
}
