/*
 * Holds the fixed tables of models and reasoning depths, with the lookups over them. modelOptions
 * is the single source: availableOptions filters its rows, supportedModelIds collects its ids, and
 * normalizedModel checks against that set. The tables are built on first use and then shared by
 * reference.
 */
#include "agent/AgentModelOptions.h"

#include <QStringList>

namespace zorva::agentmodels {

// Rows without a fourth value are not premium. The row of defaultModelId has to stay, since
// normalizedModel returns that id without looking it up.
const QList<AgentModelOption>& modelOptions() {
  static const QList<AgentModelOption> options = {
      {QStringLiteral("auto"), QStringLiteral("Авто"), 1.0},
      {QStringLiteral("grok-4-1-fast-non-reasoning-latest"), QStringLiteral("Grok 4.1 Fast"), 1.0},
      {QStringLiteral("grok-4.20"), QStringLiteral("Grok 4.2"), 11.0},
      {QStringLiteral("gpt-5.4"), QStringLiteral("GPT 5.4"), 21.6, true},
      {QStringLiteral("claude-sonnet-4-6"), QStringLiteral("Claude Sonnet 4.6"), 11.4},
      {QStringLiteral("claude-opus-4-6"), QStringLiteral("Claude Opus 4.7"), 19.0, true},
      {QStringLiteral("deepseek-v4-flash"), QStringLiteral("DeepSeek V4"), 0.6},
      {QStringLiteral("deepseek-v4-pro"), QStringLiteral("DeepSeek V4 Pro"), 7.8},
      {QStringLiteral("gemini-3.1-flash-lite-preview"), QStringLiteral("Gemini Flash 3.1"), 1.1},
      {QStringLiteral("gemini-3.1-pro-preview-customtools"), QStringLiteral("Gemini Pro 3.1"), 23.8, true},
      {QStringLiteral("gpt-5.4-codex"), QStringLiteral("GPT Codex"), 11.4},
  };
  return options;
}

// Walks the table rather than the given ids, which fixes the order and drops unknown or repeated
// ids: "gpt-5.4", "x", "auto" gives the rows auto, gpt-5.4.
QList<AgentModelOption> availableOptions(const QStringList& availableIds) {
  QList<AgentModelOption> result;
  for (const AgentModelOption& option : modelOptions())
    if (availableIds.contains(option.id)) result << option;
  return result;
}

const QSet<QString>& supportedModelIds() {
  static const QSet<QString> ids = [] {
    QSet<QString> all;
    for (const AgentModelOption& option : modelOptions()) all.insert(option.id);
    return all;
  }();
  return ids;
}

// The comparison is exact and case-sensitive, so "GPT-5.4" ends at the default. "gemini-2.5-flash"
// is no longer in the table; without its own line it would also fall to the default instead of its
// successor.
QString normalizedModel(const std::optional<QString>& id) {
  if (!id) return defaultModelId;
  if (*id == QLatin1String("deepseek-chat")) return defaultModelId;
  if (*id == QLatin1String("grok-4-fast-non-reasoning-latest")) return QStringLiteral("grok-4-1-fast-non-reasoning-latest");
  if (*id == QLatin1String("gemini-2.5-flash")) return QStringLiteral("gemini-3.1-flash-lite-preview");
  if (supportedModelIds().contains(*id)) return *id;
  return defaultModelId;
}

const QList<ThinkingLevel>& thinkingLevels() {
  static const QList<ThinkingLevel> levels = {
      {QStringLiteral("off"), QStringLiteral("Без размышлений"), QStringLiteral("bolt")},
      {QStringLiteral("minimal"), QStringLiteral("Минимальное"), QStringLiteral("bolt.fill")},
      {QStringLiteral("low"), QStringLiteral("Быстрое"), QStringLiteral("hare")},
      {QStringLiteral("medium"), QStringLiteral("Среднее"), QStringLiteral("brain")},
      {QStringLiteral("high"), QStringLiteral("Глубокое"), QStringLiteral("brain.head.profile")},
      {QStringLiteral("xhigh"), QStringLiteral("Максимальное"), QStringLiteral("flame")},
  };
  return levels;
}

}  // namespace zorva::agentmodels
