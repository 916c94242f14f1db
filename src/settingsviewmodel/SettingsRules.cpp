/*
 * Collects the settings window's rules as free functions without state of their own: the sections
 * and who sees them, display texts, member menus, model icons and preview greys. Section lookups
 * go through one table, and the models call the other functions from their data methods. Results
 * depend only on the arguments, so callers must ask again when their input changes.
 */
#include "settingsviewmodel/SettingsRules.h"

#include "organizations/OrganizationRequests.h"

#include <QTextBoundaryFinder>

namespace zorva::settingsrules {

namespace {
// The id and icon are read as Latin-1 and must stay ASCII, while the title is read as UTF-8
// because it holds Cyrillic text.
struct SectionInfo {
  SettingsSection section;
  const char* id;
  const char* title;
  const char* icon;
};
// A new section needs a row here, and also a place in personalSections or organizationSections,
// which set the order of the lists themselves.
const SectionInfo kSections[] = {
    {SettingsSection::general, "general", "Основные", "gear"},
    {SettingsSection::appearance, "appearance", "Внешний вид", "paintbrush"},
    {SettingsSection::account, "account", "Аккаунт", "person.crop.circle"},
    {SettingsSection::about, "about", "О приложении", "info.circle"},
    {SettingsSection::agent, "agent", "Агент", "terminal"},
    {SettingsSection::dictation, "dictation", "Диктовка", "mic.badge.plus"},
    {SettingsSection::orgSettings, "orgSettings", "Настройки орг.", "building.2"},
    {SettingsSection::orgMembers, "orgMembers", "Люди & Кредиты", "person.3"},
};
const SectionInfo& info(SettingsSection section) {
  for (const auto& entry : kSections)
    if (entry.section == section) return entry;
  // A section missing from the table gets the row of general, so the lookup can return a reference
  // in every case.
  return kSections[0];
}
}  // namespace

QString sectionId(SettingsSection section) { return QString::fromLatin1(info(section).id); }

// The match is exact, including case. An unknown id gives no value instead of falling back to
// general as info does.
std::optional<SettingsSection> sectionFromId(const QString& id) {
  for (const auto& entry : kSections)
    if (id == QLatin1String(entry.id)) return entry.section;
  return std::nullopt;
}

QString sectionTitle(SettingsSection section) { return QString::fromUtf8(info(section).title); }
QString sectionIcon(SettingsSection section) { return QString::fromLatin1(info(section).icon); }

QList<SettingsSection> personalSections() {
  return {SettingsSection::general, SettingsSection::appearance, SettingsSection::account,
          SettingsSection::about,   SettingsSection::agent,      SettingsSection::dictation};
}

QList<SettingsSection> organizationSections(OrganizationMemberRole role) {
  // A viewer who may manage gets the settings page first; the others get the members page alone.
  if (canManage(role)) return {SettingsSection::orgSettings, SettingsSection::orgMembers};
  return {SettingsSection::orgMembers};
}

QString organizationHeader(const QString& name) {
  return (name.isEmpty() ? QStringLiteral("Организация") : name).toUpper();
}

QString appVersion(const QString& shortVersion, const QString& build) {
  return (shortVersion.isEmpty() ? QStringLiteral("1.0") : shortVersion) + QStringLiteral(" (") +
         (build.isEmpty() ? QStringLiteral("1") : build) + QLatin1Char(')');
}

// "0123456789" becomes "01234567...". The dots are added to shorter ids as well.
QString shortOrganizationId(const QString& id) { return id.left(8) + QStringLiteral("..."); }

bool canSaveOrganizationName(const QString& editing, const QString& stored) {
  return editing != stored && !orgrequests::trimBlanks(editing).isEmpty();
}

// The test is case-sensitive: "Ошибка удаления: ..." is an error, "Роль обновлена" is not.
// Rewording the error prefixes in OrganizationAdmin would break it.
bool isErrorMessage(const QString& text) { return text.contains(QStringLiteral("Ошибка")); }

QString activeAccountLabel(const std::optional<User>& user, const std::optional<QString>& currentOrganizationId) {
  if (!currentOrganizationId || !user) return QStringLiteral("Личный");
  for (const auto& membership : user->validOrganizations())
    if (membership.organizationId == *currentOrganizationId) return membership.organizationName();
  // An organization id that is not among the user's valid memberships is shown as the personal
  // account.
  return QStringLiteral("Личный");
}

QString memberInitial(const QString& email) {
  if (email.isEmpty()) return {};
  // One whole character, as a reader counts it.
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, email);
  // A letter followed by a combining mark stays together. If no boundary is found the result is
  // not positive, and one code unit is taken.
  const qsizetype end = finder.toNextBoundary();
  return email.left(end > 0 ? end : 1).toUpper();
}

