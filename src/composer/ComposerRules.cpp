/*
 * Holds the composer's decisions as functions of their arguments, with no link to a view model,
 * plus the constant table of input modes. The submit rules build on one another: the shortcut
 * first looks at the button's variant, then defers to the Return rule, which starts from canSend.
 */
#include "composer/ComposerRules.h"

namespace zorva::composer {

// Built on the first call and kept until the program ends, so references into it stay valid. None
// must stay first, as mode() falls back to the first entry.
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

// The agent section wins over an image being edited, and that image over the mode.
QString placeholder(bool agent, bool hasEditImage, InputMode m) {
  if (agent) return agentPlaceholder;
  if (hasEditImage) return editImagePlaceholder;
  return mode(m).placeholder;
}

bool hasText(const QString& text) { return !text.trimmed().isEmpty(); }

bool canSend(bool agent, const QString& text, bool hasAttachments) {
  // Attachments alone are enough in the chat but not for the agent: blank text with one file gives
  // true in the chat, false in the agent section.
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
  // Stricter than Return for the agent: while it works the variant is AgentStopAndSend, so the
  // shortcut does nothing although Return would send.
  if (sendVariant(agent, generating) != SendVariant::Send) return Submit::Nothing;
  return submitOnReturn(agent, text, hasAttachments, generating);
}

}  // namespace zorva::composer
