import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.SignIn

// The frame of the e-mail and code screens: the back button at the top left,
// then the screen's column (24 from the sides) in the upper part of the free
// height: one flexible space above it, two below, 32 between them all. When
// the window is shorter than that, the page scrolls.
Flickable {
    id: root
    required property SignInPalette colors
    default property alias content: column.data
    signal back()

    contentWidth: width
    contentHeight: Math.max(height, page.implicitHeight)
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    ColumnLayout {
        id: page
        width: root.width
        height: root.contentHeight
        spacing: ZorvaMetrics.spacingPage

        BackButton {
            objectName: "backButton"
            Layout.leftMargin: ZorvaMetrics.spacingXXL
            Layout.topMargin: ZorvaMetrics.spacingXL
            colors: root.colors
            onClicked: root.back()
        }
        Item { Layout.fillHeight: true }
        ColumnLayout {
            id: column
            Layout.fillWidth: true
            Layout.leftMargin: ZorvaMetrics.spacingSection
            Layout.rightMargin: ZorvaMetrics.spacingSection
            spacing: ZorvaMetrics.spacingSection
        }
        Item { Layout.fillHeight: true }
        Item { Layout.fillHeight: true }
    }
}
