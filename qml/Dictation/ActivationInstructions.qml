import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// The onboarding's last step on the left: start, speak, send.
ColumnLayout {
    spacing: ZorvaMetrics.spacingL
    Repeater {
        model: [
            { icon: "record.circle", title: "Начните запись", text: "Дважды нажмите Control в любом приложении." },
            { icon: "waveform", title: "Говорите", text: "Зорва запишет вашу речь и покажет индикатор записи." },
            { icon: "paperplane.fill", title: "Отправьте на распознавание", text: "Нажмите Control еще раз — текст появится в активном поле." }
        ]
        Rectangle {
            id: step
            required property var modelData
            Layout.fillWidth: true
            implicitHeight: row.implicitHeight + 24
            radius: ZorvaMetrics.radiusL
            color: ZorvaColor.subtleFill
            border.width: 0.5
            border.color: ZorvaColor.subtleBorder
            RowLayout {
                id: row
                x: 12
                y: 12
                width: parent.width - 24
                spacing: ZorvaMetrics.spacingL
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 28
                    implicitHeight: 28
                    radius: 14
                    color: ZorvaColor.primaryButton
                    AppIcon {
                        anchors.centerIn: parent
                        systemName: step.modelData.icon
                        size: ZorvaMetrics.iconL
                        color: ZorvaColor.primaryButtonText
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: ZorvaMetrics.spacingXS
                    ZorvaText {
                        Layout.fillWidth: true
                        text: step.modelData.title
                        style: ZorvaFont.subheadline
                        weight: Font.DemiBold
                        wrapMode: Text.Wrap
                    }
                    ZorvaText {
                        Layout.fillWidth: true
                        text: step.modelData.text
                        style: ZorvaFont.caption2
                        color: ZorvaColor.textSecondary
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
