import QtQuick
import QtWebEngine
import Zorva.WebContent

// The web view under a formula or a diagram: the shared bundle-only profile,
// a transparent background, the page's height reports passed to its state,
// and no navigation away from the generated page. Made by
// WebContent.createPage over the item it fills.
WebEngineView {
    id: view
    objectName: "webContentPage"
    anchors.fill: parent
    required property QtObject pageState
    signal loaded()

    profile: WebContent.profile
    backgroundColor: "transparent"
    activeFocusOnPress: false
    settings.javascriptEnabled: true
    settings.localContentCanAccessRemoteUrls: false
    settings.localContentCanAccessFileUrls: false
    settings.showScrollBars: false
    settings.focusOnNavigationEnabled: false
    settings.javascriptCanOpenWindows: false

    onJavaScriptConsoleMessage: function (level, message, lineNumber, sourceID) {
        pageState.consoleMessage(message)
    }
    onNavigationRequested: function (request) {
        if (!WebContent.allowsNavigation(request.url, pageState.baseUrl))
            request.action = WebEngineNavigationRequest.IgnoreRequest
    }
    onLoadingChanged: function (info) {
        if (info.status === WebEngineView.LoadSucceededStatus)
            view.loaded()
    }
    Component.onCompleted: loadHtml(pageState.html, pageState.baseUrl)

    Connections {
        target: view.pageState
        function onHtmlChanged() { view.loadHtml(view.pageState.html, view.pageState.baseUrl) }
    }
}
