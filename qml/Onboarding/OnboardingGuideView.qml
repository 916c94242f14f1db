pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Onboarding

// The guided tour's page: the top bar (logo, the tour's name, the counter,
// the close button), the step rail beside the current step's texts, picture
// and bullet cards, and the progress with "Пропустить", back and the
// primary button. All of it reads the guide; its buttons call the guide.
Item {
    id: root
    property OnboardingGuide guide: null
    readonly property var step: guide ? guide.step : ({})

    implicitWidth: 900
    implicitHeight: 650

    component BarButton: PlainButton {
        // Return belongs to the primary button; Space presses the focused one.
        pressesOnReturn: false
        FocusRing { cornerRadius: ZorvaMetrics.radiusM }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "topBar"
            Layout.fillWidth: true
            Layout.leftMargin: 28
            Layout.rightMargin: 28
            Layout.topMargin: ZorvaMetrics.spacingXXL
            Layout.bottomMargin: 14
            spacing: ZorvaMetrics.spacingML
            Image {
                Layout.preferredWidth: 26
                Layout.preferredHeight: 26
                // Black is no tint: the logo in its own colours.
                source: DesignTables.iconSourceForDrawing("zorvaLogo", "black")
                sourceSize.width: 52
                sourceSize.height: 52
                fillMode: Image.PreserveAspectFit
            }
            Column {
                spacing: 1
                TourText { objectName: "tourName"; text: root.guide ? root.guide.tourName : ""; size: 13; weight: Font.DemiBold }
                TourText { text: "Обучение"; size: 11; weight: Font.Medium; color: ZorvaColor.textTertiary }
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                implicitWidth: counter.implicitWidth + 20
                implicitHeight: 28
                radius: ZorvaMetrics.radiusXL
                color: ZorvaColor.subtleFill
                TourText {
                    id: counter
                    objectName: "stepCounter"
                    anchors.centerIn: parent
                    text: root.guide ? root.guide.counterText : ""
                    size: 12
                    weight: Font.Medium
                    mono: true
                    color: ZorvaColor.textTertiary
                }
            }
            PlainButton {
                id: closeButton
                objectName: "closeButton"
                pressesOnReturn: false
                Accessible.name: "Закрыть"
                implicitWidth: 28
                implicitHeight: 28
                opacity: closeHover.hoverOpacity
                onClicked: root.guide.close()
                contentItem: SymbolTile {
                    round: true
                    symbol: "xmark"
                    symbolSize: 11
                    glyph: ZorvaColor.textSecondary
                    fill: ZorvaColor.hoverFill
                }
                HoverScale { id: closeHover; hoveredOpacity: 0.75 }
                FocusRing { cornerRadius: ZorvaMetrics.radiusXL }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 28
            Layout.rightMargin: 28
            Layout.alignment: Qt.AlignTop
            spacing: ZorvaMetrics.spacingSection

            Column {
                objectName: "stepRail"
                Layout.preferredWidth: 214
                Layout.alignment: Qt.AlignTop
                spacing: ZorvaMetrics.spacingM
                Repeater {
                    model: root.guide ? root.guide.rail : null
                    OnboardingRailRow { width: 214; guide: root.guide }
                }
            }

            ColumnLayout {
                objectName: "stepColumn"
                Layout.fillWidth: true
                Layout.preferredHeight: 482
                Layout.alignment: Qt.AlignTop
                spacing: ZorvaMetrics.spacingXL
                Column {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 96
                    spacing: 7
                    TourText {
                        objectName: "stepEyebrow"
                        width: parent.width
                        text: root.step.eyebrowCaps || ""
                        size: 11
                        weight: Font.DemiBold
                        color: ZorvaColor.textTertiary
                    }
                    TourText {
                        objectName: "stepTitle"
                        width: parent.width
                        text: root.step.title || ""
                        size: 22
                        weight: Font.DemiBold
                        lines: 2
                    }
                    TourText {
                        objectName: "stepBody"
                        width: parent.width
                        text: root.step.body || ""
                        size: 13
                        lines: 2
                        lineHeightMode: Text.FixedHeight
                        lineHeight: 19
                        color: ZorvaColor.textSecondary
                    }
                }
                // 16 taller than the card's 206, from the column's spare room: the
                // pictures' own pieces need more than 206 leaves them.
                OnboardingVisual {
                    objectName: "onboardingVisual"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 222
                    Layout.topMargin: ZorvaMetrics.spacingML
                    step: root.step
                }
                RowLayout {
                    objectName: "bullets"
                    Layout.fillWidth: true
                    Layout.topMargin: ZorvaMetrics.spacingML
                    spacing: ZorvaMetrics.spacingML
                    Repeater {
                        model: root.step.bullets || []
                        OnboardingBulletRow {
                            required property var modelData
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            icon: modelData.icon
                            title: modelData.title
                            text: modelData.text
                        }
                    }
                }
                Item { Layout.fillHeight: true }
            }
        }

        Item { Layout.fillHeight: true }

        RowLayout {
            objectName: "bottomBar"
            Layout.fillWidth: true
            Layout.leftMargin: 28
            Layout.rightMargin: 28
            Layout.bottomMargin: 22
            spacing: ZorvaMetrics.spacingML
            Row {
                objectName: "progress"
                spacing: ZorvaMetrics.spacingS
                Repeater {
                    model: root.guide ? root.guide.stepCount : 0
                    Rectangle {
                        required property int index
                        readonly property bool current: root.guide && index === root.guide.stepIndex
                        anchors.verticalCenter: parent.verticalCenter
                        width: current ? 30 : 7
                        height: 6
                        radius: 3
                        color: current ? ZorvaColor.textPrimary : ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.26)
                        Behavior on width { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
                        Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.InOutQuad } }
                    }
                }
            }
            Item { Layout.fillWidth: true }
            BarButton {
                objectName: "skipButton"
                implicitWidth: 112
                implicitHeight: 34
                onClicked: root.guide.close()
                background: Rectangle { radius: ZorvaMetrics.radiusM; color: ZorvaColor.subtleFill }
                contentItem: TourText {
                    text: "Пропустить"
                    size: 12
                    weight: Font.Medium
                    color: ZorvaColor.textSecondary
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            BarButton {
                objectName: "backButton"
                visible: root.guide ? root.guide.showsBack : false
                Accessible.name: "Назад"
                implicitWidth: 38
                implicitHeight: 34
                onClicked: root.guide.back()
                background: Rectangle { radius: ZorvaMetrics.radiusM; color: ZorvaColor.subtleFill }
                contentItem: Item {
                    AppIcon { anchors.centerIn: parent; systemName: "arrow.left"; size: ZorvaMetrics.iconM }
                }
            }
            BarButton {
                objectName: "primaryButton"
                implicitWidth: 148
                implicitHeight: 34
                text: root.guide ? root.guide.primaryTitle : ""
                onClicked: root.guide.primary()
                background: Rectangle { radius: ZorvaMetrics.radiusM; color: ZorvaColor.primaryButton }
                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 7
                        TourText {
                            objectName: "primaryLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.guide ? root.guide.primaryTitle : ""
                            size: 12
                            weight: Font.DemiBold
                            elide: Text.ElideNone
                            color: ZorvaColor.primaryButtonText
                        }
                        AppIcon {
                            objectName: "primaryIcon"
                            anchors.verticalCenter: parent.verticalCenter
                            systemName: root.guide ? root.guide.primaryIcon : ""
                            size: ZorvaMetrics.iconM
                            color: ZorvaColor.primaryButtonText
                        }
                    }
                }
            }
        }
    }
}
