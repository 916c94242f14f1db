pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Agent

// The skills page: search, ready count and the marketplace switch, category
// pills, the install banner, and the content (marketplace, loading, error or
// the skills grouped by category, two cards to a row). Everything it shows
// and does is the page model's; the filter runs there.
Rectangle {
    id: root
    property AgentSkillsPage page
    color: ZorvaColor.background

    Component.onCompleted: if (page) page.appear()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: ZorvaMetrics.spacingXXL
            Layout.rightMargin: ZorvaMetrics.spacingXXL
            Layout.topMargin: ZorvaMetrics.spacingXL
            Layout.bottomMargin: ZorvaMetrics.spacingL
            spacing: ZorvaMetrics.spacingL

            SkillsSearchField {
                id: search
                objectName: "skillsSearch"
                Layout.fillWidth: true
                Layout.maximumWidth: 280
                placeholder: "Поиск навыков..."
                text: root.page ? root.page.searchText : ""
                onEdited: (value) => root.page.searchText = value
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "readyCount"
                visible: text !== ""
                text: root.page ? root.page.readyText : ""
                textFormat: Text.PlainText
                font.family: ZorvaFont.family
                font.pixelSize: ZorvaFont.caption1.pixelSize
                color: ZorvaColor.textTertiary
            }
            PlainButton {
                id: modeButton
                objectName: "modeButton"
                text: root.page && root.page.showMarketplace ? "Мои навыки" : "Маркетплейс"
                Accessible.name: text
                contentItem: Row {
                    spacing: ZorvaMetrics.spacingXS
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        systemName: root.page && root.page.showMarketplace ? "square.grid.2x2" : "globe"
                        pixelSize: ZorvaMetrics.iconXS
                        color: ZorvaColor.accentAdaptive
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: modeButton.text
                        textFormat: Text.PlainText
                        font.family: ZorvaFont.family
                        font.pixelSize: ZorvaFont.caption1.pixelSize
                        font.weight: Font.Medium
                        color: ZorvaColor.accentAdaptive
                    }
                }
                onClicked: root.page.toggleMarketplace()
                FocusRing { cornerRadius: ZorvaMetrics.radiusXS }
            }
        }

        Flickable {
            Layout.fillWidth: true
            Layout.preferredHeight: pills.implicitHeight
            Layout.bottomMargin: ZorvaMetrics.spacingL
            contentWidth: pills.implicitWidth + 40
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Row {
                id: pills
                x: 20
                spacing: ZorvaMetrics.spacingS
                Repeater {
                    model: root.page ? root.page.categories : []
                    SkillCategoryPill {
                        required property var modelData
                        objectName: "categoryPill"
                        text: modelData.title
                        selected: root.page.selectedCategory === modelData.value
                        onClicked: root.page.selectCategory(modelData.value)
                    }
                }
            }
        }

        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: ZorvaColor.subtleBorder }

        Rectangle {
            objectName: "installBanner"
            Layout.fillWidth: true
            Layout.preferredHeight: bannerRow.implicitHeight + 16
            visible: root.page && root.page.installResult !== ""
            color: ZorvaColor.cardFill
            RowLayout {
                id: bannerRow
                anchors.fill: parent
                anchors.leftMargin: ZorvaMetrics.spacingXXL
                anchors.rightMargin: ZorvaMetrics.spacingXXL
                Text {
                    Layout.fillWidth: true
                    text: root.page ? root.page.installResult : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: ZorvaFont.family
                    font.pixelSize: ZorvaFont.caption1.pixelSize
                    color: ZorvaColor.textSecondary
                }
                PlainButton {
                    objectName: "bannerOk"
                    text: "OK"
                    contentItem: Text {
                        text: "OK"
                        textFormat: Text.PlainText
                        font.family: ZorvaFont.family
                        font.pixelSize: ZorvaFont.caption2.pixelSize
                        color: ZorvaColor.accentAdaptive
                    }
                    onClicked: root.page.dismissInstallResult()
                    FocusRing { cornerRadius: ZorvaMetrics.radiusXS }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            MarketplacePanel {
                anchors.fill: parent
                anchors.topMargin: ZorvaMetrics.spacingL
                visible: root.page && root.page.contentState === AgentSkillsPage.Marketplace
                page: root.page
            }

            Column {
                objectName: "loadingState"
                anchors.centerIn: parent
                spacing: ZorvaMetrics.spacingM
                visible: root.page && root.page.contentState === AgentSkillsPage.Loading
                B.BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: parent.visible }
                Text {
                    text: "Загрузка навыков..."
                    textFormat: Text.PlainText
                    font.family: ZorvaFont.family
                    font.pixelSize: ZorvaFont.subheadline.pixelSize
                    color: ZorvaColor.textSecondary
                }
            }

            ColumnLayout {
                objectName: "errorState"
                anchors.centerIn: parent
                width: Math.min(parent.width - 40, 420)
                spacing: ZorvaMetrics.spacingL
                visible: root.page && root.page.contentState === AgentSkillsPage.Error
                SymbolIcon { Layout.alignment: Qt.AlignHCenter; systemName: "exclamationmark.triangle"; pixelSize: 28; color: ZorvaColor.textTertiary }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: root.page ? root.page.errorMessage : ""
                    textFormat: Text.PlainText
                    font.family: ZorvaFont.family
                    font.pixelSize: ZorvaFont.subheadline.pixelSize
                    color: ZorvaColor.textSecondary
                }
                PlainButton {
                    objectName: "retryButton"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Повторить"
                    contentItem: Text {
                        text: "Повторить"
                        textFormat: Text.PlainText
                        font.family: ZorvaFont.family
                        font.pixelSize: ZorvaFont.subheadline.pixelSize
                        color: ZorvaColor.accentAdaptive
                    }
                    onClicked: root.page.retry()
                    FocusRing { cornerRadius: ZorvaMetrics.radiusXS }
                }
            }

            ListView {
                id: grid
                objectName: "skillsGrid"
                anchors.fill: parent
                visible: root.page && root.page.contentState === AgentSkillsPage.Grid
                clip: true
                topMargin: ZorvaMetrics.spacingXL
                bottomMargin: ZorvaMetrics.spacingXL
                cacheBuffer: 400
                model: root.page ? root.page.rows : null
                B.ScrollBar.vertical: B.ScrollBar {}
                delegate: Item {
                    id: rowItem
                    required property string kind
                    required property string title
                    required property string icon
                    required property var cards
                    width: grid.width
                    implicitHeight: kind === "header" ? header.implicitHeight + 10 + (index > 0 ? 24 : 0)
                                                      : cardsRow.implicitHeight + 10
                    required property int index

                    RowLayout {
                        id: header
                        visible: rowItem.kind === "header"
                        anchors.left: parent.left
                        anchors.leftMargin: ZorvaMetrics.spacingXXL
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: ZorvaMetrics.spacingML
                        spacing: ZorvaMetrics.spacingS
                        SymbolIcon { systemName: rowItem.icon; pixelSize: ZorvaMetrics.iconS; color: ZorvaColor.textTertiary }
                        Text {
                            objectName: "groupTitle"
                            text: rowItem.title
                            textFormat: Text.PlainText
                            font.family: ZorvaFont.family
                            font.pixelSize: ZorvaFont.subheadline.pixelSize
                            font.weight: Font.DemiBold
                            color: ZorvaColor.textSecondary
                        }
                    }
                    RowLayout {
                        id: cardsRow
                        visible: rowItem.kind === "cards"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.leftMargin: ZorvaMetrics.spacingXXL
                        anchors.rightMargin: ZorvaMetrics.spacingXXL
                        spacing: ZorvaMetrics.spacingML
                        Repeater {
                            model: rowItem.kind === "cards" ? rowItem.cards : []
                            SkillCard {
                                required property var modelData
                                Layout.fillWidth: true
                                Layout.preferredWidth: 10
                                Layout.fillHeight: true
                                name: modelData.name
                                emoji: modelData.emoji
                                description: modelData.description
                                cardState: modelData.state
                                onInstallRequested: root.page.requestInstall(modelData.name)
                                onEnableRequested: root.page.enableSkill(modelData.name)
                            }
                        }
                        Item {
                            visible: rowItem.cards.length === 1
                            Layout.fillWidth: true
                            Layout.preferredWidth: 10
                        }
                    }
                }
            }
        }
    }
}
