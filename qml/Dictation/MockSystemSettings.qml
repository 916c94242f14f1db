import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// A drawing of the system's privacy settings with this app's switch ringed,
// the pane of the step shown (keyboard access or microphone). Static: the
// app's own switch is drawn off whatever the real permission is.
Rectangle {
    id: root
    property bool microphone: false

    // The drawing's greys: light value, dark value.
    function grey(light, dark) {
        const v = (ZorvaColor.dark ? dark : light) / 255
        return Qt.rgba(v, v, v, 1)
    }
    readonly property color titleColor: grey(0, 255)

    implicitHeight: titleBar.implicitHeight + 240
    radius: ZorvaMetrics.radiusML
    clip: true
    color: grey(255, 31)
    border.width: 0.5
    border.color: ZorvaColor.subtleBorder

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 0.5
        spacing: 0

        Rectangle {
            id: titleBar
            Layout.fillWidth: true
            implicitHeight: 26
            color: root.grey(237, 44)
            Row {
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: ZorvaMetrics.spacingS
                Repeater {
                    // The drawn window's own buttons, part of the picture of the settings.
                    model: ["#FF5F57", "#FEBC2E", "#28C840"]
                    Rectangle { required property string modelData; width: 10; height: 10; radius: 5; color: modelData }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 240
            spacing: 0

            // The sidebar.
            Rectangle {
                Layout.fillHeight: true
                Layout.preferredWidth: Math.min(170, root.width * 0.42)
                color: root.grey(245, 37)
                ColumnLayout {
                    anchors.fill: parent
                    anchors.topMargin: ZorvaMetrics.spacingML
                    anchors.bottomMargin: ZorvaMetrics.spacingML
                    anchors.leftMargin: ZorvaMetrics.spacingS
                    anchors.rightMargin: ZorvaMetrics.spacingS
                    spacing: ZorvaMetrics.spacingXXS
                    MockSidebarItem { icon: "wifi"; label: "Wi-Fi"; grey: root.grey }
                    MockSidebarItem { icon: "dot.radiowaves.left.and.right"; label: "Bluetooth"; grey: root.grey }
                    MockSidebarItem { icon: "network"; label: "Сеть"; grey: root.grey }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.topMargin: ZorvaMetrics.spacingXS
                        Layout.bottomMargin: ZorvaMetrics.spacingXS
                        implicitHeight: 1
                        color: root.grey(220, 60)
                    }
                    MockSidebarItem {
                        objectName: "mockPrivacyItem"
                        icon: "hand.raised.fill"; label: "Конфиденциальность"; grey: root.grey
                        selected: !root.microphone
                    }
                    MockSidebarItem {
                        objectName: "mockMicrophoneItem"
                        icon: "mic.fill"; label: "Микрофон"; grey: root.grey
                        selected: root.microphone
                    }
                    Item { Layout.fillHeight: true }
                }
            }

            // The pane.
            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: ZorvaMetrics.spacingL
                spacing: ZorvaMetrics.spacingM
                ZorvaText {
                    objectName: "mockPaneTitle"
                    text: root.microphone ? "Микрофон" : "Универсальный доступ"
                    style: ZorvaFont.subheadline
                    weight: Font.DemiBold
                    color: root.titleColor
                }
                ZorvaText {
                    Layout.fillWidth: true
                    text: root.microphone ? "Приложения, запрашивающие доступ к микрофону:"
                                          : "Разрешить приложениям управлять компьютером:"
                    style: ZorvaFont.micro
                    color: root.grey(102, 136)
                    elide: Text.ElideRight
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: rows.implicitHeight
                    radius: ZorvaMetrics.radiusM
                    clip: true
                    color: root.grey(255, 28)
                    Column {
                        id: rows
                        objectName: "mockAppRows"
                        width: parent.width
                        spacing: 1
                        MockAppRow { name: root.microphone ? "Zoom" : "Xcode"; isOn: true; titleColor: root.titleColor; trackOff: root.grey(209, 58) }
                        MockAppRow { name: root.microphone ? "Safari" : "Terminal"; isOn: true; titleColor: root.titleColor; trackOff: root.grey(209, 58) }
                        MockAppRow { name: "Zorva AI"; isOn: false; highlighted: true; titleColor: root.titleColor; trackOff: root.grey(209, 58) }
                    }
                }
                Item { Layout.fillHeight: true }
            }
        }
    }
}
