#include "app/RootRouter.h"

#include "app/AuthViewModel.h"
#include "platform/NotificationCenter.h"

#include <QTimer>

namespace zorva {

RootRouter::Screen RootRouter::route(bool hasNetworkError, bool isAuthenticated) {
  if (hasNetworkError && !isAuthenticated) return Screen::Offline;
  if (isAuthenticated) return Screen::Main;
  return Screen::SignIn;
}

RootRouter::RootRouter(AuthViewModel& auth, QObject* parent) : QObject(parent), auth_(auth) {
  connect(&auth_, &AuthViewModel::hasNetworkErrorChanged, this, &RootRouter::updateScreen);
  connect(&auth_, &AuthViewModel::isAuthenticatedChanged, this, &RootRouter::updateScreen);
  connect(&auth_, &AuthViewModel::isInitialCheckCompleteChanged, this, [this] {
    if (auth_.isInitialCheckComplete()) hideSplashIfReady(true);
  });
  updateScreen();
  // On appear, and once more after the current update, without animation:
  // a check that ended before anyone watched its change still hides the splash.
  hideSplashIfReady(false);
  QTimer::singleShot(0, this, [this] { hideSplashIfReady(false); });
}

void RootRouter::hideSplashIfReady(bool animated) {
  if (!showSplash_ || !auth_.isInitialCheckComplete()) return;
  if (splashFades_ != animated) {
    splashFades_ = animated;
    Q_EMIT splashFadesChanged();
  }
  showSplash_ = false;
  Q_EMIT showSplashChanged();
  Q_EMIT splashHidden(animated);
}

void RootRouter::retry() { auth_.startRetryConnection(); }

void RootRouter::updateScreen() {
  const Screen next = route(auth_.hasNetworkError(), auth_.isAuthenticated());
  if (next != screen_) {
    screen_ = next;
    Q_EMIT screenChanged();
  }
  // The offline screen listens for the network only while it is the routed screen.
  const bool offline = screen_ == Screen::Offline;
  if (offline && !networkObservation_) {
    networkObservation_ = NotificationCenter::defaultCenter().observe(
        notifications::networkDidBecomeAvailable, this, [this](const Notification&) { retry(); });
  } else if (!offline && networkObservation_) {
    disconnect(networkObservation_);
    networkObservation_ = {};
  }
}

}  // namespace zorva
