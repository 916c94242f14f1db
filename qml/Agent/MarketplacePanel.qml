pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Agent

// The marketplace: a search row (Return searches) and the results, each with
// its install button; an empty state before the first search.
ColumnLayout {
    id: panel
    property AgentSkillsPage page
    spacing: ZorvaMetrics.spacingXL

    SkillsSearchField {
        id: search
        objectName: "marketplaceSearch"
        Layout.fillWidth: true
        Layout.leftMargin: ZorvaMetrics.spacingXXL
        Layout.rightMargin: ZorvaMetrics.spacingXXL
        horizontalPadding: ZorvaMetrics.spacingL
        verticalPadding: ZorvaMetrics.spacingM
        placeholder: "Поиск на ZudoHub..."
        text: panel.page ? panel.page.marketplaceQuery : ""
        busy: panel.page ? panel.page.isSearchingMarketplace : false
        onEdited: (value) => panel.page.marketplaceQuery = value
        onSubmitted: panel.page.searchMarketplace()
    }

    Text {
        objectName: "marketplaceError"
        Layout.fillWidth: true
        Layout.leftMargin: ZorvaMetrics.spacingXXL
        Layout.rightMargin: ZorvaMetrics.spacingXXL
        visible: panel.page && panel.page.marketplaceError !== ""
        text: panel.page ? panel.page.marketplaceError : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: ZorvaFont.family
        font.pixelSize: ZorvaFont.caption1.pixelSize
        color: ZorvaColor.textSecondary
    }

    ColumnLayout {
        objectName: "marketplaceEmpty"
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: panel.page && panel.page.marketplaceEmpty
        spacing: ZorvaMetrics.spacingM
        Item { Layout.fillHeight: true }
        SymbolIcon { Layout.alignment: Qt.AlignHCenter; systemName: "globe"; pixelSize: 28; color: ZorvaColor.textTertiary }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Найдите навыки на ZudoHub"
            textFormat: Text.PlainText
            font.family: ZorvaFont.family
            font.pixelSize: ZorvaFont.standard.pixelSize
            font.weight: Font.Medium
            color: ZorvaColor.textSecondary
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Введите запрос для поиска в маркетплейсе"
            textFormat: Text.PlainText
            font.family: ZorvaFont.family
            font.pixelSize: ZorvaFont.caption1.pixelSize
            color: ZorvaColor.textTertiary
        }
        Item { Layout.fillHeight: true }
    }

    ListView {
        id: results
        objectName: "marketplaceResults"
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: panel.page && !panel.page.marketplaceEmpty
        clip: true
        spacing: ZorvaMetrics.spacingM
        model: panel.page ? panel.page.marketplaceResults : null
        B.ScrollBar.vertical: B.ScrollBar {}
        delegate: SkillRowFrame {
            id: result
            required property string slug
            required property string name
            objectName: "marketplaceRow"
            x: 20
            width: results.width - 40
            title: name
            detail: slug
            tile: SymbolIcon { anchors.centerIn: parent; systemName: "puzzlepiece.extension"; pixelSize: 18; color: ZorvaColor.accentAdaptive }

            B.BusyIndicator {
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
                visible: panel.page.marketplaceInstalling === result.slug
                running: visible
            }
            PlainButton {
                objectName: "marketplaceInstall"
                visible: panel.page.marketplaceInstalling !== result.slug
                text: "Установить"
                Accessible.name: text + " " + result.name
                leftPadding: ZorvaMetrics.spacingL
                rightPadding: ZorvaMetrics.spacingL
                topPadding: 5
                bottomPadding: 5
                contentItem: Text {
                    text: "Установить"
                    textFormat: Text.PlainText
                    font.family: ZorvaFont.family
                    font.pixelSize: ZorvaFont.caption2.pixelSize
                    font.weight: Font.Medium
                    color: ZorvaColor.primaryButtonText
                }
                background: Rectangle { radius: ZorvaMetrics.radiusS; color: ZorvaColor.primaryButton }
                onClicked: panel.page.installFromMarketplace(result.slug)
                FocusRing { cornerRadius: ZorvaMetrics.radiusS }
            }
        }
    }
}
