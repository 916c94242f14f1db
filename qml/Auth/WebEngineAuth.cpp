#include "WebEngineAuth.h"

#include "WebEngineSetup.h"

#include "platform/Log.h"

#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWebEngineProfile>
#include <QQuickWindow>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

namespace zorva {

namespace {

class WebEngineBackend;

// The sessions waiting for a callback, newest last.
QList<WebEngineBackend*>& openSessions() {
  static QList<WebEngineBackend*> list;
  return list;
}

class WebEngineBackend final : public WebAuthBackend {
 public:
  WebEngineBackend(QQmlEngine* engine, QQuickWebEngineProfile* profile) : engine_(engine), profile_(profile) {}
  ~WebEngineBackend() override {
    openSessions().removeAll(this);
    closeWindow();
  }

  bool start(const QUrl& url, const QString& callbackScheme, Completion done) override {
    if (!engine_ || !profile_ || !webengine::callbackSchemes().contains(callbackScheme)) return false;
    QQmlComponent component(engine_, QUrl(QStringLiteral("qrc:/Zorva/Auth/WebAuthDialog.qml")));
    QObject* object = component.createWithInitialProperties(
        {{QStringLiteral("signInProfile"), QVariant::fromValue<QObject*>(profile_.data())},
         {QStringLiteral("startUrl"), url}});
    auto* window = qobject_cast<QQuickWindow*>(object);
    if (!window) {
      delete object;
      logLine(u"❌ [WebAuth] Sign-in window could not be made: %1", component.errorString().simplified());
      return false;
    }
    window_ = window;
    scheme_ = callbackScheme;
    done_ = std::move(done);
    openSessions().append(this);
    // Closing the window by hand cancels the sign-in.
    QObject::connect(window, &QWindow::visibleChanged, window, [this](bool visible) {
      if (!visible) finish({Outcome::Kind::cancelled, {}, {}});
    });
    // Over the window the user is working in, like a sheet.
    if (QWindow* front = QGuiApplication::focusWindow(); front && front != window) window->setTransientParent(front);
    window->show();
    window->raise();
    window->requestActivate();
    return true;
  }

  void cancel() override { finish({Outcome::Kind::cancelled, {}, {}}); }

  const QString& scheme() const { return scheme_; }

  void finish(const Outcome& outcome) {
    if (!done_) return;
    openSessions().removeAll(this);
    Completion done = std::move(done_);
    done_ = nullptr;
    closeWindow();
    done(outcome);
  }

 private:
  void closeWindow() {
    if (!window_) return;
    QQuickWindow* window = window_;
    window_ = nullptr;
    QObject::disconnect(window, &QWindow::visibleChanged, nullptr, nullptr);
    window->hide();
    window->deleteLater();
  }

  QPointer<QQmlEngine> engine_;
  QPointer<QQuickWebEngineProfile> profile_;
  QPointer<QQuickWindow> window_;
  QString scheme_;
  Completion done_;
};

// Takes every request for a callback scheme: the newest open sign-in with
// that scheme gets the URL, and nothing is loaded.
class CallbackHandler final : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    const QUrl url = job->requestUrl();
    job->fail(QWebEngineUrlRequestJob::RequestAborted);
    for (qsizetype i = openSessions().size() - 1; i >= 0; --i) {
      WebEngineBackend* session = openSessions().at(i);
      if (session->scheme() != url.scheme()) continue;
      session->finish({WebAuthBackend::Outcome::Kind::completed, url, {}});
      return;
    }
    logLine(u"⚠️ [WebAuth] Callback with no sign-in waiting for it: %1", url.scheme());
  }
};

}  // namespace

namespace {

// One profile for every sign-in window, kept on disk so a provider's session
// survives like in a browser. Made when the first sign-in window opens: the
// profile starts the web engine's own processes, which most runs never need.
QQuickWebEngineProfile* signInProfile(QQmlEngine* engine) {
  static QPointer<QQuickWebEngineProfile> profile;
  if (profile || !engine) return profile;
  profile = new QQuickWebEngineProfile(engine);
  profile->setStorageName(QStringLiteral("signin"));
  auto* handler = new CallbackHandler(profile);
  for (const QString& scheme : webengine::callbackSchemes()) profile->installUrlSchemeHandler(scheme.toLatin1(), handler);
  return profile;
}

}  // namespace

void WebEngineAuth::install(QQmlEngine& engine) {
  QPointer<QQmlEngine> enginePtr(&engine);
  WebAuthSession::setDefaultBackendFactory(
      [enginePtr] { return std::make_unique<WebEngineBackend>(enginePtr, signInProfile(enginePtr)); });
}

}  // namespace zorva
