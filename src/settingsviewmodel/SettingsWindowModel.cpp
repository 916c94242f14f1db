/*
 * Keeps one settings window's state and passes its actions on to the session, the organization
 * admin, the stored defaults and the caches. A session change runs through sessionUpdated, which
 * takes a fresh copy of the active membership and refills the sidebar, account rows and member
 * rows before it signals. The organization getters read that copy, while the user and account
 * getters ask the session itself. A confirmation's state is cleared before its action starts.
 * Session and cache are weak pointers, checked before use because either may be gone before the
 * window.
 */
#include "settingsviewmodel/SettingsWindowModel.h"

#include "api/APIClient.h"
#include "cache/DataCacheManager.h"
#include "platform/AppInfo.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "settingsviewmodel/AccountRowsModel.h"
#include "settingsviewmodel/OrganizationAdmin.h"
#include "settingsviewmodel/OrganizationMembersModel.h"
#include "settingsviewmodel/SettingsSession.h"
#include "settingsviewmodel/SettingsSidebarModel.h"

#include <algorithm>
#include <cmath>

namespace zorva {

namespace {
// Bounds for a newly chosen size: setChatFontSize(25) stores 20.
constexpr int kMinFontSize = 11;
constexpr int kMaxFontSize = 20;
constexpr std::chrono::milliseconds kCloseAfterLogout{300};
}  // namespace

// The session must not be null, since admin_ is built from a reference to it. Members initialize
// in declaration order, so api_ and clock_ have to stay declared before admin_, which takes both.
// The child models get this object as parent and are deleted with it.
SettingsWindowModel::SettingsWindowModel(Dependencies d, QObject* parent)
    : QObject(parent),
      session_(d.session),
      api_(d.api ? *d.api : APIClient::shared()),
      defaults_(d.defaults ? *d.defaults : UserDefaults::standard()),
      clock_(d.clock ? *d.clock : Clock::system()),
      cache_(d.cache ? d.cache : &CacheManager::shared()),
      sidebar_(new SettingsSidebarModel(this)),
      accountRows_(new AccountRowsModel(this)),
      members_(new OrganizationMembersModel(this)),
      search_(new MemberSearchModel(this)),
      admin_(new OrganizationAdmin(api_, *d.session, clock_, this)),
      appVersion_(d.appVersion.isEmpty()
                      ? settingsrules::appVersion(AppInfo::main().text(QStringLiteral("CFBundleShortVersionString")),
                                                  AppInfo::main().text(QStringLiteral("CFBundleVersion")))
                      : d.appVersion) {
  // Views get the search model through members(), while sessionUpdated refills the rows beneath
  // it.
  search_->setSourceModel(members_);
  connect(session_, &SettingsSession::changed, this, &SettingsWindowModel::sessionUpdated);
  connect(admin_, &OrganizationAdmin::orgNameFieldUnfocusRequested, this, &SettingsWindowModel::orgNameFieldUnfocusRequested);
  // sessionUpdated never touches the selection, so a deletion has to move it off the
  // organization's pages itself.
  connect(admin_, &OrganizationAdmin::organizationDeleted, this, [this] { selectSection(QStringLiteral("account")); });
  connect(search_, &MemberSearchModel::searchChanged, this, &SettingsWindowModel::memberSearchChanged);
  if (cache_) connect(cache_, &CacheManager::sizesChanged, this, &SettingsWindowModel::cacheSizeChanged);
  // Connecting reports nothing about the state already there, so the first fill is made by hand.
  sessionUpdated();
}

SettingsWindowModel::~SettingsWindowModel() = default;

void SettingsWindowModel::sessionUpdated() {
  if (!session_) return;
  active_ = session_->activeOrganization();
  sidebar_->setOrganization(active_);
  accountRows_->update(session_->user(), session_->currentOrganizationId());
  // Without an active organization, or when its record has no member list, the rows are emptied
  // rather than left showing the previous account's members.
  members_->setMembers(active_ ? active_->organization.members.value_or(QList<OrganizationMember>()) : QList<OrganizationMember>(),
                       active_ && active_->canManage());
  Q_EMIT sessionChanged();
  // The typed text is kept, but canSaveOrgName compares it with the name in active_ and notifies
  // through this signal, so a new stored name must send it too.
  Q_EMIT editingOrgNameChanged();
}

// ---- page ------------------------------------------------------------------------

QString SettingsWindowModel::selection() const { return settingsrules::sectionId(selection_); }
QString SettingsWindowModel::selectionTitle() const { return settingsrules::sectionTitle(selection_); }

void SettingsWindowModel::selectSection(const QString& id) {
  const auto section = settingsrules::sectionFromId(id);
  // Unknown ids and the page already shown change nothing. A known page is accepted even when the
  // sidebar does not list it.
  if (!section || *section == selection_) return;
  selection_ = *section;
  Q_EMIT selectionChanged();
}

void SettingsWindowModel::selectAdjacentSection(int step) {
  const QList<SettingsSection> listed = sidebar_->sections();
  if (listed.isEmpty() || step == 0) return;
  const qsizetype at = listed.indexOf(selection_);
  // Only the sign of step counts. With six pages listed, going down from index 5 gives 6, which is
  // clamped back to 5, and selectSection then sees no change. A selection no longer listed gives
  // -1 and lands on index 0 going down or 5 going up.
  qsizetype next = at < 0 ? (step > 0 ? 0 : listed.size() - 1) : at + (step > 0 ? 1 : -1);
  next = std::clamp<qsizetype>(next, 0, listed.size() - 1);
  selectSection(settingsrules::sectionId(listed.at(next)));
}

// ---- session values ------------------------------------------------------------

bool SettingsWindowModel::hasUser() const { return session_ && session_->user().has_value(); }
QString SettingsWindowModel::userDisplayName() const { return hasUser() ? session_->user()->displayName() : QString(); }
QString SettingsWindowModel::userEmail() const { return hasUser() ? session_->user()->email.value_or(QString()) : QString(); }
bool SettingsWindowModel::isOrganizationAccount() const { return session_ && session_->currentOrganizationId().has_value(); }
QString SettingsWindowModel::activeAccountName() const { return session_ ? session_->activeAccountName() : QString(); }
QString SettingsWindowModel::accountTypeLabel() const { return session_ ? session_->accountTypeLabel() : QString(); }
QString SettingsWindowModel::activeAccountLabel() const {
  return session_ ? settingsrules::activeAccountLabel(session_->user(), session_->currentOrganizationId()) : QString();
}
QString SettingsWindowModel::activeOrgId() const { return active_ ? active_->organization.id : QString(); }
QString SettingsWindowModel::activeOrgName() const { return active_ ? active_->organizationName() : QString(); }
QString SettingsWindowModel::activeOrgShortId() const {
  return active_ ? settingsrules::shortOrganizationId(active_->organization.id) : QString();
}
// Zero also stands for an active organization whose record carries no member list.
int SettingsWindowModel::activeOrgMemberCount() const {
  return active_ && active_->organization.members ? static_cast<int>(active_->organization.members->size()) : 0;
}
bool SettingsWindowModel::viewerCanManage() const { return active_ && active_->canManage(); }
bool SettingsWindowModel::viewerIsOwner() const { return active_ && active_->role == OrganizationMemberRole::owner; }

// ---- organization settings -------------------------------------------------------

void SettingsWindowModel::setEditingOrgName(const QString& text) {
  // Setting the same text again sends no signal, which also ends the echo when a bound field
  // writes back the value it was just given.
  if (text == editingOrgName_) return;
  editingOrgName_ = text;
  Q_EMIT editingOrgNameChanged();
}

bool SettingsWindowModel::canSaveOrgName() const {
  return active_ && settingsrules::canSaveOrganizationName(editingOrgName_, active_->organization.name);
}

QString SettingsWindowModel::deleteOrgMessage() const { return settingsrules::deleteOrganizationMessage(activeOrgName()); }

void SettingsWindowModel::orgSettingsShown() { setEditingOrgName(active_ ? active_->organization.name : QString()); }

// The text goes back first, so whatever handles the focus request already finds the stored name in
// the field.
void SettingsWindowModel::revertOrgName() {
  setEditingOrgName(active_ ? active_->organization.name : QString());
  Q_EMIT orgNameFieldUnfocusRequested();
}

void SettingsWindowModel::saveOrgName() {
  // Passing this check also proves that active_ holds a value, which the next line dereferences.
  if (!canSaveOrgName()) return;
  admin_->startSaveOrgName(active_->organization.id, editingOrgName_);
}

void SettingsWindowModel::confirmDeleteOrganization() {
  // The alert is taken down before the deletion starts. The move to the account page waits for the
  // admin's organizationDeleted signal.
  setShowDeleteOrgAlert(false);
  admin_->startDeleteOrganization();
}

// ---- accounts ------------------------------------------------------------------

QCoro::Task<void> SettingsWindowModel::switchAndRefresh(std::optional<QString> organizationId) {
  // QCoro tasks start at once, so the body runs up to the co_await before the caller gets control
  // back: the account is already switched and only the refresh is still pending. No member of this
  // object is used after the await.
  QPointer<SettingsSession> session(session_);
  if (!session) co_return;
  if (organizationId)
    session->switchToOrganization(*organizationId);
  else
    session->switchToPersonal();
  co_await session->refreshUserData();
}

// The returned task is dropped, and the coroutine runs on without it. No error is lost, as
// refreshUserData is declared never to throw.
void SettingsWindowModel::switchToPersonal() { switchAndRefresh(std::nullopt); }
void SettingsWindowModel::switchToOrganization(const QString& organizationId) { switchAndRefresh(organizationId); }

// ---- members --------------------------------------------------------------------

QString SettingsWindowModel::memberSearch() const { return search_->search(); }
void SettingsWindowModel::setMemberSearch(const QString& text) { search_->setSearch(text); }

void SettingsWindowModel::requestRemoveMember(const QString& memberId) {
  const OrganizationMember* member = members_->member(memberId);
  // An id not among the rows, or no active organization, leaves a confirmation already pending as
  // it was.
  if (!member || !active_) return;
  // The member pointer leads into rows that a session change can replace, so the ids and the
  // finished text are copied instead of keeping the pointer.
  removeMemberId_ = memberId;
  removeMemberOrgId_ = active_->organization.id;
  removeMemberText_ = settingsrules::removeMemberMessage(member->email, active_->organizationName());
  Q_EMIT confirmationsChanged();
}

QString SettingsWindowModel::removeMemberMessage() const { return removeMemberText_; }

void SettingsWindowModel::confirmRemoveMember() {
  // Both values are copied before cancelRemoveMember clears the fields. Because they are cleared
  // before anything is sent, a second confirmation finds no id and does nothing.
  const auto memberId = removeMemberId_;
  const QString orgId = removeMemberOrgId_;
  cancelRemoveMember();
  // The organization the confirmation named; nothing is sent when the user
  // has meanwhile left it for another account.
  if (!memberId || orgId.isEmpty() || !session_ || session_->currentOrganizationId() != orgId) return;
  admin_->startRemoveMember(orgId, *memberId);
}

void SettingsWindowModel::cancelRemoveMember() {
  if (!removeMemberId_ && removeMemberText_.isEmpty()) return;
  removeMemberId_.reset();
  removeMemberOrgId_.clear();
  removeMemberText_.clear();
  Q_EMIT confirmationsChanged();
}

// ---- confirmations ---------------------------------------------------------------

void SettingsWindowModel::setShowLogoutConfirmation(bool on) {
  // The three flags and the member removal share confirmationsChanged, so stopping on an equal
  // value spares the other bound properties a needless reread.
  if (on == showLogoutConfirmation_) return;
  showLogoutConfirmation_ = on;
  Q_EMIT confirmationsChanged();
}

void SettingsWindowModel::setShowClearCacheConfirmation(bool on) {
  if (on == showClearCacheConfirmation_) return;
  showClearCacheConfirmation_ = on;
  Q_EMIT confirmationsChanged();
}

void SettingsWindowModel::setShowDeleteOrgAlert(bool on) {
  if (on == showDeleteOrgAlert_) return;
  showDeleteOrgAlert_ = on;
  Q_EMIT confirmationsChanged();
}

void SettingsWindowModel::confirmLogout() {
  setShowLogoutConfirmation(false);
  if (session_) session_->logout();
  // Scheduled even when the session is already gone, so the windows are still asked to close.
  clock_.schedule(kCloseAfterLogout, this, [this] { Q_EMIT closeWindowsRequested(); });
}

void SettingsWindowModel::confirmClearCache() {
  setShowClearCacheConfirmation(false);
  // Nothing is signalled here: cacheSizeText is read again once the cache emits sizesChanged.
  if (cache_) cache_->clearAll();
}

// ---- tours ------------------------------------------------------------------------

void SettingsWindowModel::replayAppTour() {
  // The stored flag and the showing flag are both set before the signals, so a handler of
  // tourRequested already sees the tour as unseen and showing.
  defaults_.set(hasSeenAppOnboardingKey, false);
  showingAppOnboarding_ = true;
  Q_EMIT toursChanged();
  Q_EMIT tourRequested(QStringLiteral("app"));
}

void SettingsWindowModel::replayAgentTour() {
  defaults_.set(hasSeenAgentOnboardingKey, false);
  showingAgentOnboarding_ = true;
  Q_EMIT toursChanged();
  Q_EMIT tourRequested(QStringLiteral("agent"));
}

// Lowers only the showing flag and leaves the stored one alone. An unknown kind changes neither
// flag, though toursChanged still goes out.
void SettingsWindowModel::tourClosed(const QString& kind) {
  if (kind == QLatin1String("app")) showingAppOnboarding_ = false;
  if (kind == QLatin1String("agent")) showingAgentOnboarding_ = false;
  Q_EMIT toursChanged();
}

// ---- appearance -------------------------------------------------------------------

int SettingsWindowModel::chatFontSize() const {
  const double stored = defaults_.number(chatFontSizeKey).value_or(defaultChatFontSize);
  // A value written from outside the app that is no number shows as the default.
  if (!std::isfinite(stored)) return defaultChatFontSize;
  // Cuts the fraction off, so a stored 13.9 shows as 13. The finite check has to come first,
  // because converting NaN or infinity to int is undefined.
  return static_cast<int>(std::trunc(stored));
}

void SettingsWindowModel::setChatFontSize(int points) {
  const int clamped = std::clamp(points, kMinFontSize, kMaxFontSize);
  // Compares with the raw stored value, not with chatFontSize(): choosing 13 is still written when
  // nothing is stored, and a stored 13.9 becomes 13. At 20, asking for 21 clamps to 20 and ends
  // here without a signal.
  if (defaults_.number(chatFontSizeKey) == static_cast<double>(clamped)) return;
  defaults_.set(chatFontSizeKey, static_cast<double>(clamped));
  Q_EMIT chatFontSizeChanged();
}

QString SettingsWindowModel::chatFontSizeStatus() const {
  return QStringLiteral("Текущий размер: ") + QString::number(chatFontSize()) + QStringLiteral(" pt");
}

// Stores the default as an ordinary value; the key is not removed.
void SettingsWindowModel::resetChatFontSize() { setChatFontSize(defaultChatFontSize); }

int SettingsWindowModel::themePreviewGrey(const QString& themeRaw, bool darkAppearance, bool foreground) {
  return settingsrules::themePreviewGrey(themeRaw, darkAppearance, foreground);
}

// ---- caches and refresh ------------------------------------------------------------

QString SettingsWindowModel::cacheSizeText() const {
  // A cache that is already gone counts as size 0.
  return CacheManager::formattedSize(cache_ ? cache_->totalSize() : 0);
}

// The task is not awaited, so showing the window does not wait for the refresh; new values arrive
// through the session's and the cache's signals.
void SettingsWindowModel::appear() { refreshOnAppear(); }

QCoro::Task<void> SettingsWindowModel::refreshOnAppear() {
  QPointer<SettingsSession> session(session_);
  // Asked for before the await, so the cache sizes do not wait for the user record.
  if (cache_) cache_->refreshSizes();
  if (session) co_await session->refreshUserData();
}

}  // namespace zorva
