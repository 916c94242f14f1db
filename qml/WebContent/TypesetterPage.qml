import QtQuick
import QtWebEngine
import Zorva.WebContent

// The one page a window's formulas and diagrams are typeset on. It lies past
// the window's left edge, where nobody sees it: the window shows pictures
// taken of it. The shared bundle-only profile, a transparent background, and
// no navigation away from the generated page.
WebEngineView {
    id: view
    objectName: "typesetterPage"
    required property Typesetter typesetter

    x: -width - 64
    y: 0
    enabled: false
    Accessible.ignored: true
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
        view.typesetter.consoleMessage(message)
    }
    onNavigationRequested: function (request) {
        if (!WebContent.allowsNavigation(request.url, view.typesetter.baseUrl))
            request.action = WebEngineNavigationRequest.IgnoreRequest
    }
    onLoadingChanged: function (info) {
        if (info.status === WebEngineView.LoadSucceededStatus)
            view.typesetter.pageLoaded(true)
        else if (info.status === WebEngineView.LoadFailedStatus)
            view.typesetter.pageLoaded(false)
    }
    onRenderProcessTerminated: view.typesetter.pageLost()
    Component.onCompleted: loadHtml(view.typesetter.pageHtml, view.typesetter.baseUrl)
}
