/*
 * Serves the organization endpoints by editing the signed-in user's record in the accounts
 * service. A request passes through one handler that answers a planted failure first, then
 * resolves the session token, splits the path into segments and picks the action from their number
 * and the method. The record is handled as a copy, so a change takes effect when it is handed back
 * with setUser. The configured delay is laid over whatever reply comes out, failures included.
 */
#include "OrganizationsStandIn.h"

#include "AuthService.h"
#include "StandInServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace zorva::standin {

namespace {

QByteArray toJson(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

Reply message(const QString& text, int status) {
  return Reply::json(toJson(QJsonObject{{QStringLiteral("message"), text}}), status);
}

const QString kId = QStringLiteral("id");
const QString kOrganization = QStringLiteral("organization");
const QString kOrganizationId = QStringLiteral("organizationId");
// "organizationMembers" is the user's list of memberships, while "members" is the list of people
// inside one organization. The two are nested: user, memberships, organization, members.
const QString kMemberships = QStringLiteral("organizationMembers");
const QString kMembers = QStringLiteral("members");

}  // namespace

// The service is a QObject child of the server, so the server deletes it and callers must not
// delete the returned reference.
OrganizationsStandIn& installOrganizationsService(StandInServer& server, AuthService& accounts) {
  return *new OrganizationsStandIn(server, accounts);
}

OrganizationsStandIn::OrganizationsStandIn(StandInServer& server, AuthService& accounts)
    : QObject(&server), server_(server), accounts_(accounts) {
  // GET is not routed here; the three changing methods share one handler that sorts them out
  // itself.
  for (const QByteArray& method : {QByteArrayLiteral("POST"), QByteArrayLiteral("PATCH"), QByteArrayLiteral("DELETE")})
    server_.routePattern(method, QStringLiteral("/organizations(?:/.*)?"),
                         [this](const RecordedRequest& request) { return withDelay(handle(request)); });
}

// Holds one failure at a time: a second call before the next request replaces the first.
void OrganizationsStandIn::failNext(int status, const QString& text) { failure_ = std::make_pair(status, text); }

Reply OrganizationsStandIn::withDelay(Reply reply) const {
  reply.delayMs = delayMs_;
  return reply;
}

// The membership id is derived from the organization id, so "org-1" gives "membership-org-1". The
// role and email are the user's own; they are not checked against the members list, so the caller
// keeps the two consistent.
QJsonObject OrganizationsStandIn::membership(const QString& orgId, const QString& name, const QString& role,
                                             const QString& email, const QJsonArray& members) {
  const QJsonObject organization{{kId, orgId}, {QStringLiteral("name"), name}, {kMembers, members}};
  return QJsonObject{{kId, QStringLiteral("membership-") + orgId},
                     {QStringLiteral("email"), email},
                     {QStringLiteral("role"), role},
                     {kOrganizationId, orgId},
                     {kOrganization, organization}};
}

// Checks run from the outside in: planted failure, session, organization, then member. Each stage
// answers with its own error before anything has been changed.
Reply OrganizationsStandIn::handle(const RecordedRequest& request) {
  if (failure_) {
    // The pair is copied out before the reset, so the text is still valid when the reply is built.
    // Since this comes before the session check, even a request without a token uses up the
    // failure.
    const auto [status, text] = *failure_;
    failure_.reset();
    return message(text, status);
  }
  const QString token = accounts_.sessionTokenOf(request.header("Authorization"));
  if (token.isEmpty()) return message(QStringLiteral("Unauthorized"), 401);
  QJsonObject user = accounts_.user(token);

  // The path as sent, below "/api/v1/organizations", one decoded segment each.
  const QString below = request.rawPath.mid(StandInServer::apiPrefix.size() + QStringLiteral("/organizations").size());
  // Splitting before decoding keeps an encoded slash inside its segment: "/org-1/members/m%2F1"
  // becomes "org-1", "members", "m/1". Decoding first would give four segments and miss the
  // member.
  QStringList segments = below.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (QString& s : segments) s = QUrl::fromPercentEncoding(s.toLatin1());
  const QJsonObject body = QJsonDocument::fromJson(request.body).object();
  QJsonArray memberships = user.value(kMemberships).toArray();

  if (segments.isEmpty()) {
    if (request.method != "POST") return message(QStringLiteral("Not Found"), 404);
    const QString name = body.value(QStringLiteral("name")).toString();
    if (name.trimmed().isEmpty()) return message(QStringLiteral("Название обязательно"), 400);
    // One counter numbers both organizations and invitations, so creating an organization and then
    // inviting somebody gives "org-new-1" and "invited-2".
    const QString orgId = QStringLiteral("org-new-%1").arg(++issued_);
    const QString email = user.value(QStringLiteral("email")).toString();
    // The creator is entered twice, as the owner in the member list and as the holder of the
    // membership, because both are read from the user's record.
    const QJsonArray members{QJsonObject{{kId, QStringLiteral("owner-") + orgId},
                                         {QStringLiteral("email"), email},
                                         {QStringLiteral("role"), QStringLiteral("OWNER")},
                                         {kOrganizationId, orgId}}};
    memberships.append(membership(orgId, name, QStringLiteral("OWNER"), email, members));
    user.insert(kMemberships, memberships);
    accounts_.setUser(token, user);
    return Reply::json(toJson(QJsonObject{{kId, orgId}, {QStringLiteral("name"), name}}), 201);
  }

  const QString orgId = segments.at(0);
  // The loop does not stop at a match, so with duplicate ids the last membership is the one used.
  qsizetype index = -1;
  for (qsizetype i = 0; i < memberships.size(); ++i)
    if (memberships.at(i).toObject().value(kOrganizationId).toString() == orgId) index = i;
  if (index < 0) return message(QStringLiteral("Организация не найдена"), 404);
  QJsonObject entry = memberships.at(index).toObject();
  QJsonObject organization = entry.value(kOrganization).toObject();
  QJsonArray members = organization.value(kMembers).toArray();
  // Qt's JSON values are copies, so a change has to be put back level by level from the inside:
  // members, organization, membership, user, account. Leaving out or swapping a step would store
  // an older copy.
  const auto store = [&] {
    organization.insert(kMembers, members);
    entry.insert(kOrganization, organization);
    memberships.replace(index, entry);
    user.insert(kMemberships, memberships);
    accounts_.setUser(token, user);
  };
  const auto deleted = [this] {
    return emptyDeleteReplies_ ? Reply::empty(204) : Reply::json(R"({"success":true})");
  };

  if (segments.size() == 1) {
    if (request.method == "PATCH") {
      organization.insert(QStringLiteral("name"), body.value(QStringLiteral("name")).toString());
      store();
      return Reply::json(toJson(QJsonObject{{kId, orgId}, {QStringLiteral("name"), organization.value(QStringLiteral("name"))}}));
    }
    if (request.method == "DELETE") {
      // Deleting an organization means dropping the membership from this user's record; there is
      // no separate list of organizations here.
      memberships.removeAt(index);
      user.insert(kMemberships, memberships);
      accounts_.setUser(token, user);
      return deleted();
    }
    return message(QStringLiteral("Not Found"), 404);
  }
  if (segments.at(1) != QLatin1String("members") || segments.size() < 3) return message(QStringLiteral("Not Found"), 404);

  // This is tested before the member lookup, otherwise "batch" would be taken for a member id and
  // answered with 404. Just the email is taken from each invitation; the role is set to INVITED.
  if (segments.size() == 3 && segments.at(2) == QLatin1String("batch") && request.method == "POST") {
    for (const QJsonValue& invited : body.value(kMembers).toArray()) {
      members.append(QJsonObject{{kId, QStringLiteral("invited-%1").arg(++issued_)},
                                 {QStringLiteral("email"), invited.toObject().value(QStringLiteral("email"))},
                                 {QStringLiteral("role"), QStringLiteral("INVITED")},
                                 {kOrganizationId, orgId}});
    }
    store();
    return Reply::json(R"({"data":true})", 201);
  }

  const QString memberId = segments.at(2);
  qsizetype member = -1;
  for (qsizetype i = 0; i < members.size(); ++i)
    if (members.at(i).toObject().value(kId).toString() == memberId) member = i;
  if (member < 0) return message(QStringLiteral("Участник не найден"), 404);

  // The invited member must exist, but nothing in the record changes.
  if (segments.size() == 4 && segments.at(3) == QLatin1String("resend-invite") && request.method == "POST")
    return Reply::json(R"({"success":true})", 201);
  if (segments.size() != 3) return message(QStringLiteral("Not Found"), 404);
  if (request.method == "PATCH") {
    QJsonObject record = members.at(member).toObject();
    record.insert(QStringLiteral("role"), body.value(QStringLiteral("role")).toString());
    // The record is a copy as well, so it goes back into the list before store() writes the list
    // out.
    members.replace(member, record);
    store();
    return Reply::json(toJson(record));
  }
  if (request.method == "DELETE") {
    members.removeAt(member);
    store();
    return deleted();
  }
  return message(QStringLiteral("Not Found"), 404);
}

}  // namespace zorva::standin
