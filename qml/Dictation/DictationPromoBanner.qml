import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Dictation

// The main window's offer of dictation, at its top trailing corner while
// dictation is not ready. "Включить" asks the host for the onboarding;
// "Не сейчас" and the close button hide it for good.
Item {
    id: root
    // The host's flag: false while its onboarding shows.
    property bool hostVisible: true
    // The app's shared dictation parts unless a host (or a test) gives its own.
    property DictationPromoViewModel model: null
    Component { id: ownModel; DictationPromoViewModel { } }
    Component.onCompleted: if (!model) model = ownModel.createObject(root)
    signal enableRequested()
    signal dismissed()

    Binding { target: root.model; when: root.model !== null; property: "hostVisible"; value: root.hostVisible }
    Connections {
        target: root.model
        function onEnableRequested() { root.enableRequested() }
        function onDismissed() { root.dismissed() }
    }

    readonly property bool shown: model ? model.shown : false
    implicitWidth: 380
    implicitHeight: shown ? card.implicitHeight + 24 : 0
    visible: shown || leave.running

    Rectangle {
        id: card
        objectName: "promoCard"
        x: 12
        y: 12 + slide
        width: root.width - 24
        implicitHeight: column.implicitHeight + 28
        height: implicitHeight
        radius: ZorvaMetrics.radiusL
        color: ZorvaColor.withOpacity(ZorvaColor.sheetBackground, 0.94)
        border.width: 0.5
        border.color: ZorvaColor.hoverFill
        opacity: root.shown ? 1 : 0
        property real slide: root.shown ? 0 : -16
        Behavior on opacity { NumberAnimation { id: leave; duration: 200; easing.type: Easing.OutQuad } }
        Behavior on slide { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }

        // The shadow under the card.
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: ZorvaMetrics.spacingXXS
            anchors.bottomMargin: -2
            radius: parent.radius
            color: ZorvaColor.scrim(0.08)
        }
        // The card lies over the chat: the pointer over it stays with it.
        PointerShield { }

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 14
            spacing: ZorvaMetrics.spacingL

            RowLayout {
                Layout.fillWidth: true
                spacing: ZorvaMetrics.spacingML
                // The filled microphone circle.
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 28
                    implicitHeight: 28
                    radius: 14
                    color: ZorvaColor.primaryPurple
                    AppIcon {
                        anchors.centerIn: parent
                        systemName: "mic.fill"
                        size: ZorvaMetrics.iconL
                        color: ZorvaColor.onFill
                    }
                }
                ColumnLayout {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: ZorvaMetrics.spacingXXS
                    Layout.fillWidth: true
                    spacing: ZorvaMetrics.spacingXXS
                    ZorvaText {
                        text: "Голосовой ввод"
                        style: ZorvaFont.subheadline
                        weight: Font.DemiBold
                    }
                    ZorvaText {
                        Layout.fillWidth: true
                        text: "Диктуйте текст в любом приложении"
                        style: ZorvaFont.caption2
                        color: ZorvaColor.textSecondary
                        wrapMode: Text.Wrap
                    }
                }
                PlainButton {
                    id: closeButton
                    objectName: "promoClose"
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: ZorvaMetrics.spacingXXS
                    implicitWidth: 20
                    implicitHeight: 20
                    Accessible.name: "Закрыть"
                    onClicked: root.model?.dismiss()
                    background: HoverBackground {
                        cornerRadius: ZorvaMetrics.radiusXS
                        hoverColor: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.15)
                        pressedColor: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.2)
                    }
                    contentItem: Item {
                        AppIcon {
                            anchors.centerIn: parent
                            systemName: "xmark"
                            size: ZorvaMetrics.iconS
                            color: ZorvaColor.textSecondary
                        }
                    }
                    FocusRing { cornerRadius: ZorvaMetrics.radiusXS }
                }
            }

            ZorvaText {
                objectName: "promoHint"
                Layout.fillWidth: true
                text: "Нажмите Control дважды — Зорва запишет вашу речь и вставит текст в активное поле. Работает в любом приложении."
                style: ZorvaFont.caption2
                color: ZorvaColor.textSecondary
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }

            RowLayout {
                spacing: ZorvaMetrics.spacingM
                PlainButton {
                    id: enableButton
                    objectName: "promoEnable"
                    leftPadding: 14
                    rightPadding: 14
                    topPadding: 5
                    bottomPadding: 5
                    onClicked: root.model?.enable()
                    background: Rectangle {
                        radius: ZorvaMetrics.radiusS
                        color: ZorvaColor.primaryButton
                        opacity: enableHover.hoverOpacity
                        HoverScale { id: enableHover; scaleFactor: 1.02; hoveredOpacity: 0.88 }
                    }
                    contentItem: ZorvaText {
                        text: "Включить"
                        style: ZorvaFont.caption1
                        weight: Font.Medium
                        color: ZorvaColor.primaryButtonText
                    }
                    FocusRing { cornerRadius: ZorvaMetrics.radiusS }
                }
                PlainButton {
                    objectName: "promoLater"
                    leftPadding: ZorvaMetrics.spacingML
                    rightPadding: ZorvaMetrics.spacingML
                    topPadding: 5
                    bottomPadding: 5
                    onClicked: root.model?.dismiss()
                    background: HoverBackground {
                        cornerRadius: ZorvaMetrics.radiusS
                        hoverColor: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.15)
                        pressedColor: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.2)
                    }
                    contentItem: ZorvaText {
                        text: "Не сейчас"
                        style: ZorvaFont.caption1
                        color: ZorvaColor.textSecondary
                    }
                    FocusRing { cornerRadius: ZorvaMetrics.radiusS }
                }
            }
        }
    }
}
