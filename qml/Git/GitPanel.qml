import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Git

// The git panel of the agent's working folder. The host gives the folder and
// its running count of the agent's finished tool calls; the panel keeps its
// own view model (and with it its git service and everything typed) for as
// long as it exists. A new count refreshes it, a new folder moves it there;
// each time it comes on screen it refreshes too.
//
// Under the branch header one list holds every section (commit box, changes,
// branches, graph, GitHub account), so only the rows on screen are built
// however many files changed. Tab walks the rows and their buttons in order,
// the list following the focus.
Item {
    id: root
    objectName: "gitPanel"
    required property string workingDirectory
    required property int toolCallCount
    // The GitHub account shown; the process's own when not given.
    property GitHubAuthService github: null
    readonly property GitPanelViewModel viewModel: vm

    implicitWidth: 320
    implicitHeight: 480

    GitPanelViewModel {
        id: vm
        workingDirectory: root.workingDirectory
        toolCallCount: root.toolCallCount
    }
    Binding { target: vm; property: "github"; value: root.github; when: root.github !== null }

    Component.onCompleted: if (root.visible) vm.appear()
    onVisibleChanged: root.visible ? vm.appear() : vm.disappear()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        GitBranchHeader {
            objectName: "branchHeader"
            Layout.fillWidth: true
            Layout.leftMargin: ZorvaMetrics.spacingL
            Layout.rightMargin: ZorvaMetrics.spacingL
            Layout.topMargin: ZorvaMetrics.spacingM
            Layout.bottomMargin: ZorvaMetrics.spacingM
            panel: vm
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.3)
        }

        ListView {
            id: list
            objectName: "gitRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: vm.isRepo
            clip: true
            model: vm.rows
            cacheBuffer: 600
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: false
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            delegate: Loader {
                id: slot
                required property int index
                required property int kind
                required property string key
                required property string title
                required property string detail
                required property string icon
                required property string letter
                required property color rowColor
                required property string author
                required property string date
                required property string badge
                required property bool hasBadge
                required property bool staged
                required property bool current
                required property bool remote
                required property bool expanded
                required property bool first
                required property bool last
                required property bool hasWebLink
                required property int count
                required property var details
                objectName: "row:" + key
                width: ListView.view.width
                sourceComponent: {
                    switch (kind) {
                    case GitPanelRowsModel.CommitBox: return commitBox
                    case GitPanelRowsModel.ChangesHeader:
                    case GitPanelRowsModel.BranchesHeader:
                    case GitPanelRowsModel.GraphHeader: return sectionHeader
                    case GitPanelRowsModel.File: return fileRow
                    case GitPanelRowsModel.NewBranch: return newBranch
                    case GitPanelRowsModel.Branch: return branchRow
                    case GitPanelRowsModel.RemoteCaption: return remoteCaption
                    case GitPanelRowsModel.Commit: return commitRow
                    case GitPanelRowsModel.GitHub: return githubSection
                    default: return emptyText
                    }
                }

                // The rows read the slot and the panel's model across their
                // components, which the lint sees only in a bound file; this one
                // cannot be bound, since Qt 6.4 does not make bound components
                // through a Loader's sourceComponent (docs/architecture.md, the UI kit).
                // qmllint disable unqualified
                Component {
                    id: commitBox
                    Item {
                        implicitHeight: box.implicitHeight + 16
                        GitCommitBox {
                            id: box
                            x: 12
                            y: 8
                            width: parent.width - 24
                            panel: vm
                        }
                    }
                }
                Component {
                    id: sectionHeader
                    Item {
                        // The sections after the first stand 4 apart from the one above.
                        readonly property real gap: slot.kind === GitPanelRowsModel.ChangesHeader ? 0 : 4
                        implicitHeight: header.implicitHeight + gap
                        GitSectionHeader {
                            id: header
                            objectName: slot.key + "Header"
                            y: parent.gap
                            width: parent.width
                            caption: slot.title
                            expanded: slot.expanded
                            count: slot.count
                            buttonIcon: slot.kind === GitPanelRowsModel.GraphHeader ? "" : "plus"
                            buttonTip: slot.kind === GitPanelRowsModel.ChangesHeader ? "Stage all" : "Новая ветка"
                            onClicked: {
                                if (slot.kind === GitPanelRowsModel.ChangesHeader) vm.toggleChanges()
                                else if (slot.kind === GitPanelRowsModel.BranchesHeader) vm.toggleBranches()
                                else vm.toggleGraph()
                            }
                            onButtonClicked: {
                                if (slot.kind === GitPanelRowsModel.ChangesHeader) vm.startStageAll()
                                else vm.toggleNewBranchInput()
                            }
                        }
                    }
                }
                Component {
                    id: fileRow
                    GitFileRow {
                        fileName: slot.title
                        folder: slot.detail
                        symbol: slot.icon
                        letter: slot.letter
                        letterColor: slot.rowColor
                        staged: slot.staged
                        onToggleStage: vm.startToggleStage(slot.key)
                    }
                }
                Component {
                    id: emptyText
                    Item {
                        implicitHeight: label.implicitHeight + 8
                        ZorvaText {
                            id: label
                            x: 12
                            y: 4
                            width: parent.width - 24
                            text: slot.title
                            style: ZorvaFont.caption1
                            color: ZorvaColor.textTertiary
                        }
                    }
                }
                Component {
                    id: newBranch
                    Item {
                        implicitHeight: field.implicitHeight + 8
                        GitNewBranchRow {
                            id: field
                            x: 12
                            y: 4
                            width: parent.width - 24
                            panel: vm
                        }
                    }
                }
                Component {
                    id: branchRow
                    GitBranchRow {
                        name: slot.title
                        isCurrent: slot.current
                        isRemote: slot.remote
                        onCheckout: vm.startCheckout(slot.title, slot.remote)
                        onMerge: vm.startMerge(slot.title)
                        onRemove: vm.startDelete(slot.title)
                    }
                }
                Component {
                    id: remoteCaption
                    Item {
                        implicitHeight: caption.implicitHeight + 8
                        ZorvaText {
                            id: caption
                            x: 12
                            y: 6
                            text: slot.title
                            style: ZorvaFont.micro
                            weight: Font.DemiBold
                            color: ZorvaColor.textTertiary
                        }
                    }
                }
                Component {
                    id: commitRow
                    GitGraphRow {
                        message: slot.title
                        hash: slot.detail
                        author: slot.author
                        date: slot.date
                        dotColor: slot.rowColor
                        isFirst: slot.first
                        isLast: slot.last
                        hasBadge: slot.hasBadge
                        badge: slot.badge
                        expanded: slot.expanded
                        hasWebLink: slot.hasWebLink
                        hostName: vm.hostName
                        details: slot.details
                        onToggle: vm.startToggleCommit(slot.detail)
                        onOpenWeb: vm.openCommit(slot.detail)
                    }
                }
                Component {
                    id: githubSection
                    GitHubAccountSection { panel: vm }
                }
                // qmllint enable unqualified
            }
        }

        GitInitView {
            objectName: "gitInitView"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !vm.isRepo
            panel: vm
        }
    }

    // The row that takes the keyboard's focus is scrolled into view, once the
    // list is done laying out (a row made during layout may take the focus).
    function revealFocusedRow() {
        let item = root.Window.window ? root.Window.window.activeFocusItem : null
        while (item && item.parent !== list.contentItem) item = item.parent
        // A row's slot has an index, which the lint cannot know of an Item.
        if (item && item.index !== undefined) list.positionViewAtIndex(item.index, ListView.Contain) // qmllint disable type
    }
    Connections {
        target: root.Window.window
        // Qt 6.4's qmllint cannot tell Qt.callLater is a method.
        function onActiveFocusItemChanged() { Qt.callLater(root.revealFocusedRow) } // qmllint disable type
    }

    // The panel's one alert: "Ошибка" with git's own words and "OK"; a later
    // error replaces the text of one not yet dismissed.
    ZorvaAlert {
        objectName: "gitErrorAlert"
        visible: vm.hasError
        title: "Ошибка"
        message: vm.errorText
        messageAlignment: Text.AlignLeft
        preferredWidth: 420
        actionText: "OK"
        destructive: false
        showsCancel: false
        onDismissed: vm.dismissError()
    }

    Loader {
        objectName: "gitHubAuthSheetHost"
        active: vm.showingGitHubAuth
        // The sheet reads the panel's model across its component (see the rows).
        sourceComponent: GitHubAuthSheet {
            auth: vm.github // qmllint disable unqualified
            Component.onCompleted: open()
            onClosed: vm.showingGitHubAuth = false // qmllint disable unqualified
        }
    }
}
