import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// The frame of one tool call, in a reply or in the tasks list: the line that
// opens a finished call's output (what it shows goes in as children), and
// the output under it (`below`). `call`: a row of the reply's body or of the
// tasks list.
Rectangle {
    id: root
    property var call: ({})
    property bool open: false
    readonly property bool canOpen: call.isComplete === true && call.hasOutput === true
    property string headerName
    property string accessibleName
    property real headerPadding: 10
    property real headerTopMargin: 0
    property alias headerSpacing: headerRow.spacing
    default property alias headerItems: headerRow.data
    property alias below: column.data

    implicitHeight: column.implicitHeight
    radius: ZorvaMetrics.radiusM

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        PlainButton {
            objectName: root.headerName
            Layout.fillWidth: true
            Layout.topMargin: root.headerTopMargin
            Accessible.name: root.accessibleName
            leftPadding: root.headerPadding
            rightPadding: root.headerPadding
            topPadding: ZorvaMetrics.spacingS
            bottomPadding: ZorvaMetrics.spacingS
            onClicked: if (root.canOpen) root.open = !root.open
            contentItem: RowLayout { id: headerRow }
            FocusRing { cornerRadius: root.radius }
        }
    }
}
