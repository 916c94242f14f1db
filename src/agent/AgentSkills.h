#pragma once

#include "json/Json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zorva {

// Where a skill is shown on the skills page; the titles are the raw values.
enum class SkillCategory { coding, productivity, communication, media, smartHome, lifestyle, utility };

inline constexpr SkillCategory allSkillCategories[] = {
    SkillCategory::coding,    SkillCategory::productivity, SkillCategory::communication, SkillCategory::media,
    SkillCategory::smartHome, SkillCategory::lifestyle,    SkillCategory::utility};

QString skillCategoryTitle(SkillCategory category);
// The symbol name of the category's group header.
QString skillCategoryIcon(SkillCategory category);

// One entry of the runtime's skills list (identity: `name`).
struct AgentSkill {
  // What the skill still needs; an absent list is not an empty one.
  struct SkillMissing {
    std::optional<QStringList> bins;
    std::optional<QStringList> anyBins;
    std::optional<QStringList> env;
    std::optional<QStringList> config;
    std::optional<QStringList> os;

    static SkillMissing fromJson(const json::Object& o);
    QJsonObject toJson() const;
  };

  QString name;
  QString description;  // the runtime's own text
  std::optional<QString> emoji;
  bool eligible = false;
  bool disabled = false;
  std::optional<QString> source;
  std::optional<bool> bundled;
  std::optional<QString> homepage;
  std::optional<SkillMissing> missing;

  static AgentSkill fromJson(const json::Object& o);
  QJsonObject toJson() const;

  bool isReady() const { return eligible && !disabled; }
  // The Russian description for a known skill name, else the runtime's.
  QString localizedDescription() const;
  // Decided by keywords in the name and the runtime's description.
  SkillCategory category() const;
};

// The root of "skills list --json".
struct SkillsResponse {
  QList<AgentSkill> skills;
  static SkillsResponse fromJson(const json::Object& o);
  QJsonObject toJson() const;
};

// One search result of the skills marketplace (identity: `slug`).
struct MarketplaceSkill {
  QString slug;
  QString name;
  bool operator==(const MarketplaceSkill&) const = default;
};

namespace skills {

// The published list: the whisper skills left out, ready skills first, the
// runtime's order kept inside each part.
QList<AgentSkill> arranged(QList<AgentSkill> skills);

// The marketplace tool's output as results: lines holding "(" and not
// beginning with "-", columns split at two spaces, first column the slug and
// second the name.
QList<MarketplaceSkill> parseMarketplaceOutput(const QString& text);

// The instruction that asks the local agent to install what `skill` needs.
QString installPrompt(const AgentSkill& skill);

}  // namespace skills
}  // namespace zorva
