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
    spacing: 16

    SkillsSearchField {
        id: search
        objectName: "marketplaceSearch"
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        horizontalPadding: 12
        verticalPadding: 8
        placeholder: "Поиск на ZudoHub..."
        text: panel.page ? panel.page.marketplaceQuery : ""
        busy: panel.page ? panel.page.isSearchingMarketplace : false
        onEdited: (value) => panel.page.marketplaceQuery = value
        onSubmitted: panel.page.searchMarketplace()
    }

    Text {
        objectName: "marketplaceError"
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        visible: panel.page && panel.page.marketplaceError !== ""
        text: panel.page ? panel.page.marketplaceError : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: ZorvaFont.family
        font.pixelSize: 12
        color: ZorvaColor.textSecondary
    }

    ColumnLayout {
        objectName: "marketplaceEmpty"
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: panel.page && panel.page.marketplaceEmpty
        spacing: 8
        Item { Layout.fillHeight: true }
        SymbolIcon { Layout.alignment: Qt.AlignHCenter; systemName: "globe"; pixelSize: 28; color: ZorvaColor.textTertiary }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Найдите навыки на ZudoHub"
            textFormat: Text.PlainText
            font.family: ZorvaFont.family
            font.pixelSize: 14
            font.weight: Font.Medium
            color: ZorvaColor.textSecondary
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Введите запрос для поиска в маркетплейсе"
            textFormat: Text.PlainText
            font.family: ZorvaFont.family
            font.pixelSize: 12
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
        spacing: 8
        model: panel.page ? panel.page.marketplaceResults : null
        B.ScrollBar.vertical: B.ScrollBar {}
        delegate: Rectangle {
            required property string slug
            required property string name
            objectName: "marketplaceRow"
            x: 20
            width: results.width - 40
            implicitHeight: rowLayout.implicitHeight + 24
            radius: 10
            color: ZorvaColor.subtleFill
            RowLayout {
                id: rowLayout
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12
                Rectangle {
                    Layout.preferredWidth: 36
                    Layout.preferredHeight: 36
                    radius: 8
                    color: ZorvaColor.cardFill
                    SymbolIcon { anchors.centerIn: parent; systemName: "puzzlepiece.extension"; pixelSize: 18; color: ZorvaColor.accentAdaptive }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        Layout.fillWidth: true
                        text: name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: ZorvaFont.family
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: ZorvaColor.textPrimary
                    }
                    Text {
                        Layout.fillWidth: true
                        text: slug
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: ZorvaFont.family
                        font.pixelSize: 11
                        color: ZorvaColor.textTertiary
                    }
                }
                B.BusyIndicator {
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    visible: panel.page.marketplaceInstalling === slug
                    running: visible
                }
                PlainButton {
                    objectName: "marketplaceInstall"
                    visible: panel.page.marketplaceInstalling !== slug
                    text: "Установить"
                    Accessible.name: text + " " + name
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 5
                    bottomPadding: 5
                    contentItem: Text {
                        text: "Установить"
                        textFormat: Text.PlainText
                        font.family: ZorvaFont.family
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: ZorvaColor.primaryButtonText
                    }
                    background: Rectangle { radius: 6; color: ZorvaColor.primaryButton }
                    onClicked: panel.page.installFromMarketplace(slug)
                    FocusRing { cornerRadius: 6 }
                }
            }
        }
    }
}
