#pragma once

#include "settingsviewmodel/SettingsRules.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class AccountRowsModel;
class APIClient;
class CacheManager;
class Clock;
class MemberSearchModel;
class OrganizationAdmin;
class OrganizationMembersModel;
class SettingsSession;
class SettingsSidebarModel;
class UserDefaults;

// The state of one settings window (and of one settings sheet): the page
// shown, the sidebar, the account and organization values its pages show,
// the confirmations it asks for, the chat text size, the tours' replays and
// the caches' size. The organization operations are its `admin`. Made per
// window; nothing here blocks: the user and the cache sizes are refreshed
// when the window is shown, and every page follows the session's changes.
class SettingsWindowModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString selection READ selection WRITE selectSection NOTIFY selectionChanged)
  Q_PROPERTY(QString selectionTitle READ selectionTitle NOTIFY selectionChanged)
  Q_PROPERTY(zorva::SettingsSidebarModel* sidebar READ sidebar CONSTANT)
  Q_PROPERTY(zorva::AccountRowsModel* accountRows READ accountRows CONSTANT)
  Q_PROPERTY(zorva::MemberSearchModel* members READ members CONSTANT)
  Q_PROPERTY(zorva::OrganizationAdmin* admin READ admin CONSTANT)
  // The signed-in user.
  Q_PROPERTY(bool hasUser READ hasUser NOTIFY sessionChanged)
  Q_PROPERTY(QString userDisplayName READ userDisplayName NOTIFY sessionChanged)
  Q_PROPERTY(QString userEmail READ userEmail NOTIFY sessionChanged)
  Q_PROPERTY(bool isOrganizationAccount READ isOrganizationAccount NOTIFY sessionChanged)
  Q_PROPERTY(QString activeAccountName READ activeAccountName NOTIFY sessionChanged)
  Q_PROPERTY(QString accountTypeLabel READ accountTypeLabel NOTIFY sessionChanged)
  Q_PROPERTY(QString activeAccountLabel READ activeAccountLabel NOTIFY sessionChanged)
  // The active organization (the current one, when the user holds a valid membership of it).
  Q_PROPERTY(bool hasActiveOrganization READ hasActiveOrganization NOTIFY sessionChanged)
  Q_PROPERTY(QString activeOrgId READ activeOrgId NOTIFY sessionChanged)
  Q_PROPERTY(QString activeOrgShortId READ activeOrgShortId NOTIFY sessionChanged)
  Q_PROPERTY(int activeOrgMemberCount READ activeOrgMemberCount NOTIFY sessionChanged)
  Q_PROPERTY(bool viewerCanManage READ viewerCanManage NOTIFY sessionChanged)
  Q_PROPERTY(bool viewerIsOwner READ viewerIsOwner NOTIFY sessionChanged)
  // The organization settings page's name field.
  Q_PROPERTY(QString editingOrgName READ editingOrgName WRITE setEditingOrgName NOTIFY editingOrgNameChanged)
  Q_PROPERTY(bool canSaveOrgName READ canSaveOrgName NOTIFY editingOrgNameChanged)
  Q_PROPERTY(QString deleteOrgMessage READ deleteOrgMessage NOTIFY sessionChanged)
  // The members page.
  Q_PROPERTY(QString memberSearch READ memberSearch WRITE setMemberSearch NOTIFY memberSearchChanged)
  Q_PROPERTY(QString removeMemberId READ removeMemberId NOTIFY confirmationsChanged)
  Q_PROPERTY(QString removeMemberMessage READ removeMemberMessage NOTIFY confirmationsChanged)
  // Confirmations.
  Q_PROPERTY(bool showLogoutConfirmation READ showLogoutConfirmation WRITE setShowLogoutConfirmation NOTIFY confirmationsChanged)
  Q_PROPERTY(bool showClearCacheConfirmation READ showClearCacheConfirmation WRITE setShowClearCacheConfirmation NOTIFY confirmationsChanged)
  Q_PROPERTY(bool showDeleteOrgAlert READ showDeleteOrgAlert WRITE setShowDeleteOrgAlert NOTIFY confirmationsChanged)
  // Tours.
  Q_PROPERTY(bool showingAppOnboarding READ showingAppOnboarding NOTIFY toursChanged)
  Q_PROPERTY(bool showingAgentOnboarding READ showingAgentOnboarding NOTIFY toursChanged)
  // Appearance: the chat's text size, whole points from 11 to 20.
  Q_PROPERTY(int chatFontSize READ chatFontSize WRITE setChatFontSize NOTIFY chatFontSizeChanged)
  Q_PROPERTY(QString chatFontSizeStatus READ chatFontSizeStatus NOTIFY chatFontSizeChanged)
  Q_PROPERTY(bool canResetChatFontSize READ canResetChatFontSize NOTIFY chatFontSizeChanged)
  // Caches and version.
  Q_PROPERTY(QString cacheSizeText READ cacheSizeText NOTIFY cacheSizeChanged)
  Q_PROPERTY(QString appVersion READ appVersion CONSTANT)

 public:
  static inline const QString chatFontSizeKey = QStringLiteral("chatFontSize");
  static inline const QString hasSeenAppOnboardingKey = QStringLiteral("hasSeenAppOnboarding");
  static inline const QString hasSeenAgentOnboardingKey = QStringLiteral("hasSeenAgentOnboarding");
  static constexpr int defaultChatFontSize = 13;

  struct Dependencies {
    SettingsSession* session = nullptr;  // required
    APIClient* api = nullptr;            // the shared client when null
    UserDefaults* defaults = nullptr;    // the standard store when null
    Clock* clock = nullptr;              // the system clock when null
    CacheManager* cache = nullptr;       // the shared cache summary when null
    QString appVersion;                  // from the app's information when empty
  };

  explicit SettingsWindowModel(Dependencies dependencies, QObject* parent = nullptr);
  ~SettingsWindowModel() override;

  QString selection() const;
  QString selectionTitle() const;
  Q_INVOKABLE void selectSection(const QString& id);
  // Up and Down in the sidebar: the page before or after the selected one
  // among those listed (from a page no longer listed, the first or last).
  Q_INVOKABLE void selectAdjacentSection(int step);
  SettingsSidebarModel* sidebar() const { return sidebar_; }
  AccountRowsModel* accountRows() const { return accountRows_; }
  MemberSearchModel* members() const { return search_; }
  OrganizationMembersModel* memberRows() const { return members_; }
  OrganizationAdmin* admin() const { return admin_; }

  bool hasUser() const;
  QString userDisplayName() const;
  QString userEmail() const;
  bool isOrganizationAccount() const;
  QString activeAccountName() const;
  QString accountTypeLabel() const;
  QString activeAccountLabel() const;
  bool hasActiveOrganization() const { return active_.has_value(); }
  QString activeOrgId() const;
  QString activeOrgName() const;
  QString activeOrgShortId() const;
  int activeOrgMemberCount() const;
  bool viewerCanManage() const;
  bool viewerIsOwner() const;

  QString editingOrgName() const { return editingOrgName_; }
  void setEditingOrgName(const QString& text);
  bool canSaveOrgName() const;
  QString deleteOrgMessage() const;

  QString memberSearch() const;
  void setMemberSearch(const QString& text);
  QString removeMemberId() const { return removeMemberId_.value_or(QString()); }
  QString removeMemberMessage() const;

  bool showLogoutConfirmation() const { return showLogoutConfirmation_; }
  void setShowLogoutConfirmation(bool on);
  bool showClearCacheConfirmation() const { return showClearCacheConfirmation_; }
  void setShowClearCacheConfirmation(bool on);
  bool showDeleteOrgAlert() const { return showDeleteOrgAlert_; }
  void setShowDeleteOrgAlert(bool on);

  bool showingAppOnboarding() const { return showingAppOnboarding_; }
  bool showingAgentOnboarding() const { return showingAgentOnboarding_; }

  int chatFontSize() const;
  void setChatFontSize(int points);
  QString chatFontSizeStatus() const;
  bool canResetChatFontSize() const { return chatFontSize() != defaultChatFontSize; }

  QString cacheSizeText() const;
  QString appVersion() const { return appVersion_; }

  // The window (or sheet) came on screen: the user record and the cache sizes are refreshed.
  Q_INVOKABLE void appear();
  // The organization settings page came on screen: its field takes the stored name.
  Q_INVOKABLE void orgSettingsShown();
  // Esc in the name field: back to the stored name.
  Q_INVOKABLE void revertOrgName();
  // "Сохранить" and Return in the name field: a rename when one is allowed.
  Q_INVOKABLE void saveOrgName();
  Q_INVOKABLE void confirmDeleteOrganization();
  Q_INVOKABLE void switchToPersonal();
  Q_INVOKABLE void switchToOrganization(const QString& organizationId);
  // The member menu's "Удалить" asks first; the confirmation acts on the member
  // and organization it named when it came up.
  Q_INVOKABLE void requestRemoveMember(const QString& memberId);
  Q_INVOKABLE void confirmRemoveMember();
  Q_INVOKABLE void cancelRemoveMember();
  Q_INVOKABLE void resetChatFontSize();
  Q_INVOKABLE void replayAppTour();
  Q_INVOKABLE void replayAgentTour();
  // The tour shown over the window ended ("app" or "agent"), however it ended.
  Q_INVOKABLE void tourClosed(const QString& kind);
  Q_INVOKABLE void confirmClearCache();
  // "Выйти": the local sign-out; 0.3 s later the other windows are asked to close.
  Q_INVOKABLE void confirmLogout();
  static Q_INVOKABLE int themePreviewGrey(const QString& themeRaw, bool darkAppearance, bool foreground);

 Q_SIGNALS:
  void selectionChanged();
  void sessionChanged();
  void editingOrgNameChanged();
  void memberSearchChanged();
  void confirmationsChanged();
  void toursChanged();
  void chatFontSizeChanged();
  void cacheSizeChanged();
  // A tour is to be shown over the window: "app" or "agent".
  void tourRequested(const QString& kind);
  void orgNameFieldUnfocusRequested();
  // After a sign-out: every other window but the main window closes.
  void closeWindowsRequested();

 private:
  void sessionUpdated();
  QCoro::Task<void> refreshOnAppear();
  QCoro::Task<void> switchAndRefresh(std::optional<QString> organizationId);

  QPointer<SettingsSession> session_;
  APIClient& api_;
  UserDefaults& defaults_;
  Clock& clock_;
  QPointer<CacheManager> cache_;
  SettingsSidebarModel* sidebar_;
  AccountRowsModel* accountRows_;
  OrganizationMembersModel* members_;
  MemberSearchModel* search_;
  OrganizationAdmin* admin_;
  SettingsSection selection_ = SettingsSection::general;
  std::optional<ExtendedOrganizationMember> active_;
  QString editingOrgName_;
  std::optional<QString> removeMemberId_;
  QString removeMemberOrgId_;
  QString removeMemberText_;
  bool showLogoutConfirmation_ = false;
  bool showClearCacheConfirmation_ = false;
  bool showDeleteOrgAlert_ = false;
  bool showingAppOnboarding_ = false;
  bool showingAgentOnboarding_ = false;
  QString appVersion_;
};

}  // namespace zorva
