#include "composer/ComposerRules.h"

#include <cmath>

namespace zorva::composer {

const QList<ModeInfo>& modes() {
  static const QList<ModeInfo> table{
      {InputMode::None, {}, {}, QStringLiteral("Спросите что угодно"), {}, {}},
      {InputMode::CreateImage, QStringLiteral("paintbrush.pointed"), QStringLiteral("Изображение"),
       QStringLiteral("Опишите изображение"), QStringLiteral("Создать изображение"),
       QStringLiteral("Визуализируй что угодно")},
      {InputMode::Thinking, QStringLiteral("lightbulb"), QStringLiteral("Размышление"),
       QStringLiteral("Задайте сложный вопрос"), QStringLiteral("Размышление"),
       QStringLiteral("Думать дольше для лучших ответов")},
      {InputMode::DeepResearch, QStringLiteral("sparkle.magnifyingglass"), QStringLiteral("Анализ"),
       QStringLiteral("Получить детальный отчёт"), QStringLiteral("Глубокий анализ"),
       QStringLiteral("Получить детальный отчёт")},
      {InputMode::WebSearch, QStringLiteral("globe"), QStringLiteral("Поиск"), QStringLiteral("Найти в интернете"),
       QStringLiteral("Поиск в интернете"), QStringLiteral("Найти актуальные новости и информацию")},
      {InputMode::Study, QStringLiteral("book"), QStringLiteral("Обучение"), QStringLiteral("Чему хотите научиться?"),
       QStringLiteral("Учиться"), QStringLiteral("Изучить новую концепцию")},
  };
  return table;
}

const ModeInfo& mode(InputMode m) {
  for (const ModeInfo& info : modes())
    if (info.mode == m) return info;
  return modes().first();
}

QString placeholder(bool agent, bool hasEditImage, InputMode m) {
  if (agent) return agentPlaceholder;
  if (hasEditImage) return editImagePlaceholder;
  return mode(m).placeholder;
}

bool hasText(const QString& text) { return !text.trimmed().isEmpty(); }

bool canSend(bool agent, const QString& text, bool hasAttachments) {
  return hasText(text) || (!agent && hasAttachments);
}

SendVariant sendVariant(bool agent, bool generating) {
  if (!generating) return SendVariant::Send;
  return agent ? SendVariant::AgentStopAndSend : SendVariant::ChatStop;
}

Submit submitOnReturn(bool agent, const QString& text, bool hasAttachments, bool generating) {
  if (!canSend(agent, text, hasAttachments)) return Submit::Nothing;
  if (agent) return Submit::AgentSend;
  return generating ? Submit::Nothing : Submit::ChatSend;
}

Submit submitOnShortcut(bool agent, const QString& text, bool hasAttachments, bool generating) {
  if (sendVariant(agent, generating) != SendVariant::Send) return Submit::Nothing;
  return submitOnReturn(agent, text, hasAttachments, generating);
}

QString multiplierText(double multiplier) {
  const double rounded = std::round(multiplier);  // half away from zero
  if (std::abs(multiplier - rounded) < 0.05) return QStringLiteral("×%1").arg(static_cast<qint64>(rounded));
  return QStringLiteral("×") + QString::asprintf("%.1f", multiplier);
}

QString chatModelName(const QList<ModelInfo>& models, const QString& selectedId) {
  for (const ModelInfo& m : models)
    if (m.id == selectedId) return m.name;
  return QStringLiteral("Модель");
}

QList<MenuItem> chatModelItems(const QList<ModelInfo>& models) {
  QList<MenuItem> out;
  for (const ModelInfo& m : models) out.append({m.id, m.name});
  return out;
}

QList<MenuItem> agentModelItems(const QList<AgentModelOption>& available) {
  QList<MenuItem> out;
  for (const AgentModelOption& o : available)
    out.append({o.id, o.name + QStringLiteral("   ") + multiplierText(o.multiplier)});
  return out;
}

QString agentModelName(const QString& id, const QList<AgentModelOption>& available) {
  for (const AgentModelOption& o : available)
    if (o.id == id) return o.name;
  for (const AgentModelOption& o : agentmodels::modelOptions())
    if (o.id == id) return o.name;
  return id;
}

QList<MenuItem> thinkingLevelItems() {
  QList<MenuItem> out;
  for (const ThinkingLevel& l : agentmodels::thinkingLevels()) out.append({l.id, l.name});
  return out;
}

QString thinkingLevelName(const QString& id) {
  for (const ThinkingLevel& l : agentmodels::thinkingLevels())
    if (l.id == id) return l.name;
  return QStringLiteral("Думать");
}

}  // namespace zorva::composer
