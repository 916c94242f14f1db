#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>

namespace zorva {

class AuthViewModel;

// What the main window shows: the splash until the first session check has
// ended, then the offline screen, the main window or the sign-in screens as
// the session's flags say. While the offline screen is up, the return of the
// network starts a new session check by itself.
class RootRouter : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool showSplash READ showSplash NOTIFY showSplashChanged)
  Q_PROPERTY(Screen screen READ screen NOTIFY screenChanged)
  // Whether the splash leaves with the 0.3 s fade; set before showSplash turns false.
  Q_PROPERTY(bool splashFades READ splashFades NOTIFY splashFadesChanged)
 public:
  enum class Screen { SignIn, Offline, Main };
  Q_ENUM(Screen)

  // The routed screen for the session's flags (under the splash too).
  static Screen route(bool hasNetworkError, bool isAuthenticated);

  // A router made after the first check has ended shows no splash at all.
  explicit RootRouter(AuthViewModel& auth, QObject* parent = nullptr);

  bool showSplash() const { return showSplash_; }
  bool splashFades() const { return splashFades_; }
  Screen screen() const { return screen_; }

  // "Повторить" on the offline screen; also what the network's return does.
  Q_INVOKABLE void retry();

 Q_SIGNALS:
  void showSplashChanged();
  void splashFadesChanged();
  // `animated`: the first check ended while the splash was shown (fade out).
  void splashHidden(bool animated);
  void screenChanged();

 private:
  void hideSplashIfReady(bool animated);
  void updateScreen();

  AuthViewModel& auth_;
  bool showSplash_ = true;
  bool splashFades_ = false;
  Screen screen_ = Screen::SignIn;
  QMetaObject::Connection networkObservation_;
};

}  // namespace zorva
