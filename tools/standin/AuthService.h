#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

namespace zorva::standin {

class StandInServer;

// The stand-in's accounts: the "/auth" endpoints, GET and DELETE "/user", the
// service's provider redirect pages, and pretend Google, VK, Yandex and Apple
// authorization pages under "/providers/..." that send the browser straight
// back to the callback.
class AuthService : public QObject {
  Q_OBJECT
 public:
  // The one-time code every e-mail sign-in accepts; printed on each request.
  static inline const QString demoCode = QStringLiteral("2468");
  static inline const QString providersPath = QStringLiteral("/providers");

  explicit AuthService(StandInServer& server);

  // A signed-in session for `user`; returns its bearer token.
  QString openSession(const QJsonObject& user = demoUser(QStringLiteral("demo@zorva.local")));
  // Replaces the user record served for a token.
  void setUser(const QString& token, const QJsonObject& user) { sessions_.insert(token, user); }
  bool hasSession(const QString& token) const { return sessions_.contains(token); }
  // The user record served for a token (empty when there is none).
  QJsonObject user(const QString& token) const { return sessions_.value(token); }
  // The session token a request carries, or an empty string.
  QString sessionTokenOf(const QByteArray& authorization) const { return sessionToken(authorization); }
  int sessionCount() const { return static_cast<int>(sessions_.size()); }
  // Where the pretend providers live: origin + "/providers".
  QString providersURL() const;

  static QJsonObject demoUser(const QString& email);
  // The reply of a completed sign-in for a new session token.
  static QJsonObject authenticationResponse(const QJsonObject& user, const QString& token);

 private:
  void install();
  QString sessionToken(const QByteArray& authorization) const;

  StandInServer& server_;
  QHash<QString, QJsonObject> sessions_;
  QHash<QString, QString> pendingCodes_;  // e-mail -> code
  int issued_ = 0;
};

// Registers the accounts part of the stand-in; the service is owned by `server`.
AuthService& installAuthService(StandInServer& server);

}  // namespace zorva::standin
