#pragma once

#include "auth/AppleNonce.h"
#include "platform/WebAuthSession.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <exception>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

namespace zorva {

class AppInfo;

// How the client identifies itself to the identity providers, and where their
// pages are. All of it is configuration: the app-info keys "GoogleClientID",
// "VKAppID", "YandexClientID", "AppleServicesID" and the "...AuthorizationURL"
// keys; ZORVA_AUTH_PROVIDER_URL points all four providers at one local
// stand-in (demo mode).
struct SocialAuthConfig {
  static inline const QString defaultGoogleClientId =
      QStringLiteral("5720463196302-xw2mz7nr5ph0tq3cv6yb1sd8fg4kaeul.apps.googleusercontent.com");
  static inline const QString defaultYandexClientId = QStringLiteral("f07a9d2c5b8e4f61a3c7d09e2b5f8a46");
  static inline const QString defaultAppleServicesId = QStringLiteral("com.zorvanet.app.signin");

  QString googleClientId = defaultGoogleClientId;
  QString vkAppId;
  QString yandexClientId = defaultYandexClientId;
  QString appleServicesId = defaultAppleServicesId;
  QString serviceBaseURL;  // the API client's base URL, ending in "/api/v1"
  QString callbackScheme = QStringLiteral("zorvaapp");
  QUrl googleAuthorizationEndpoint{QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")};
  QUrl vkAuthorizationEndpoint{QStringLiteral("https://id.vk.com/auth")};
  QUrl yandexAuthorizationEndpoint{QStringLiteral("https://oauth.yandex.ru/authorize")};
  QUrl appleAuthorizationEndpoint{QStringLiteral("https://appleid.apple.com/auth/authorize")};

  // The client id split at ".", reversed and joined again.
  QString googleRedirectScheme() const;
  QString googleRedirectURI() const;  // scheme + ":/oauth2callback"
  QString vkRedirectURI() const;      // base URL + "/auth/vk/mobile-callback"
  QString yandexRedirectURI() const;  // base URL + "/auth/yandex/mobile-callback"
  QString appleRedirectURI() const;   // base URL + "/auth/apple/mobile-callback"

  static SocialAuthConfig fromAppInfo(const AppInfo& info, const QString& serviceBaseURL);
  // The configuration of this process: app info, API client base URL, environment.
  static SocialAuthConfig standard();
};

class SocialAuthError : public std::exception {
 public:
  enum class Kind {
    noToken,             // no callback, or the callback lacked the credential
    sessionStartFailed,  // the sign-in window could not be opened
    cancelled,           // the user closed the sign-in window
    invalidURL,          // the VK, Yandex or Apple authorization URL cannot be formed
    notConfigured,       // the Google authorization URL cannot be formed
    stateMismatch,       // the callback did not come from the attempt we started
  };
  explicit SocialAuthError(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }
  const char* what() const noexcept override;

 private:
  Kind kind_;
  mutable std::string what_;
};

// Runs the providers' web sign-in pages in a web-authentication session and
// reads the credential from the callback. It never talks to the service.
class SocialAuthService : public QObject {
  Q_OBJECT
 public:
  struct VKAuthResult {
    QString silentToken;
    QString uuid;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
  };
  // What Apple's web authorization handed back; `user` is the Apple user id.
  struct AppleAuthorization {
    std::optional<QString> identityToken;
    QString user;
  };

  static SocialAuthService& shared();
  explicit SocialAuthService(SocialAuthConfig config, WebAuthBackendFactory backend = {},
                             RandomByteSource random = systemRandomBytes(), QObject* parent = nullptr);

  const SocialAuthConfig& config() const { return config_; }

  QCoro::Task<QString> signInWithGoogle();
  QCoro::Task<VKAuthResult> signInWithVK();
  QCoro::Task<QString> signInWithYandex();
  // `hashedNonce` goes into Apple's request unchanged.
  QCoro::Task<AppleAuthorization> signInWithApple(QString hashedNonce);
  // Closes an open sign-in window (it then ends as cancelled).
  void cancel();

  // The authorization URLs, exactly as opened.
  std::optional<QUrl> googleAuthorizationURL(const QString& state) const;
  std::optional<QUrl> vkAuthorizationURL(const QString& uuid, const QString& state) const;
  std::optional<QUrl> yandexAuthorizationURL(const QString& state) const;
  std::optional<QUrl> appleAuthorizationURL(const QString& state, const QString& hashedNonce) const;

  // Reading a callback: the same rules as the sign-in methods, without the window.
  static QString readGoogleCallback(const QUrl& callback, const QString& expectedState);
  static VKAuthResult readVKCallback(const QUrl& callback, const QString& expectedUuid, const QString& expectedState);
  static QString readYandexCallback(const QUrl& callback, const QString& expectedState);
  static AppleAuthorization readAppleCallback(const QUrl& callback, const QString& expectedState);

  // "a=1&b=2": split at "&", then at "="; pieces that do not split into exactly
  // two parts are skipped; names as written, values percent-decoded; the
  // last of a repeated name wins.
  static QMap<QString, QString> parseURLFragment(const QString& text);
  // For the log: the URL without its query and fragment.
  static QString withoutQueryAndFragment(const QUrl& url);

  QString newState() const;

 private:
  QCoro::Task<QUrl> runSession(QUrl url, QString scheme);
  // Callers pass named locals: they must outlive the session.
  QCoro::Task<QUrl> openProviderSession(const QUrl& url, const QString& provider);

  SocialAuthConfig config_;
  WebAuthBackendFactory backend_;
  RandomByteSource random_;
  QPointer<WebAuthSession> current_;
};

}  // namespace zorva
