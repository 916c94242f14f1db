import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Media

// The media section: the user's (or the organization's) generated images,
// videos and music in three tabs. A fresh view model per showing loads
// (cache first, then the service when the lists are older than 300 s);
// the tab starts at "Фото". Keyboard: Tab reaches the tab pills (Left and
// Right switch) and then the grid or list, where the arrows move, Return or
// Space opens, and the Menu key opens a cell's menu.
FocusScope {
    id: root
    objectName: "mediaView"
    property MediaViewModel viewModel: MediaViewModel { }
    // The window toolbar's middle, where the tabs go when the window offers
    // one (as the section's Loader does); else they head the section. (The
    // host's own property, and the tab's view, which the lint cannot know
    // of an Item and of the loaded object.)
    property Item toolbarSlot: parent && parent.toolbarCenter !== undefined ? parent.toolbarCenter : null // qmllint disable type
    readonly property int tab: viewModel.selectedTab
    readonly property Item currentView: content.item ? content.item.view : null // qmllint disable type
    // The music player behind the rows is the app's (made here at the latest).
    readonly property QtObject playback: MusicPlayback.controller

    Component.onCompleted: viewModel.load(false)
    // A picture still loading to open stays closed once the section is gone.
    onVisibleChanged: if (!visible && viewModel) viewModel.cancelPendingOpen()
    Component.onDestruction: if (viewModel) viewModel.cancelPendingOpen()

    Rectangle { anchors.fill: parent; color: ZorvaColor.background }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            id: pickerRow
            Layout.fillWidth: true
            Layout.preferredHeight: root.toolbarSlot ? 0 : picker.implicitHeight + ZorvaMetrics.spacingL
            SlidingTabPicker {
                id: picker
                objectName: "tabPicker"
                parent: root.toolbarSlot ? root.toolbarSlot : pickerRow
                anchors.centerIn: root.toolbarSlot ? undefined : pickerRow
                selection: root.tab
                onSelected: (tab) => root.viewModel.selectedTab = tab
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "emptyState"
                anchors.centerIn: parent
                width: parent.width
                spacing: ZorvaMetrics.spacingL
                visible: root.viewModel.currentTabEmpty
                opacity: visible ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
                SymbolIcon {
                    Layout.alignment: Qt.AlignHCenter
                    systemName: root.viewModel.emptyIcon
                    pixelSize: 40
                    color: ZorvaColor.textSecondary
                }
                ZorvaText {
                    objectName: "emptyText"
                    Layout.alignment: Qt.AlignHCenter
                    text: root.viewModel.emptyText
                    style: ZorvaFont.subheadline
                    color: ZorvaColor.textSecondary
                }
            }

            Loader {
                id: content
                objectName: "tabContent"
                anchors.fill: parent
                visible: !root.viewModel.currentTabEmpty
                focus: true
                sourceComponent: root.tab === 2 ? musicList : grid
                onLoaded: fade.restart()
                NumberAnimation { id: fade; target: content; property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.InOutQuad }
            }
        }
    }

    // The tabs' views read the section across their components, which the
    // lint sees only in a bound file; this one cannot be bound, since Qt 6.4
    // does not make bound components through a Loader's sourceComponent nor
    // as a list's header (docs/architecture.md, the UI kit).
    // qmllint disable unqualified
    Component {
        id: sectionHeader
        RowLayout {
            width: parent ? parent.width : 0
            height: 16 + titleText.implicitHeight + 12
            ZorvaText {
                id: titleText
                objectName: "sectionTitle"
                Layout.leftMargin: ZorvaMetrics.spacingXL
                Layout.topMargin: 16 - 12
                text: root.viewModel.sectionTitle
                style: ZorvaFont.title3
                weight: Font.DemiBold
            }
            Item { Layout.fillWidth: true }
            BusyIndicator {
                objectName: "loadingSpinner"
                Layout.rightMargin: ZorvaMetrics.spacingXL
                Layout.topMargin: ZorvaMetrics.spacingXS
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
                running: root.viewModel.isLoading
                visible: running
            }
        }
    }

    Component {
        id: grid
        FocusScope {
            property alias view: gridView
            GridView {
                id: gridView
                objectName: root.tab === 1 ? "videoGrid" : "imageGrid"
                anchors.fill: parent
                focus: true
                activeFocusOnTab: true
                clip: true
                leftMargin: 14
                rightMargin: 14
                bottomMargin: 14
                cellWidth: Math.floor((width - 28) / 3)
                cellHeight: cellWidth
                cacheBuffer: Math.max(0, cellHeight * 2)
                boundsBehavior: Flickable.StopAtBounds
                keyNavigationEnabled: true
                highlightFollowsCurrentItem: false
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                model: root.tab === 1 ? root.viewModel.videos : root.viewModel.images
                header: Loader { width: gridView.width - 28; sourceComponent: sectionHeader }
                delegate: Item {
                    id: cellBox
                    required property int index
                    required property string link
                    required property url url
                    width: gridView.cellWidth
                    height: gridView.cellHeight
                    readonly property alias cell: cell
                    MediaGridCell {
                        id: cell
                        anchors.fill: parent
                        anchors.margins: ZorvaMetrics.spacingXXS
                        index: cellBox.index
                        link: cellBox.link
                        url: cellBox.url
                        isVideo: root.tab === 1
                        isCurrent: gridView.currentIndex === cellBox.index
                        keyboardFocus: gridView.activeFocus
                        opening: root.tab === 0 && root.viewModel.openingIndex === cellBox.index
                        onActivated: (i) => { gridView.currentIndex = i; gridView.open(i) }
                    }
                }
                function open(i) { if (root.tab === 1) root.viewModel.openVideo(i); else root.viewModel.openImage(i) }
                Keys.onReturnPressed: open(currentIndex)
                Keys.onEnterPressed: open(currentIndex)
                Keys.onSpacePressed: open(currentIndex)
                // The cell of the current row's box, which the lint cannot know of an Item.
                Keys.onMenuPressed: if (currentItem) currentItem.cell.popupMenu() // qmllint disable type
            }
        }
    }

    Component {
        id: musicList
        FocusScope {
            property alias view: listView
            ListView {
                id: listView
                objectName: "musicList"
                anchors.fill: parent
                focus: true
                activeFocusOnTab: true
                clip: true
                spacing: ZorvaMetrics.spacingM
                leftMargin: ZorvaMetrics.spacingXL
                rightMargin: ZorvaMetrics.spacingXL
                bottomMargin: ZorvaMetrics.spacingXL
                boundsBehavior: Flickable.StopAtBounds
                keyNavigationEnabled: true
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                model: root.viewModel.musicTracks
                header: Loader { width: listView.width - 32; sourceComponent: sectionHeader }
                delegate: MusicTrackRow {
                    required property int index
                    width: listView.width - 32
                    focusPolicy: Qt.NoFocus
                    onPlay: { listView.currentIndex = index; root.viewModel.playMusic(index) }
                    FocusRing { control: parent; cornerRadius: ZorvaMetrics.radiusXXL; shown: listView.activeFocus && listView.currentIndex === index }
                }
                Keys.onReturnPressed: root.viewModel.playMusic(currentIndex)
                Keys.onEnterPressed: root.viewModel.playMusic(currentIndex)
                Keys.onSpacePressed: root.viewModel.playMusic(currentIndex)
            }
        }
    }
    // qmllint enable unqualified
}
