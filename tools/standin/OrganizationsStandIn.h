#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

namespace zorva::standin {

class AuthService;
class StandInServer;
struct RecordedRequest;
struct Reply;

// The organization administration endpoints: "/organizations" and its member
// paths. Organizations live in the signed-in user's record (the accounts
// part's), so every change shows in the next GET "/user". Ids are read from
// the path as sent, segment by segment, so a test sees exactly what arrived.
class OrganizationsStandIn : public QObject {
  Q_OBJECT
 public:
  OrganizationsStandIn(StandInServer& server, AuthService& accounts);

  // The next administration request is answered with this status and a
  // {"message"} body instead of being carried out.
  void failNext(int status, const QString& message);
  // Deletions answer 204 with no body (the default) or 200 with {"success":true}.
  void setEmptyDeleteReplies(bool empty) { emptyDeleteReplies_ = empty; }
  // Replies are held back this long (busy states in the screens).
  void setDelayMs(int ms) { delayMs_ = ms; }

  // A membership record for `user` in a new organization with these members
  // (records of "id", "email", "role", "organizationId").
  static QJsonObject membership(const QString& orgId, const QString& name, const QString& role,
                                const QString& email, const QJsonArray& members);

 private:
  Reply handle(const RecordedRequest& request);
  Reply withDelay(Reply reply) const;

  StandInServer& server_;
  AuthService& accounts_;
  std::optional<std::pair<int, QString>> failure_;
  bool emptyDeleteReplies_ = true;
  int delayMs_ = 0;
  int issued_ = 0;
};

OrganizationsStandIn& installOrganizationsService(StandInServer& server, AuthService& accounts);

}  // namespace zorva::standin