QString memberNameLine(const QString& email) {
  const qsizetype at = email.indexOf(QLatin1Char('@'));
  // The part before the first @ is returned; a text without @ is returned whole.
  return at < 0 ? email : email.left(at);
}

QString roleKey(OrganizationMemberRole role) { return toJsonText(role).toLower(); }

QString roleLabel(OrganizationMemberRole role) {
  switch (role) {
    case OrganizationMemberRole::owner: return QStringLiteral("Владелец");
    case OrganizationMemberRole::admin: return QStringLiteral("Администратор");
    case OrganizationMemberRole::member: return QStringLiteral("Участник");
    case OrganizationMemberRole::invited: return QStringLiteral("Приглашён");
    case OrganizationMemberRole::deleted: return QStringLiteral("Удалён");
  }
  // Reached only by a value outside the listed roles. As the switch has no default, a compiler can
  // warn when a new role lacks a label.
  return {};
}

// An owner's row offers no menu to anyone. For a manager, an admin's row offers makeMember, a
// member's row makeAdmin, and an invited row both resendInvite and makeAdmin.
MemberMenu memberMenu(bool viewerCanManage, OrganizationMemberRole memberRole) {
  MemberMenu menu;
  if (!viewerCanManage || memberRole == OrganizationMemberRole::owner) return menu;
  menu.shown = true;
  menu.resendInvite = memberRole == OrganizationMemberRole::invited;
  menu.makeAdmin = memberRole != OrganizationMemberRole::admin;
  menu.makeMember = memberRole == OrganizationMemberRole::admin;
  return menu;
}

QString removeMemberMessage(const QString& email, const QString& organizationName) {
  // Both values go into one arg call, so a "%2" inside the e-mail is not replaced by the
  // organization name.
  return QStringLiteral("%1 будет удалён из организации «%2».").arg(email, organizationName);
}

QString deleteOrganizationMessage(const QString& organizationName) {
  return QStringLiteral("Организация «%1» и все её данные будут удалены безвозвратно. Это действие невозможно отменить.")
      .arg(organizationName);
}

QString modelIconDrawing(const QString& modelId) {
  if (modelId.startsWith(QLatin1String("claude"))) return QStringLiteral("model-claude");
  if (modelId.startsWith(QLatin1String("gemini"))) return QStringLiteral("model-gemini");
  if (modelId.startsWith(QLatin1String("gpt"))) return QStringLiteral("model-openai");
  // Unlike the prefixes above, "grok" may stand anywhere in the id. The checks run in order, so an
  // id starting with "gpt" is decided before this one.
  if (modelId.contains(QLatin1String("grok"))) return QStringLiteral("model-grok");
  return {};
}

// The two named themes ignore darkAppearance: "Темная" gives 221 for the foreground and 26 for the
// background. Any other value follows the appearance, so a dark one gives 221 and 42.
int themePreviewGrey(const QString& themeRaw, bool darkAppearance, bool foreground) {
  if (themeRaw == QStringLiteral("Светлая")) return foreground ? 51 : 240;
  if (themeRaw == QStringLiteral("Темная")) return foreground ? 221 : 26;
  if (foreground) return darkAppearance ? 221 : 51;
  return darkAppearance ? 42 : 232;
}

}  // namespace zorva::settingsrules
