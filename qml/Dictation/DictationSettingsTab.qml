pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Window
import Zorva.Ui
import Zorva.Dictation

// The "Диктовка" page of the settings: dictation on or off, the keyboard
// access and the microphone, the hot keys, and what dictation is doing now.
// A fresh page (and model) each time it is shown; it keeps its permission
// rows current while it is on screen.
Item {
    id: root
    objectName: "dictationSettingsTab"
    // The app's shared dictation parts unless a host (or a test) gives its own.
    property DictationSettingsViewModel model: null
    Component { id: ownModel; DictationSettingsViewModel { } }

    implicitWidth: 560
    implicitHeight: column.implicitHeight + 2 * ZorvaMetrics.spacingXL

    Component.onCompleted: {
        if (!model) model = ownModel.createObject(root)
        model.pageShown()
    }
    Component.onDestruction: if (model) model.pageHidden()

    // The control the keyboard reaches is scrolled into view.
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const item = root.Window.window ? root.Window.window.activeFocusItem : null
            let p = item ? item.parent : null
            while (p && p !== column) p = p.parent
            if (!p) return
            const top = item.mapToItem(scroller.contentItem, 0, 0).y - ZorvaMetrics.spacingM
            const bottom = top + item.height + 2 * ZorvaMetrics.spacingM
            if (top < scroller.contentY) scroller.contentY = Math.max(0, top)
            else if (bottom > scroller.contentY + scroller.height)
                scroller.contentY = Math.min(bottom - scroller.height, Math.max(0, scroller.contentHeight - scroller.height))
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * ZorvaMetrics.spacingXL
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
            visible: scroller.contentHeight > scroller.height + 1
        }

        ColumnLayout {
            id: column
            x: ZorvaMetrics.spacingXL
            y: ZorvaMetrics.spacingXL
            width: scroller.width - 2 * ZorvaMetrics.spacingXL
            spacing: ZorvaMetrics.spacingXL

            // Why this session cannot dictate at all.
            Rectangle {
                objectName: "unavailableNotice"
                visible: (root.model?.unavailableReason ?? "") !== ""
                Layout.fillWidth: true
                implicitHeight: notice.implicitHeight + 2 * ZorvaMetrics.spacingL
                radius: ZorvaMetrics.radiusL
                color: ZorvaColor.withOpacity(ZorvaColor.warning, 0.12)
                border.width: 0.5
                border.color: ZorvaColor.withOpacity(ZorvaColor.warning, 0.5)
                RowLayout {
                    id: notice
                    x: ZorvaMetrics.spacingL
                    y: ZorvaMetrics.spacingL
                    width: parent.width - 2 * ZorvaMetrics.spacingL
                    spacing: ZorvaMetrics.spacingM
                    AppIcon {
                        Layout.alignment: Qt.AlignTop
                        systemName: "exclamationmark.triangle.fill"
                        size: ZorvaMetrics.iconL
                        color: ZorvaColor.warning
                    }
                    ZorvaText {
                        objectName: "unavailableText"
                        Layout.fillWidth: true
                        text: (root.model?.unavailableReason ?? "")
                        style: ZorvaFont.caption1
                        wrapMode: Text.Wrap
                    }
                }
            }

            SettingsGroup {
                title: "Голосовой ввод"
                DictationToggle {
                    id: enableToggle
                    objectName: "enableToggle"
                    Layout.fillWidth: true
                    text: "Включить глобальный голосовой ввод"
                    checked: root.model?.isEnabled
                    onToggled: {
                        root.model.isEnabled = checked
                        checked = Qt.binding(() => root.model?.isEnabled)
                    }
                }
                ZorvaText {
                    Layout.fillWidth: true
                    text: "По умолчанию используйте двойное нажатие Control: первый раз начинает запись, следующий — отправляет речь на распознавание."
                    style: ZorvaFont.caption2
                    color: ZorvaColor.textSecondary
                    wrapMode: Text.Wrap
                }
            }

            SettingsGroup {
                title: "Разрешения"
                PermissionRow {
                    title: "Универсальный доступ"
                    GrantedLabel {
                        objectName: "accessibilityGranted"
                        visible: root.model?.accessibilityGranted ?? false
                    }
                    PermissionButton {
                        objectName: "accessibilityButton"
                        visible: !(root.model?.accessibilityGranted ?? false)
                        enabled: (root.model?.unavailableReason ?? "") === ""
                        text: "Предоставить доступ"
                        onClicked: root.model.requestAccessibility()
                    }
                }
                PermissionRow {
                    title: "Микрофон"
                    GrantedLabel {
                        objectName: "micGranted"
                        visible: root.model?.micRow === DictationSettingsViewModel.Granted
                    }
                    PermissionButton {
                        objectName: "micButton"
                        visible: root.model?.micRow === DictationSettingsViewModel.Request
                                 || root.model?.micRow === DictationSettingsViewModel.OpenSettings
                        text: root.model?.micRow === DictationSettingsViewModel.Request ? "Разрешить доступ"
                                                                                        : "Открыть настройки"
                        onClicked: root.model.microphoneAction()
                    }
                    ZorvaText {
                        visible: root.model?.micRow === DictationSettingsViewModel.Unknown
                        text: "Неизвестно"
                        style: ZorvaFont.subheadline
                        color: ZorvaColor.textSecondary
                    }
                }
            }

            SettingsGroup {
                title: "Горячие клавиши"
                ZorvaText {
                    Layout.fillWidth: true
                    text: "Выберите клавиши для активации диктовки (двойное нажатие). Можно выбрать несколько."
                    style: ZorvaFont.caption2
                    color: ZorvaColor.textSecondary
                    wrapMode: Text.Wrap
                }
                Repeater {
                    // A fixed count, so a toggle keeps its focus when the set changes.
                    model: 4
                    DictationToggle {
                        id: toggle
                        required property int index
                        objectName: "hotkeyToggle" + index
                        Layout.fillWidth: true
                        text: root.model?.hotkeyOptions[index].label
                        checked: root.model?.hotkeyOptions[index].active
                        onToggled: {
                            root.model?.setOptionActive(toggle.index, toggle.checked)
                            toggle.checked = Qt.binding(() => root.model?.hotkeyOptions[toggle.index].active)
                        }
                    }
                }
            }

            SettingsGroup {
                objectName: "statusSection"
                title: "Статус"
                visible: root.model?.isEnabled
                RowLayout {
                    Layout.fillWidth: true
                    ZorvaText {
                        text: "Состояние"
                        style: ZorvaFont.subheadline
                    }
                    Item { Layout.fillWidth: true }
                    Row {
                        id: statusLabel
                        objectName: "statusLabel"
                        Layout.maximumWidth: column.width * 0.6
                        spacing: ZorvaMetrics.spacingS
                        readonly property color tone: root.model?.status === DictationSettingsViewModel.Ready ? ZorvaColor.success
                                                    : root.model?.status === DictationSettingsViewModel.Transcribing ? ZorvaColor.warning
                                                    : ZorvaColor.error
                        AppIcon {
                            objectName: "statusIcon"
                            anchors.verticalCenter: parent.verticalCenter
                            systemName: root.model?.statusSymbol ?? ""
                            size: ZorvaMetrics.iconM
                            color: statusLabel.tone
                        }
                        // A failure's text comes from the service: plain.
                        ZorvaText {
                            objectName: "statusText"
                            width: Math.min(implicitWidth, statusLabel.Layout.maximumWidth - 20)
                            text: root.model?.statusText ?? ""
                            textFormat: Text.PlainText
                            style: ZorvaFont.subheadline
                            color: statusLabel.tone
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }
    }
}
