/*
 * Carries out the organization operations as coroutines: rename, delete, create, invite, resend,
 * change a role and remove a member. They share a pattern: send the request, turn an exception
 * into a text, check that this object still exists, then write the outcome and refresh the user
 * record where the change needs it. The start methods launch these tasks without awaiting them, so
 * results reach the views through the state and changed. The session is held weakly and tested
 * before each use, whereas the API client and the clock are references that must outlive this
 * object.
 */
#include "settingsviewmodel/OrganizationAdmin.h"

#include "api/APIError.h"
#include "organizations/OrganizationRequests.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "settingsviewmodel/SettingsRules.h"
#include "settingsviewmodel/SettingsSession.h"

#include <chrono>
#include <exception>

namespace zorva {

namespace {
constexpr std::chrono::milliseconds kTransientMark{2000};
// settingsrules::isErrorMessage recognises an error by the word "Ошибка" in the text, so a failure
// text written to orgActionMessage_ must contain it, or it would be shown as a success.
const QString kErrorPrefix = QStringLiteral("Ошибка: ");

// The text of a request's failure for the user, or none when it succeeded.
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<void> request) {
  std::optional<QString> failure;
  try {
    co_await std::move(request);
  } catch (const std::exception& e) {
    failure = orgrequests::errorDescription(e);
  }
  co_return failure;
}
}  // namespace

OrganizationAdmin::OrganizationAdmin(APIClient& api, SettingsSession& session, Clock& clock, QObject* parent)
    : QObject(parent), api_(api), session_(&session), clock_(clock) {}

bool OrganizationAdmin::orgActionMessageIsError() const {
  return orgActionMessage_ && settingsrules::isErrorMessage(*orgActionMessage_);
}

void OrganizationAdmin::setMessage(std::optional<QString> text) {
  orgActionMessage_ = std::move(text);
  notify();
}

void OrganizationAdmin::setInviteEmails(const QString& text) {
  if (text == inviteEmails_) return;
  inviteEmails_ = text;
  // The count is kept next to the text so that canSendInvites need not parse on each read. Code
  // that clears inviteEmails_ directly must also set the count to zero, as inviteMembers and
  // cancelInvite do.
  inviteAddressCount_ = static_cast<int>(orgrequests::parseEmails(text).size());
  notify();
}

void OrganizationAdmin::setShowInviteSheet(bool on) {
  if (on == showInviteSheet_) return;
  showInviteSheet_ = on;
  notify();
}

void OrganizationAdmin::setNewOrgName(const QString& text) {
  if (text == newOrgName_) return;
  newOrgName_ = text;
  notify();
}

void OrganizationAdmin::setNewOrgDescription(const QString& text) {
  if (text == newOrgDescription_) return;
  newOrgDescription_ = text;
  notify();
}

void OrganizationAdmin::setShowCreateOrgSheet(bool on) {
  if (on == showCreateOrgSheet_) return;
  showCreateOrgSheet_ = on;
  notify();
}

bool OrganizationAdmin::canCreateOrg() const {
  // A name that is empty after trimBlanks does not count, and a running creation blocks another
  // one.
  return !isCreatingOrg_ && !orgrequests::trimBlanks(newOrgName_).isEmpty();
}

// The strings are taken by value because the coroutine outlives the call that starts it;
// references to the caller's strings could dangle after the first suspension.
QCoro::Task<void> OrganizationAdmin::saveOrgName(QString orgId, QString editingName) {
  QPointer<OrganizationAdmin> self(this);
  isSavingOrgName_ = true;
  notify();
  const QString name = orgrequests::trimBlanks(editingName);
  auto request = orgrequests::renameOrganization(api_, orgId, name);
  const std::optional<QString> failure = co_await failureOf(std::move(request));
  if (!self) co_return;
  if (failure) {
    logLine(u"❌ [Settings] Renaming the organization failed: %1", *failure);
    orgActionMessage_ = kErrorPrefix + *failure;
    isSavingOrgName_ = false;
    co_return notify();
  }
  // The saved mark appears as soon as the rename succeeds, while isSavingOrgName_ stays set until
  // the user record has been refreshed.
  orgNameSaved_ = true;
  notify();
  Q_EMIT orgNameFieldUnfocusRequested();
  if (session_) co_await session_->refreshUserData();
  if (!self) co_return;
  // Scheduled after the refresh, so the 2000 ms count from its end and a slow refresh does not
  // shorten them.
  clock_.schedule(kTransientMark, this, [this] {
    orgNameSaved_ = false;
    notify();
  });
  isSavingOrgName_ = false;
  notify();
}

