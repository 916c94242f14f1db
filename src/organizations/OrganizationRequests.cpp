/*
 * Builds the paths and JSON bodies of the organization calls and sends them through the APIClient
 * it is given. Calls on an existing organization first turn their ids into a path, and a refused
 * id ends them there. Create, rename and role changes decode a reply with an id, invitations
 * decode a batch reply, and deletions and resent invites go through sendIgnoringReply. Nothing is
 * kept between calls.
 */
#include "organizations/OrganizationRequests.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "json/Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

namespace zorva::orgrequests {

namespace {

// A reply that must carry the changed record's id.
struct IdReply {
  QString id;
  static IdReply fromJson(const json::Object& o) { return {o.required<QString>(QStringLiteral("id"))}; }
  QJsonObject toJson() const { return json::Writer().set(QStringLiteral("id"), id); }
};

// The flag is optional, unlike the id in IdReply, and inviteMembers does not read it.
struct BatchReply {
  std::optional<bool> data;
  static BatchReply fromJson(const json::Object& o) { return {o.optional<bool>(QStringLiteral("data"))}; }
  QJsonObject toJson() const { return json::Writer().set(QStringLiteral("data"), data); }
};

std::optional<QString> segment(const QString& id) {
  // "." and ".." would be read as path steps by the server, and an empty id
  // names the collection itself.
  if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..")) return std::nullopt;
  // Encoding keeps an id to one path step: "a/b" becomes "a%2Fb". Dots are left as they are by
  // percent-encoding, which is why the dot segments need the test above.
  return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// Inside a coroutine the exception is kept in the task and reaches the caller when the task is
// awaited.
QString requirePath(const std::optional<QString>& path) {
  if (!path) throw APIError::invalidURL();
  return *path;
}

// Calls whose reply says nothing: any JSON, or nothing at all, is a success;
// a page of markup is the service's challenge, not its answer.
QCoro::Task<void> sendIgnoringReply(APIClient& api, QString path, QString method) {
  const QByteArray body = co_await api.requestData(path, method);
  // Trimming makes a reply of whitespace alone count as empty.
  const QByteArray trimmed = body.trimmed();
  if (trimmed.isEmpty()) co_return;
  if (trimmed.startsWith('<')) throw APIError::serviceUnavailable();
  try {
    (void)json::parse(trimmed);
  } catch (const json::DecodeError& e) {
    // Turned into an APIError so that errorDescription can recognise it and show its message.
    throw APIError::decoding(e.message());
  }
}

}  // namespace

// Unicode files the tab under control characters, so the category test alone would miss it; a
// no-break space does pass that test.
bool isBlank(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

// QString::trimmed would strip line breaks too. The second loop stops at begin, so text made only
// of blanks gives an empty string.
QString trimBlanks(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isBlank(text.at(begin))) ++begin;
  while (end > begin && isBlank(text.at(end - 1))) --end;
  return text.mid(begin, end - begin);
}

QStringList parseEmails(const QString& text) {
  QString separated = text;
  separated.replace(QLatin1Char('\n'), QLatin1Char(','));
  separated.replace(QLatin1Char(' '), QLatin1Char(','));
  QStringList emails;
  for (const QString& piece : separated.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    // Tabs and no-break spaces are not separators, so they can still surround a piece here.
    const QString trimmed = trimBlanks(piece);
    if (trimmed.contains(QLatin1Char('@')) && trimmed.contains(QLatin1Char('.'))) emails << trimmed;
  }
  return emails;
}

std::optional<QString> organizationPath(const QString& orgId) {
  const auto id = segment(orgId);
  if (!id) return std::nullopt;
  return QStringLiteral("/organizations/") + *id;
}

std::optional<QString> memberPath(const QString& orgId, const QString& memberId) {
  const auto organization = organizationPath(orgId);
  const auto member = segment(memberId);
  if (!organization || !member) return std::nullopt;
  return *organization + QStringLiteral("/members/") + *member;
}

// The casts go by the error's dynamic type, so catch by reference before passing it on; a copy
// sliced to std::exception would get the unknown error's text.
QString errorDescription(const std::exception& error) {
  if (const auto* api = dynamic_cast<const APIError*>(&error)) return api->message();
  if (const auto* transport = dynamic_cast<const TransportError*>(&error)) return transport->description();
  return APIError::unknown().message();
}

// Strings are taken by value so that they live in the coroutine's frame across suspension; api is
// only referenced and must outlive the task.
QCoro::Task<QString> createOrganization(APIClient& api, QString name, std::optional<QString> description) {
  const QJsonObject body = json::Writer().set(QStringLiteral("name"), name).set(QStringLiteral("description"), description);
  const IdReply reply = co_await api.request<IdReply>(QStringLiteral("/organizations"), QStringLiteral("POST"), body);
  co_return reply.id;
}

QCoro::Task<void> renameOrganization(APIClient& api, QString orgId, QString name) {
  const QString path = requirePath(organizationPath(orgId));
  const QJsonObject body{{QStringLiteral("name"), name}};
  // The decoded id is dropped; asking for IdReply is what makes a reply without one fail.
  co_await api.request<IdReply>(path, QStringLiteral("PATCH"), body);
}

QCoro::Task<void> deleteOrganization(APIClient& api, QString orgId) {
  const QString path = requirePath(organizationPath(orgId));
  co_await sendIgnoringReply(api, path, QStringLiteral("DELETE"));
}

QCoro::Task<void> inviteMembers(APIClient& api, QString orgId, QStringList emails) {
  const QString path = requirePath(organizationPath(orgId)) + QStringLiteral("/members/batch");
  // An empty list is not stopped here: the request goes out with an empty array.
  QJsonArray members;
  for (const QString& email : emails) members.append(QJsonObject{{QStringLiteral("email"), email}});
  const QJsonObject body{{QStringLiteral("members"), members}};
  co_await api.request<BatchReply>(path, QStringLiteral("POST"), body);
}

QCoro::Task<void> resendInvite(APIClient& api, QString orgId, QString memberId) {
  const QString path = requirePath(memberPath(orgId, memberId)) + QStringLiteral("/resend-invite");
  co_await sendIgnoringReply(api, path, QStringLiteral("POST"));
}

QCoro::Task<void> changeMemberRole(APIClient& api, QString orgId, QString memberId, OrganizationMemberRole role) {
  const QString path = requirePath(memberPath(orgId, memberId));
  const QJsonObject body{{QStringLiteral("role"), toJsonText(role)}};
  co_await api.request<IdReply>(path, QStringLiteral("PATCH"), body);
}

QCoro::Task<void> removeMember(APIClient& api, QString orgId, QString memberId) {
  const QString path = requirePath(memberPath(orgId, memberId));
  co_await sendIgnoringReply(api, path, QStringLiteral("DELETE"));
}

}  // namespace zorva::orgrequests
