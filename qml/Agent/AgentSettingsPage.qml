pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Agent

// The agent tab of the settings: the runtime's update (versions, check,
// install with progress and errors), the sandbox mode, the log folder and
// configuration, and resetting the activation. The model is chosen in the
// composer's menus, not here. Made without arguments it works on the app's shared agent
// services; a test hands it its own page model.
Rectangle {
    id: root
    property AgentSettingsPageModel page: null
    readonly property color errorColour: ZorvaColor.error

    color: ZorvaColor.background
    implicitWidth: 560
    implicitHeight: 640

    Component {
        id: sharedPage
        AgentSettingsModel {}
    }
    Component.onCompleted: {
        if (!page) page = sharedPage.createObject(root)
        page.appear()
    }
    Component.onDestruction: if (page) page.disappear()

    component SectionTitle: ZorvaText {
        Layout.topMargin: ZorvaMetrics.spacingM
        Layout.leftMargin: ZorvaMetrics.spacingXS
        style: ZorvaFont.caption
        color: ZorvaColor.textSecondary
    }
    component Card: Rectangle {
        default property alias rows: inner.data
        Layout.fillWidth: true
        implicitHeight: inner.implicitHeight + 24
        radius: ZorvaMetrics.radiusML
        color: ZorvaColor.surface
        border.width: 1
        border.color: ZorvaColor.border
        ColumnLayout {
            id: inner
            anchors.fill: parent
            anchors.margins: ZorvaMetrics.spacingL
            spacing: ZorvaMetrics.spacingML
        }
    }
    component ValueRow: RowLayout {
        property string title
        property string value
        Layout.fillWidth: true
        ZorvaText {
            Layout.fillWidth: true
            text: parent.title
            color: ZorvaColor.textPrimary
        }
        ZorvaText {
            objectName: parent.objectName + "Value"
            text: parent.value
            color: ZorvaColor.textSecondary
        }
    }
    component FormButton: PlainButton {
        id: formButton
        property bool destructive: false
        Accessible.name: text
        leftPadding: ZorvaMetrics.spacingL
        rightPadding: ZorvaMetrics.spacingL
        topPadding: 5
        bottomPadding: 5
        opacity: enabled ? 1 : 0.5
        contentItem: ZorvaText {
            text: formButton.text
            color: formButton.destructive ? root.errorColour : ZorvaColor.textPrimary
        }
        background: Rectangle {
            radius: ZorvaMetrics.radiusS
            color: formButton.down ? ZorvaColor.pressedFill : formButton.hovered ? ZorvaColor.hoverFill : ZorvaColor.cardFill
            border.width: 1
            border.color: ZorvaColor.border
        }
        FocusRing { cornerRadius: ZorvaMetrics.radiusS }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: form.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            x: 24
            y: 24
            width: scroller.width - 48
            spacing: ZorvaMetrics.spacingM

            SectionTitle { text: "Обновление агента" }
            Card {
                ValueRow {
                    objectName: "localVersion"
                    title: "Текущая версия"
                    value: root.page ? root.page.localVersionText : ""
                }
                RowLayout {
                    Layout.fillWidth: true
                    ZorvaText {
                        Layout.fillWidth: true
                        text: "Последняя версия"
                        color: ZorvaColor.textPrimary
                    }
                    BusyIndicator {
                        objectName: "checkingSpinner"
                        visible: root.page && root.page.isCheckingForUpdates
                        running: visible
                        implicitWidth: 16
                        implicitHeight: 16
                    }
                    ZorvaText {
                        objectName: "remoteVersionValue"
                        visible: !(root.page && root.page.isCheckingForUpdates)
                        text: root.page ? root.page.remoteVersionText : ""
                        color: ZorvaColor.textSecondary
                    }
                }
                RowLayout {
                    objectName: "updateAvailableRow"
                    Layout.fillWidth: true
                    visible: root.page && root.page.updateAvailable
                    SymbolIcon {
                        systemName: "arrow.down.circle"
                        pixelSize: ZorvaMetrics.iconM
                        color: ZorvaColor.accentAdaptive
                    }
                    ZorvaText {
                        Layout.fillWidth: true
                        text: "Доступна новая версия ZudoVada"
                        color: ZorvaColor.accentAdaptive
                    }
                    FormButton {
                        objectName: "updateButton"
                        text: "Обновить"
                        enabled: root.page && root.page.canUpdate
                        onClicked: root.page.installUpdate()
                    }
                }
                ColumnLayout {
                    objectName: "progressBlock"
                    Layout.fillWidth: true
                    visible: root.page && root.page.isUpdating
                    spacing: ZorvaMetrics.spacingM
                    ZorvaText {
                        objectName: "progressText"
                        text: root.page ? root.page.progressText : ""
                        style: ZorvaFont.caption1
                        color: ZorvaColor.textSecondary
                    }
                    ProgressBar {
                        id: progressBar
                        objectName: "progressBar"
                        Layout.fillWidth: true
                        indeterminate: root.page && root.page.progressIndeterminate
                        from: 0
                        to: 1
                        value: root.page ? root.page.progressValue : 0
                        implicitHeight: 4
                        background: Rectangle {
                            radius: ZorvaMetrics.radiusXXS
                            color: ZorvaColor.border
                        }
                        contentItem: Item {
                            id: track
                            readonly property bool moving: progressBar.indeterminate
                            clip: true
                            Rectangle {
                                visible: !track.moving
                                width: track.width * progressBar.visualPosition
                                height: track.height
                                radius: ZorvaMetrics.radiusXXS
                                color: ZorvaColor.accentAdaptive
                            }
                            Rectangle {
                                id: runner
                                visible: track.moving
                                width: track.width * 0.3
                                height: track.height
                                radius: ZorvaMetrics.radiusXXS
                                color: ZorvaColor.accentAdaptive
                                NumberAnimation on x {
                                    running: track.moving && progressBar.visible
                                    loops: Animation.Infinite
                                    from: -runner.width
                                    to: track.width
                                    duration: 1200
                                }
                            }
                        }
                    }
                }
                ZorvaText {
                    objectName: "updateError"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: root.page ? root.page.updateError : ""
                    style: ZorvaFont.caption1
                    color: root.errorColour
                    wrapMode: Text.Wrap
                }
                FormButton {
                    objectName: "checkButton"
                    text: "Проверить обновления"
                    enabled: root.page && root.page.canCheck
                    onClicked: root.page.checkForUpdates()
                }
            }

            SectionTitle { text: "Режим песочницы" }
            Card {
                AgentSettingsPicker {
                    objectName: "sandboxPicker"
                    Layout.fillWidth: true
                    title: "Режим"
                    labels: root.page ? root.page.sandboxLabels : []
                    currentIndex: root.page ? root.page.sandboxIndex : -1
                    onChosen: (index) => root.page.chooseSandbox(index)
                }
                ZorvaText {
                    objectName: "sandboxDescription"
                    Layout.fillWidth: true
                    text: root.page ? root.page.sandboxDescription : ""
                    style: ZorvaFont.caption2
                    color: ZorvaColor.textTertiary
                    wrapMode: Text.Wrap
                }
            }

            SectionTitle { text: "Логи" }
            Card {
                Flow {
                    Layout.fillWidth: true
                    spacing: ZorvaMetrics.spacingM
                    FormButton {
                        objectName: "openLogsButton"
                        text: "Открыть папку логов"
                        onClicked: root.page.openLogsFolder()
                    }
                    FormButton {
                        objectName: "openConfigButton"
                        text: "Открыть конфигурацию"
                        onClicked: root.page.openConfiguration()
                    }
                }
            }

            Card {
                Layout.topMargin: ZorvaMetrics.spacingM
                FormButton {
                    objectName: "resetActivationButton"
                    text: "Сбросить активацию агента"
                    destructive: true
                    onClicked: root.page.resetActivation()
                }
            }
        }
    }
}
