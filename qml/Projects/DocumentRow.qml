import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// One document on the project page: its symbol, its name (a click opens it),
// its size and token count, and a cross that removes it at once.
RowLayout {
    id: row
    property string name
    property string systemName: "doc.text"
    property string sizeText
    property var tokens: 0
    signal openRequested()
    signal deleteRequested()

    spacing: ZorvaMetrics.spacingML
    Item {
        implicitWidth: 20
        implicitHeight: 20
        SymbolIcon {
            anchors.centerIn: parent
            systemName: row.systemName
            pixelSize: 13
            color: ZorvaColor.textTertiary
        }
    }
    PlainButton {
        id: nameButton
        objectName: "documentName"
        Layout.fillWidth: true
        focusPolicy: Qt.StrongFocus
        contentItem: ZorvaText {
            text: row.name
            elide: Text.ElideMiddle
            maximumLineCount: 1
            style: ZorvaFont.caption1
            underline: nameButton.hovered
            color: nameButton.hovered ? ZorvaColor.accentAdaptive : ZorvaColor.textPrimary
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        FocusRing { cornerRadius: ZorvaMetrics.radiusXS }
        onClicked: row.openRequested()
    }
    ZorvaText {
        visible: row.sizeText.length > 0
        text: row.sizeText
        style: ZorvaFont.caption2
        color: ZorvaColor.textTertiary
    }
    ZorvaText {
        text: row.tokens + " ток."
        style: ZorvaFont.caption2
        color: ZorvaColor.textTertiary
    }
    PlainButton {
        id: removeButton
        objectName: "documentRemoveButton"
        implicitWidth: 20
        implicitHeight: 20
        focusPolicy: Qt.StrongFocus
        Accessible.name: "Удалить файл"
        contentItem: Item {
            SymbolIcon {
                anchors.centerIn: parent
                systemName: "xmark"
                pixelSize: ZorvaMetrics.iconXXS
                color: removeButton.hovered ? ZorvaColor.textPrimary : ZorvaColor.textTertiary
            }
        }
        background: Rectangle {
            radius: ZorvaMetrics.radiusXS
            color: removeButton.hovered ? ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.15) : "transparent"
        }
        FocusRing { cornerRadius: ZorvaMetrics.radiusXS }
        onClicked: row.deleteRequested()
    }
}
