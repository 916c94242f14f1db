#pragma once

#include "auth/User.h"
#include "organizations/OrganizationRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zorva {

// The settings window's pages, in sidebar order.
enum class SettingsSection { general, appearance, account, about, agent, dictation, orgSettings, orgMembers };

namespace settingsrules {

QString sectionId(SettingsSection section);
std::optional<SettingsSection> sectionFromId(const QString& id);
QString sectionTitle(SettingsSection section);
QString sectionIcon(SettingsSection section);

// Always shown: general, appearance, account, about, agent, dictation.
QList<SettingsSection> personalSections();
// Below the organization's header: both pages for a manager, the members alone otherwise.
QList<SettingsSection> organizationSections(OrganizationMemberRole role);
// The sidebar's header over the organization pages: its name in capitals, or "ОРГАНИЗАЦИЯ".
QString organizationHeader(const QString& name);

// "1.4 (27)"; "1.0" and "1" stand in for missing values.
QString appVersion(const QString& shortVersion, const QString& build);
// The first 8 characters and "...", also for shorter ids.
QString shortOrganizationId(const QString& id);
// Whether "Сохранить" may rename: the text differs from the stored name and is not blank.
bool canSaveOrganizationName(const QString& editing, const QString& stored);
// Result texts that are errors contain "Ошибка" (case as written).
bool isErrorMessage(const QString& text);
// The account row's trailing text in the settings sheet: the current
// organization's name when the user holds a valid membership of it, else "Личный".
QString activeAccountLabel(const std::optional<User>& user, const std::optional<QString>& currentOrganizationId);

// A member row's texts.
QString memberInitial(const QString& email);
QString memberNameLine(const QString& email);
// "owner", "admin", "member", "invited" or "deleted": the views pick the role's colour by it.
QString roleKey(OrganizationMemberRole role);
QString roleLabel(OrganizationMemberRole role);

// The items of a member row's menu; none when the viewer may not manage or
// the member is the owner.
struct MemberMenu {
  bool shown = false;
  bool resendInvite = false;
  bool makeAdmin = false;
  bool makeMember = false;
};
MemberMenu memberMenu(bool viewerCanManage, OrganizationMemberRole memberRole);

// The confirmations name what they act on.
QString removeMemberMessage(const QString& email, const QString& organizationName);
QString deleteOrganizationMessage(const QString& organizationName);

// The models settings' icon for a model id: the provider's mark
// ("model-claude", "model-gemini", "model-openai", "model-grok"), or an empty
// text for the model's own symbol. Case-sensitive; the first rule that matches wins.
QString modelIconDrawing(const QString& modelId);

// Grey level (0–255) of a theme card's preview: background or foreground.
int themePreviewGrey(const QString& themeRaw, bool darkAppearance, bool foreground);

}  // namespace settingsrules
}  // namespace zorva
