#pragma once

#include "api/NetworkMonitor.h"
#include "app/AppUpdater.h"
#include "app/AuthViewModel.h"
#include "app/ConsentGate.h"
#include "app/DeepLinkHandler.h"
#include "app/LoginFlow.h"
#include "app/RootRouter.h"
#include "app/ThemeManager.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace zorva {

class ActivationHandler;
class Clock;
class ReviewManager;
class UserDefaults;

// The application object: owns the session view model, the theme manager,
// the consent gate and the main window's router for the whole process, keeps
// the shared notification link, reachability monitor and updater alive, and
// holds what the windows and the menu do (new chat, settings, updates,
// activations, arguments forwarded by a second start).
class AppShell : public QObject {
  Q_OBJECT
  Q_PROPERTY(zorva::AuthViewModel* auth READ auth CONSTANT)
  Q_PROPERTY(zorva::ThemeManager* theme READ theme CONSTANT)
  Q_PROPERTY(zorva::ConsentGate* consent READ consent CONSTANT)
  Q_PROPERTY(zorva::RootRouter* router READ router CONSTANT)
  Q_PROPERTY(zorva::NetworkMonitor* network READ network CONSTANT)
  Q_PROPERTY(zorva::AppUpdater* updater READ updater CONSTANT)
  // The sign-in screen's legal pages on the service's address.
  Q_PROPERTY(QUrl termsURL READ termsURL CONSTANT)
  Q_PROPERTY(QUrl privacyURL READ privacyURL CONSTANT)
  Q_PROPERTY(QString version READ version CONSTANT)
 public:
  struct Dependencies {
    AuthViewModel::Dependencies auth;
    UserDefaults* defaults = nullptr;      // the standard store when null
    ReviewManager* reviews = nullptr;      // the shared manager when null
    Clock* clock = nullptr;            // the system clock when null
    AppUpdater* updater = nullptr;         // the shared updater when null
    NetworkMonitor* network = nullptr;     // the shared monitor when null
    DeepLinkHandler* deepLinks = nullptr;  // the shared link when null
    QString apiBaseURL;                    // the API client's when empty
    QString websiteURL;                    // the app-info "ZorvaWebsiteURL" when empty
    ThemeManager::Applier applyTheme;      // the shared appearance's override when empty
  };

  AppShell();
  explicit AppShell(Dependencies dependencies, QObject* parent = nullptr);
  ~AppShell() override;

  AuthViewModel* auth() const { return auth_.get(); }
  ThemeManager* theme() const { return theme_.get(); }
  ConsentGate* consent() const { return consent_.get(); }
  RootRouter* router() const { return router_.get(); }
  DeepLinkHandler* deepLinks() const { return deepLinks_; }
  NetworkMonitor* network() const { return network_; }
  AppUpdater* updater() const { return updater_; }
  ReviewManager* reviews() const { return &reviews_; }
  QUrl termsURL() const { return termsURL_; }
  QUrl privacyURL() const { return privacyURL_; }
  QString version() const;

  // "Новая беседа" (Ctrl+N): posts "newChat", nothing else.
  Q_INVOKABLE void newChat();
  // Opens or raises the one settings window.
  Q_INVOKABLE void openSettings();
  Q_INVOKABLE void checkForUpdates();
  // A fresh sign-in state machine for one showing of the sign-in screens,
  // destroyed with `owner`.
  Q_INVOKABLE zorva::LoginFlow* makeLoginFlow(QObject* owner);

  // The application's state as the platform reports it. Until the app is
  // active for the first time nothing counts (the window is still mapping);
  // from then on each return from being away is one activation.
  void applicationStateChanged(Qt::ApplicationState state);
  int activations() const;

  // What a second start forwarded. The main window comes to the front; links
  // are not acted on (the web sign-in receives its callbacks inside the app).
  void handleForwardedArguments(const QStringList& arguments);

  // The scheme, host and port of `baseURL` followed by `path`.
  static QUrl servicePageURL(const QString& baseURL, const QString& path);

 Q_SIGNALS:
  void settingsRequested();
  void raiseRequested();
  // After one activation's counter and review steps, before its user refresh.
  void activated();

 private:
  void onActivated();

  UserDefaults& defaults_;
  ReviewManager& reviews_;
  Clock& clock_;
  AppUpdater* updater_;
  NetworkMonitor* network_;
  DeepLinkHandler* deepLinks_;
  std::unique_ptr<AuthViewModel> auth_;
  std::unique_ptr<ThemeManager> theme_;
  std::unique_ptr<ConsentGate> consent_;
  std::unique_ptr<RootRouter> router_;
  std::unique_ptr<ActivationHandler> activation_;
  bool seenActive_ = false;
  QUrl termsURL_;
  QUrl privacyURL_;
};

}  // namespace zorva
