#pragma once

#include "organizations/OrganizationRecords.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class APIClient;

// The calls that change organizations on the service, and the rules the
// settings' forms share with them. Ids go into paths percent-encoded, and an
// id that is empty or a dot segment is refused before anything is sent: a
// crafted member id must never turn a removal into a request on another path.
namespace orgrequests {

// Blanks as the forms count them: the Unicode space separators and the tab;
// line breaks are not blanks.
bool isBlank(QChar c);
QString trimBlanks(const QString& text);

// The addresses in a typed list: separated by line feeds, spaces and commas;
// each piece trimmed of blanks, kept when it holds "@" and ".", in order,
// duplicates and letter case kept.
QStringList parseEmails(const QString& text);

// "/organizations/<id>" and "/organizations/<id>/members/<memberId>", ids
// encoded; none when an id may not stand in a path.
std::optional<QString> organizationPath(const QString& orgId);
std::optional<QString> memberPath(const QString& orgId, const QString& memberId);

// The error's text for the user: the API client's Russian text, or the
// transport's own description.
QString errorDescription(const std::exception& error);

// Each throws the API client's errors unchanged; a refused id throws the
// invalid-address error without sending anything.
// POST "/organizations"; the new organization's id. The description is left
// out when there is none.
QCoro::Task<QString> createOrganization(APIClient& api, QString name, std::optional<QString> description);
// PATCH "/organizations/<id>" {"name"}.
QCoro::Task<void> renameOrganization(APIClient& api, QString orgId, QString name);
// DELETE "/organizations/<id>"; an empty 2xx reply is a success.
QCoro::Task<void> deleteOrganization(APIClient& api, QString orgId);
// POST "/organizations/<id>/members/batch" {"members":[{"email"}…]}.
QCoro::Task<void> inviteMembers(APIClient& api, QString orgId, QStringList emails);
// POST "…/members/<memberId>/resend-invite"; an empty 2xx reply is a success.
QCoro::Task<void> resendInvite(APIClient& api, QString orgId, QString memberId);
// PATCH "…/members/<memberId>" {"role"}.
QCoro::Task<void> changeMemberRole(APIClient& api, QString orgId, QString memberId, OrganizationMemberRole role);
// DELETE "…/members/<memberId>"; an empty 2xx reply is a success.
QCoro::Task<void> removeMember(APIClient& api, QString orgId, QString memberId);

}  // namespace orgrequests
}  // namespace zorva