QCoro::Task<void> OrganizationAdmin::deleteOrganization() {
  QPointer<OrganizationAdmin> self(this);
  // The id is copied before the request, since the current organization can change while it runs.
  // Without a current organization the operation ends with no state changed.
  const auto orgId = session_ ? session_->currentOrganizationId() : std::nullopt;
  if (!orgId) co_return;
  isDeletingOrg_ = true;
  notify();
  auto request = orgrequests::deleteOrganization(api_, *orgId);
  const std::optional<QString> failure = co_await failureOf(std::move(request));
  if (!self) co_return;
  if (failure) {
    logLine(u"❌ [Settings] Deleting the organization failed: %1", *failure);
    orgActionMessage_ = QStringLiteral("Ошибка удаления: ") + *failure;
    isDeletingOrg_ = false;
    co_return notify();
  }
  // Leave the deleted organization only if it is still the one in use: the
  // user may have switched while the request ran.
  if (session_ && session_->currentOrganizationId() == orgId) session_->switchToPersonal();
  // isDeletingOrg_ stays set during the refresh, and organizationDeleted is emitted after it, so
  // its receivers run once the refresh has ended.
  if (session_) co_await session_->refreshUserData();
  if (!self) co_return;
  Q_EMIT organizationDeleted();
  isDeletingOrg_ = false;
  notify();
}

QCoro::Task<void> OrganizationAdmin::createOrganization() {
  QPointer<OrganizationAdmin> self(this);
  isCreatingOrg_ = true;
  // An error left from an earlier attempt goes away before the new one starts.
  createOrgError_.reset();
  notify();
  const QString name = orgrequests::trimBlanks(newOrgName_);
  // An empty description is sent as absent, not as an empty string. Unlike the name, it is passed
  // on untrimmed.
  const std::optional<QString> description =
      newOrgDescription_.isEmpty() ? std::nullopt : std::optional<QString>(newOrgDescription_);
  QString createdId;
  std::optional<QString> failure;
  // failureOf accepts only tasks without a result, and this one returns the new organization's id,
  // so the exception is caught here.
  try {
    createdId = co_await orgrequests::createOrganization(api_, name, description);
  } catch (const std::exception& e) {
    failure = orgrequests::errorDescription(e);
  }
  if (!self) co_return;
  if (failure) {
    logLine(u"❌ [Settings] Creating an organization failed: %1", *failure);
    createOrgError_ = kErrorPrefix + *failure;
    // The sheet and the typed texts are left as they are, so the user can correct them and try
    // again.
    isCreatingOrg_ = false;
    co_return notify();
  }
  // The switch comes before the refresh, so the new organization is already selected when the user
  // record is requested.
  if (session_) session_->switchToOrganization(createdId);
  if (session_) co_await session_->refreshUserData();
  if (!self) co_return;
  newOrgName_.clear();
  newOrgDescription_.clear();
  showCreateOrgSheet_ = false;
  isCreatingOrg_ = false;
  notify();
}

