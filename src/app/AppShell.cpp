/*
 * Wires the application's long-lived objects together and passes platform events to them.
 * Construction builds the session first, since the router and each sign-in flow refer to it, and
 * fills missing dependencies from the shared instances. State changes go through the activation
 * handler, which calls back into onActivated() for the session count, the review request and a
 * deferred user refresh.
 */
#include "app/AppShell.h"

#include "api/APIClient.h"
#include "api/NetworkMonitor.h"
#include "app/ActivationHandler.h"
#include "app/AppUpdater.h"
#include "app/ConsentGate.h"
#include "app/DeepLinkHandler.h"
#include "app/ReviewManager.h"
#include "app/RootRouter.h"
#include "app/LoginFlow.h"
#include "platform/Clock.h"
#include "platform/AppInfo.h"
#include "platform/Appearance.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <QTimer>

namespace zorva {

namespace {

void applyToAppearance(AppTheme theme) {
  switch (theme) {
    case AppTheme::system: Appearance::shared().setForcedScheme(Appearance::Scheme::System); break;
    case AppTheme::light: Appearance::shared().setForcedScheme(Appearance::Scheme::Light); break;
    case AppTheme::dark: Appearance::shared().setForcedScheme(Appearance::Scheme::Dark); break;
  }
}

}  // namespace

// Keeps the scheme, host and port and replaces the rest: a base ending in ":8443/v1" with path
// "/privacy-policy" gives ":8443/privacy-policy". A base without a port yields -1, which QUrl
// takes as no port. A base without a host gives an empty URL.
QUrl AppShell::servicePageURL(const QString& baseURL, const QString& path) {
  const QUrl base(baseURL);
  if (!base.isValid() || base.host().isEmpty()) return {};
  QUrl page;
  page.setScheme(base.scheme());
  page.setHost(base.host());
  page.setPort(base.port());
  page.setPath(path);
  return page;
}

AppShell::AppShell() : AppShell(Dependencies{}) {}

// Each shared object is asked for only when its dependency is null, so passing one in leaves the
// process-wide instance untouched here.
AppShell::AppShell(Dependencies d, QObject* parent)
    : QObject(parent),
      defaults_(d.defaults ? *d.defaults : UserDefaults::standard()),
      reviews_(d.reviews ? *d.reviews : ReviewManager::shared()),
      clock_(d.clock ? *d.clock : Clock::system()),
      updater_(d.updater ? d.updater : &AppUpdater::shared()),
      network_(d.network ? d.network : &NetworkMonitor::shared()),
      deepLinks_(d.deepLinks ? d.deepLinks : &DeepLinkHandler::shared()) {
  // Order of the owned objects: the session (its first check starts now),
  // then the theme (applied at once), then what the window needs.
  auth_ = std::make_unique<AuthViewModel>(std::move(d.auth));
  theme_ = std::make_unique<ThemeManager>(defaults_, d.applyTheme ? d.applyTheme : ThemeManager::Applier(applyToAppearance));
  const QString website =
      d.websiteURL.isEmpty() ? AppInfo::main().text(QStringLiteral("ZorvaWebsiteURL")) : d.websiteURL;
  consent_ = std::make_unique<ConsentGate>(defaults_, website);
  // Borrows the session. auth_ is declared before router_, so it is destroyed after it.
  router_ = std::make_unique<RootRouter>(*auth_);
  activation_ = std::make_unique<ActivationHandler>(clock_, [this] { onActivated(); });
  const QString apiBase = d.apiBaseURL.isEmpty() ? APIClient::shared().baseURL() : d.apiBaseURL;
  termsURL_ = servicePageURL(apiBase, QStringLiteral("/payment-policy"));
  privacyURL_ = servicePageURL(apiBase, QStringLiteral("/privacy-policy"));
}

// Defined here because the header only forward-declares ActivationHandler, and unique_ptr needs
// the complete type to delete it.
AppShell::~AppShell() = default;

QString AppShell::version() const { return AppInfo::main().text(QStringLiteral("CFBundleShortVersionString")); }

void AppShell::newChat() { NotificationCenter::defaultCenter().post(notifications::newChat); }

void AppShell::openSettings() { Q_EMIT settingsRequested(); }

void AppShell::checkForUpdates() { updater_->checkForUpdates(); }

LoginFlow* AppShell::makeLoginFlow(QObject* owner) { return new LoginFlow(*auth_, owner); }

// States before the first active one are dropped, so the handler takes that active state as its
// starting point and does not count it. For example, inactive, active, inactive for one second,
// active gives one activation.
void AppShell::applicationStateChanged(Qt::ApplicationState state) {
  if (!seenActive_) {
    if (state != Qt::ApplicationActive) return;
    seenActive_ = true;
  }
  activation_->applicationStateChanged(state);
}

int AppShell::activations() const { return activation_->activations(); }

void AppShell::onActivated() {
  reviews_.recordSession();
  reviews_.requestReviewIfAppropriate();
  Q_EMIT activated();
  // The refresh goes out only after the counter and the review request.
  QPointer<AuthViewModel> auth(auth_.get());
  // A zero timer runs on a later pass of the event loop, after slots connected directly to
  // activated() have returned. With the session as context, the call is dropped if the session is
  // destroyed first.
  QTimer::singleShot(0, auth_.get(), [auth] {
    if (auth) auth->startRefreshUserData();
  });
}

void AppShell::handleForwardedArguments(const QStringList& arguments) {
  for (const QString& argument : arguments) {
    const QUrl url(argument);
    // One-letter schemes are passed over, since a drive path such as "C:/x" also parses as a URL
    // with a scheme. Only the scheme is logged, which keeps the rest of the link out of the log.
    if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1)
      logLine(u"[AppShell] Ignoring a link handed over by a second start, scheme=%1", url.scheme());
  }
  // Sent even when the argument list is empty: a plain second start still brings the window
  // forward.
  Q_EMIT raiseRequested();
}

}  // namespace zorva
