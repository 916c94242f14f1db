import QtQuick
import QtWebEngine
import Zorva.Ui
import Zorva.WebContent

// One Mermaid diagram drawn in a small web page on a rounded grey box. It
// starts 1 high and only grows with the heights the page reports; a source
// Mermaid rejects shows as monospaced text. The appearance reloads the page.
Item {
    id: root
    property string code
    readonly property real reportedHeight: pageState.height

    implicitHeight: Math.max(pageState.height, 1)

    MermaidPageState {
        id: pageState
        code: root.code
        dark: ZorvaColor.dark
    }

    Rectangle {
        id: box
        anchors.fill: parent
        radius: 12
        color: ZorvaColor.dark ? Qt.rgba(30 / 255, 30 / 255, 30 / 255, 1) : Qt.rgba(242 / 255, 242 / 255, 242 / 255, 1)
        clip: true
    }

    // Made outside this item's context (see LaTeXView).
    property Item page: null
    Component.onCompleted: {
        page = WebContent.createPage(box, pageState)
        if (page) page.loaded.connect(scrollCheck.restart)
    }

    // A second after the page loaded its body's height is checked once more,
    // for diagrams whose size settles after the first report.
    Timer {
        id: scrollCheck
        interval: 1000
        onTriggered: if (root.page) root.page.runJavaScript("document.body.scrollHeight", function (result) {
            pageState.scrollHeightResult(result)
        })
    }
}
