pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zorva.Ui
import Zorva.WebSearch

// A finished web search: tabs "Ответ", "Источники", "Изображения" over the
// selected tab's content. `payload` is the message part's search payload (its
// JSON object). Shows nothing at all when the payload has no results, answer
// or images. Every card, row, thumbnail, badge and chip opens in the browser.
Item {
    id: root
    property var payload: ({})
    readonly property alias model: panel

    implicitWidth: 480
    implicitHeight: panel.hasResults ? column.implicitHeight : 0
    visible: panel.hasResults

    WebSearchPanelModel {
        id: panel
        payload: root.payload
    }

    function open(address) { panel.open(address) }

    Column {
        id: column
        width: root.width
        spacing: ZorvaMetrics.spacingML

        // A segmented control: one rounded track, the selected segment raised.
        TabBar {
            id: tabBar
            objectName: "tabBar"
            Accessible.name: "Search Tab"
            // Its natural width: a narrower one would scroll the segments.
            width: implicitWidth
            padding: ZorvaMetrics.spacingXXS
            spacing: ZorvaMetrics.spacingXXS
            currentIndex: panel.selectedTab
            onCurrentIndexChanged: panel.selectedTab = currentIndex
            background: Rectangle {
                radius: ZorvaMetrics.radiusM
                color: ZorvaColor.secondarySurface
                border.color: ZorvaColor.border
                border.width: 1
            }
            Repeater {
                model: panel.tabLabels
                TabButton {
                    id: tabButton
                    required property int index
                    required property var modelData
                    objectName: "tab" + index
                    width: implicitWidth
                    leftPadding: ZorvaMetrics.spacingM
                    rightPadding: ZorvaMetrics.spacingM
                    topPadding: 5
                    bottomPadding: 5
                    focusPolicy: Qt.TabFocus
                    background: Rectangle {
                        radius: ZorvaMetrics.radiusS
                        color: tabButton.checked ? ZorvaColor.background
                             : tabButton.hovered ? ZorvaColor.hoverFill : "transparent"
                        border.color: tabButton.checked ? ZorvaColor.border : "transparent"
                        border.width: 1
                    }
                    contentItem: Row {
                        spacing: ZorvaMetrics.spacingS
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            systemName: panel.tabIcons[tabButton.index]
                            pixelSize: 13
                            color: tabButton.checked ? ZorvaColor.textPrimary : ZorvaColor.textSecondary
                        }
                        ZorvaText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: tabButton.modelData
                            style: ZorvaFont.subheadline
                            color: tabButton.checked ? ZorvaColor.textPrimary : ZorvaColor.textSecondary
                        }
                    }
                    FocusRing { cornerRadius: ZorvaMetrics.radiusS }
                }
            }
        }

        // Answer: strips of sources and images, then the paragraphs.
        Column {
            objectName: "answerView"
            visible: panel.selectedTab === 0
            width: column.width
            spacing: ZorvaMetrics.spacingXL

            Flickable {
                objectName: "sourcesStrip"
                visible: panel.stripResults.length > 0
                width: parent.width
                height: sourcesRow.implicitHeight
                contentWidth: sourcesRow.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: sourcesRow
                    leftPadding: ZorvaMetrics.spacingXS
                    rightPadding: ZorvaMetrics.spacingXS
                    spacing: ZorvaMetrics.spacingS
                    Repeater {
                        model: panel.stripResults
                        SourceCard {
                            required property var modelData
                            anchors.verticalCenter: parent.verticalCenter
                            result: modelData
                            onOpenRequested: (address) => root.open(address)
                        }
                    }
                    MoreTile {
                        objectName: "sourcesTile"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: panel.showsSourcesTile
                        onClicked: panel.selectedTab = 1
                    }
                }
            }

            Flickable {
                objectName: "imagesStrip"
                visible: panel.stripImages.length > 0
                width: parent.width
                height: imagesRow.implicitHeight
                contentWidth: imagesRow.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: imagesRow
                    leftPadding: ZorvaMetrics.spacingXS
                    rightPadding: ZorvaMetrics.spacingXS
                    spacing: ZorvaMetrics.spacingS
                    Repeater {
                        model: panel.stripImages
                        SearchImageCard {
                            required property var modelData
                            anchors.verticalCenter: parent.verticalCenter
                            image: modelData
                            size: "small"
                            onOpenRequested: (address) => root.open(address)
                        }
                    }
                    MoreTile {
                        objectName: "imagesTile"
                        images: true
                        anchors.verticalCenter: parent.verticalCenter
                        visible: panel.showsImagesTile
                        onClicked: panel.selectedTab = 2
                    }
                }
            }

            Column {
                visible: panel.answer.length > 0
                width: parent.width
                spacing: ZorvaMetrics.spacingL
                Repeater {
                    model: panel.answer
                    AnswerItemView {
                        required property var modelData
                        width: parent.width
                        item: modelData
                        onOpenRequested: (address) => root.open(address)
                    }
                }
            }
        }

        // Sources: every page as a numbered row.
        Column {
            objectName: "sourcesView"
            visible: panel.selectedTab === 1
            width: column.width
            spacing: ZorvaMetrics.spacingM
            Repeater {
                model: panel.results
                SearchResultRow {
                    required property var modelData
                    width: parent.width
                    result: modelData
                    onOpenRequested: (address) => root.open(address)
                }
            }
            ZorvaText {
                visible: panel.results.length === 0
                text: "Нет источников"
                style: ZorvaFont.subheadline
                color: ZorvaColor.textSecondary
            }
        }

        // Images: all of them, two columns.
        Item {
            objectName: "imagesView"
            visible: panel.selectedTab === 2
            width: column.width
            implicitHeight: panel.images.length > 0 ? grid.implicitHeight : noImages.implicitHeight
            Grid {
                id: grid
                visible: panel.images.length > 0
                width: parent.width
                columns: 2
                columnSpacing: ZorvaMetrics.spacingM
                rowSpacing: ZorvaMetrics.spacingM
                // Built only while the tab shows, so hidden thumbnails load nothing.
                Repeater {
                    model: panel.selectedTab === 2 ? panel.images : []
                    SearchImageCard {
                        required property var modelData
                        width: Math.max(10, (grid.width - 8) / 2)
                        image: modelData
                        size: "large"
                        onOpenRequested: (address) => root.open(address)
                    }
                }
            }
            ZorvaText {
                id: noImages
                visible: panel.images.length === 0
                text: "Нет изображений"
                style: ZorvaFont.subheadline
                color: ZorvaColor.textSecondary
            }
        }
    }
}