QCoro::Task<void> OrganizationAdmin::inviteMembers(QString orgId) {
  QPointer<OrganizationAdmin> self(this);
  const QStringList emails = orgrequests::parseEmails(inviteEmails_);
  // A text without addresses returns before the busy flag is set and leaves an earlier message in
  // place.
  if (emails.isEmpty()) co_return;
  isInviting_ = true;
  orgActionMessage_.reset();
  notify();
  auto request = orgrequests::inviteMembers(api_, orgId, emails);
  const std::optional<QString> failure = co_await failureOf(std::move(request));
  if (!self) co_return;
  if (failure) {
    logLine(u"❌ [Settings] Inviting members failed: %1", *failure);
    orgActionMessage_ = kErrorPrefix + *failure;
    isInviting_ = false;
    co_return notify();
  }
  // The number is that of the parsed addresses: for two it reads "Приглашения отправлены (2)". It
  // is taken from the local list, so clearing the field below does not affect it.
  orgActionMessage_ = QStringLiteral("Приглашения отправлены (%1)").arg(emails.size());
  inviteEmails_.clear();
  inviteAddressCount_ = 0;
  notify();
  if (session_) co_await session_->refreshUserData();
  if (!self) co_return;
  // The sheet stays open for 2000 ms after the refresh so that the success message can be read,
  // then both go together.
  clock_.schedule(kTransientMark, this, [this] {
    showInviteSheet_ = false;
    orgActionMessage_.reset();
    notify();
  });
  isInviting_ = false;
  notify();
}

QCoro::Task<void> OrganizationAdmin::resendInvite(QString orgId, QString memberId) {
  QPointer<OrganizationAdmin> self(this);
  auto request = orgrequests::resendInvite(api_, orgId, memberId);
  const std::optional<QString> failure = co_await failureOf(std::move(request));
  if (!self) co_return;
  // Resending changes only the message, with no busy flag and no refresh. No timer is started to
  // clear it.
  setMessage(failure ? kErrorPrefix + *failure : QStringLiteral("Приглашение отправлено повторно"));
}

QCoro::Task<void> OrganizationAdmin::changeMemberRole(QString orgId, QString memberId, QString roleRaw) {
  QPointer<OrganizationAdmin> self(this);
  // The null pointer only tells fromJsonText which type to parse into. A text that is no known
  // role is reported as an error before any request is sent.
  const auto role = fromJsonText(roleRaw, static_cast<OrganizationMemberRole*>(nullptr));
  if (!role) co_return setMessage(kErrorPrefix + APIError::unknown().message());
  auto request = orgrequests::changeMemberRole(api_, orgId, memberId, *role);
  const std::optional<QString> failure = co_await failureOf(std::move(request));
  if (!self) co_return;
  if (failure) co_return setMessage(kErrorPrefix + *failure);
  setMessage(QStringLiteral("Роль обновлена"));
  // No member is used after this await, so no further check of self is needed.
  if (session_) co_await session_->refreshUserData();
}

QCoro::Task<void> OrganizationAdmin::removeMember(QString orgId, QString memberId) {
  QPointer<OrganizationAdmin> self(this);
  auto request = orgrequests::removeMember(api_, orgId, memberId);
  const std::optional<QString> failure = co_await failureOf(std::move(request));
  if (!self) co_return;
  if (failure) co_return setMessage(kErrorPrefix + *failure);
  setMessage(QStringLiteral("Участник удалён"));
  if (session_) co_await session_->refreshUserData();
}

void OrganizationAdmin::startSaveOrgName(const QString& orgId, const QString& editingName) {
  saveOrgName(orgId, editingName);
}
void OrganizationAdmin::startDeleteOrganization() { deleteOrganization(); }
void OrganizationAdmin::startCreateOrganization() {
  // createOrganization does not check the name itself. Because a QCoro task runs at once up to its
  // first suspension, isCreatingOrg_ is already set when this returns, and a second click is
  // refused.
  if (canCreateOrg()) createOrganization();
}
void OrganizationAdmin::startInviteToCurrent() {
  if (const auto orgId = session_ ? session_->currentOrganizationId() : std::nullopt) inviteMembers(*orgId);
}
void OrganizationAdmin::startResendInvite(const QString& orgId, const QString& memberId) { resendInvite(orgId, memberId); }
void OrganizationAdmin::startChangeMemberRole(const QString& orgId, const QString& memberId, const QString& roleRaw) {
  changeMemberRole(orgId, memberId, roleRaw);
}
void OrganizationAdmin::startRemoveMember(const QString& orgId, const QString& memberId) { removeMember(orgId, memberId); }

void OrganizationAdmin::cancelInvite() {
  inviteEmails_.clear();
  inviteAddressCount_ = 0;
  orgActionMessage_.reset();
  showInviteSheet_ = false;
  notify();
}

}  // namespace zorva
