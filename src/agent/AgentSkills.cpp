/*
 * Reads and writes skills as JSON, sorts them into categories, orders them for display, parses a
 * text listing of further skills and words the request that installs one. Two static tables drive
 * the lookups: one maps a skill name to a Russian description, the other holds ordered keyword
 * rules. category() searches the original name and description, not the translation, so changing a
 * translated text does not move a skill to another category. The tables are built on first use and
 * only read afterwards.
 */
#include "agent/AgentSkills.h"

#include <QHash>

namespace zorva {

// There is no default case, so a compiler with switch warnings on points here when a category is
// added. The empty string after the switch is reached only by a value without a case.
QString skillCategoryTitle(SkillCategory category) {
  switch (category) {
    case SkillCategory::coding: return QStringLiteral("Разработка");
    case SkillCategory::productivity: return QStringLiteral("Продуктивность");
    case SkillCategory::communication: return QStringLiteral("Общение");
    case SkillCategory::media: return QStringLiteral("Медиа");
    case SkillCategory::smartHome: return QStringLiteral("Умный дом");
    case SkillCategory::lifestyle: return QStringLiteral("Стиль жизни");
    case SkillCategory::utility: return QStringLiteral("Утилиты");
  }
  return {};
}

// These are icon names and not text for the user, so they stay untranslated. A new category needs
// an entry here as well as in skillCategoryTitle().
QString skillCategoryIcon(SkillCategory category) {
  switch (category) {
    case SkillCategory::coding: return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case SkillCategory::productivity: return QStringLiteral("checkmark.circle");
    case SkillCategory::communication: return QStringLiteral("bubble.left.and.bubble.right");
    case SkillCategory::media: return QStringLiteral("photo.stack");
    case SkillCategory::smartHome: return QStringLiteral("house");
    case SkillCategory::lifestyle: return QStringLiteral("leaf");
    case SkillCategory::utility: return QStringLiteral("wrench.and.screwdriver");
  }
  return {};
}

// The values fill the struct by position, so they must follow the order in which the members are
// declared. They are all read as the same type, so swapping two lines would still compile and put,
// say, bins into anyBins.
AgentSkill::SkillMissing AgentSkill::SkillMissing::fromJson(const json::Object& o) {
  return {o.optional<QStringList>(QStringLiteral("bins")), o.optional<QStringList>(QStringLiteral("anyBins")),
          o.optional<QStringList>(QStringLiteral("env")), o.optional<QStringList>(QStringLiteral("config")),
          o.optional<QStringList>(QStringLiteral("os"))};
}

QJsonObject AgentSkill::SkillMissing::toJson() const {
  return json::Writer()
      .set(QStringLiteral("bins"), bins)
      .set(QStringLiteral("anyBins"), anyBins)
      .set(QStringLiteral("env"), env)
      .set(QStringLiteral("config"), config)
      .set(QStringLiteral("os"), os);
}

// Name, description, eligible and disabled are asked for as required. The rest may be absent, so
// code that uses them has to test first, as installPrompt() does with homepage.
AgentSkill AgentSkill::fromJson(const json::Object& o) {
  AgentSkill skill;
  skill.name = o.required<QString>(QStringLiteral("name"));
  skill.description = o.required<QString>(QStringLiteral("description"));
  skill.emoji = o.optional<QString>(QStringLiteral("emoji"));
  skill.eligible = o.required<bool>(QStringLiteral("eligible"));
  skill.disabled = o.required<bool>(QStringLiteral("disabled"));
  skill.source = o.optional<QString>(QStringLiteral("source"));
  skill.bundled = o.optional<bool>(QStringLiteral("bundled"));
  skill.homepage = o.optional<QString>(QStringLiteral("homepage"));
  skill.missing = o.optional<SkillMissing>(QStringLiteral("missing"));
  return skill;
}

// Writes the same nine keys that fromJson() reads; a new field has to be added in both places to
// survive a round trip.
QJsonObject AgentSkill::toJson() const {
  return json::Writer()
      .set(QStringLiteral("name"), name)
      .set(QStringLiteral("description"), description)
      .set(QStringLiteral("emoji"), emoji)
      .set(QStringLiteral("eligible"), eligible)
      .set(QStringLiteral("disabled"), disabled)
      .set(QStringLiteral("source"), source)
      .set(QStringLiteral("bundled"), bundled)
      .set(QStringLiteral("homepage"), homepage)
      .set(QStringLiteral("missing"), missing);
}

SkillsResponse SkillsResponse::fromJson(const json::Object& o) {
  return {o.required<QList<AgentSkill>>(QStringLiteral("skills"))};
}

QJsonObject SkillsResponse::toJson() const { return json::Writer().set(QStringLiteral("skills"), skills); }

namespace {

// Keyed by the exact, case-sensitive skill name. The local static is built on the first call, once
// even if several threads arrive together, and is then handed out by reference without a copy.
const QHash<QString, QString>& translations() {
  static const QHash<QString, QString> table{
      {QStringLiteral("1password"), QStringLiteral("Управление паролями через 1Password CLI")},
      {QStringLiteral("apple-notes"), QStringLiteral("Управление Заметками Apple: создание, поиск, редактирование и экспорт")},
      {QStringLiteral("apple-reminders"), QStringLiteral("Управление Напоминаниями Apple: списки, даты, фильтры")},
      {QStringLiteral("bear-notes"), QStringLiteral("Создание и поиск заметок в Bear через CLI")},
      {QStringLiteral("blogwatcher"), QStringLiteral("Мониторинг блогов и RSS/Atom лент на обновления")},
      {QStringLiteral("blucli"), QStringLiteral("Управление BluOS: воспроизведение, группировка, громкость")},
      {QStringLiteral("bluebubbles"), QStringLiteral("Отправка и управление iMessage через BlueBubbles")},
      {QStringLiteral("camsnap"), QStringLiteral("Захват кадров и клипов с RTSP/ONVIF камер")},
      {QStringLiteral("zudohub"), QStringLiteral("Поиск, установка и публикация навыков на ZudoHub")},
      {QStringLiteral("coding-agent"), QStringLiteral("Запуск Codex CLI, Claude Code или Pi Agent для программирования")},
      {QStringLiteral("eightctl"), QStringLiteral("Управление матрасом Eight Sleep: температура, будильники, расписания")},
      {QStringLiteral("gemini"), QStringLiteral("Gemini CLI для вопросов, резюме и генерации")},
      {QStringLiteral("gifgrep"), QStringLiteral("Поиск GIF, скачивание и извлечение кадров")},
      {QStringLiteral("github"), QStringLiteral("Работа с GitHub: issues, PR, CI, API через gh CLI")},
      {QStringLiteral("gog"), QStringLiteral("Google Workspace: Gmail, Календарь, Диск, Контакты, Таблицы, Документы")},
      {QStringLiteral("goplaces"), QStringLiteral("Поиск мест через Google Places API")},
      {QStringLiteral("healthcheck"), QStringLiteral("Аудит безопасности, проверка обновлений, мониторинг системы")},
      {QStringLiteral("himalaya"), QStringLiteral("Управление email через IMAP/SMTP: чтение, отправка, поиск, папки")},
      {QStringLiteral("imsg"), QStringLiteral("iMessage/SMS: список чатов, история, отправка сообщений")},
      {QStringLiteral("local-places"), QStringLiteral("Поиск ресторанов, кафе и других мест поблизости")},
      {QStringLiteral("mcporter"), QStringLiteral("Управление MCP серверами: настройка, авторизация, вызовы")},
      {QStringLiteral("model-usage"), QStringLiteral("Статистика использования моделей и затрат")},
      {QStringLiteral("nano-banana-pro"), QStringLiteral("Генерация и редактирование изображений через Gemini 3 Pro")},
      {QStringLiteral("nano-pdf"), QStringLiteral("Редактирование PDF с помощью естественного языка")},
      {QStringLiteral("notion"), QStringLiteral("Notion API: страницы, базы данных, блоки")},
      {QStringLiteral("obsidian"), QStringLiteral("Работа с хранилищем Obsidian и автоматизация через CLI")},
      {QStringLiteral("openai-image-gen"), QStringLiteral("Пакетная генерация изображений через OpenAI API")},
      {QStringLiteral("openhue"), QStringLiteral("Управление светом Philips Hue: лампы, сцены")},
      {QStringLiteral("oracle"), QStringLiteral("Oracle CLI для промптов, сессий и работы с файлами")},
      {QStringLiteral("ordercli"), QStringLiteral("Проверка статуса заказов на Foodora")},
      {QStringLiteral("peekaboo"), QStringLiteral("Захват и автоматизация интерфейса macOS")},
      {QStringLiteral("sag"), QStringLiteral("Озвучка текста через ElevenLabs (text-to-speech)")},
      {QStringLiteral("session-logs"), QStringLiteral("Поиск и анализ логов предыдущих сессий")},
      {QStringLiteral("sherpa-onnx-tts"), QStringLiteral("Локальная озвучка текста без интернета")},
      {QStringLiteral("skill-creator"), QStringLiteral("Создание и обновление навыков для ZudoVada")},
      {QStringLiteral("slack"), QStringLiteral("Управление Slack: сообщения, реакции, закрепление")},
      {QStringLiteral("songsee"), QStringLiteral("Визуализация аудио: спектрограммы и анализ")},
      {QStringLiteral("sonoscli"), QStringLiteral("Управление колонками Sonos: воспроизведение, громкость, группы")},
      {QStringLiteral("spotify-player"), QStringLiteral("Управление Spotify: поиск, воспроизведение, плейлисты")},
      {QStringLiteral("summarize"), QStringLiteral("Резюмирование URL, подкастов и файлов (транскрипция видео)")},
      {QStringLiteral("things-mac"), QStringLiteral("Управление Things 3: задачи, проекты, инбокс")},
      {QStringLiteral("tmux"), QStringLiteral("Управление tmux: отправка команд и чтение вывода")},
      {QStringLiteral("trello"), QStringLiteral("Управление Trello: доски, списки, карточки")},
      {QStringLiteral("video-frames"), QStringLiteral("Извлечение кадров и клипов из видео через ffmpeg")},
      {QStringLiteral("voice-call"), QStringLiteral("Голосовые звонки через ZudoVada")},
      {QStringLiteral("wacli"), QStringLiteral("Отправка сообщений WhatsApp и поиск по истории")},
      {QStringLiteral("weather"), QStringLiteral("Текущая погода и прогноз (без API ключа)")},
      {QStringLiteral("xurl"), QStringLiteral("Запросы к X (Twitter) API")},
      {QStringLiteral("zorvaai-studio"), QStringLiteral("Генерация изображений, видео и музыки через 50+ AI моделей DedavUR")},
  };
  return table;
}

struct KeywordRule {
  SkillCategory category;
  QStringList keywords;
};

// The order of the rules is their priority, since category() returns at the first hit. Keywords
// must be lower case because they are compared with lower-cased text. They match as substrings:
// "whats" finds WhatsApp, but a short one such as "hue" or "tts" can also hit inside a longer
// word.
const QList<KeywordRule>& keywordRules() {
  static const QList<KeywordRule> rules{
      {SkillCategory::coding, {"code", "github", "coding", "build"}},
      {SkillCategory::productivity, {"note", "notion", "obsidian", "bear", "things", "remind", "trello"}},
      {SkillCategory::communication, {"message", "slack", "whats", "mail", "voice", "call"}},
      {SkillCategory::media,
       {"image", "video", "audio", "music", "spotify", "photo", "camera", "whisper", "tts", "speech", "banana"}},
      {SkillCategory::smartHome, {"hue", "sonos", "eight", "blu"}},
      {SkillCategory::lifestyle, {"weather", "place", "order", "food"}},
  };
  return rules;
}

// Spaces, tabs and the other space separators, but not line breaks.
bool isBlank(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

// Moves two marks inwards and copies once. For a text of three spaces the first loop ends at 3,
// the second does not run, and the result is empty.
QString trimBlanks(const QString& text) {
  qsizetype from = 0;
  qsizetype to = text.size();
  while (from < to && isBlank(text.at(from))) ++from;
  while (to > from && isBlank(text.at(to - 1))) --to;
  return text.mid(from, to - from);
}

}  // namespace

// A skill without an entry in the table keeps the description it came with.
QString AgentSkill::localizedDescription() const { return translations().value(name, description); }

// The space between name and description keeps a keyword from matching across the seam. For
// example, "bluebubbles" with "Send iMessage" contains both "message" and "blu"; the communication
// rule stands before the smartHome one, so the skill is communication.
SkillCategory AgentSkill::category() const {
  const QString text = (name + QLatin1Char(' ') + description).toLower();
  for (const KeywordRule& rule : keywordRules()) {
    for (const QString& keyword : rule.keywords)
      if (text.contains(keyword)) return rule.category;
  }
  // Utility has no keywords of its own; it collects what no rule matched.
  return SkillCategory::utility;
}

namespace skills {

// Takes the list by value, so the caller's own list is left as it was. Two skills are left out by
// exact name, then the ready ones move to the front. The partition is stable: A (not ready), B
// (ready), C (not ready), D (ready) becomes B, D, A, C.
QList<AgentSkill> arranged(QList<AgentSkill> list) {
  list.removeIf([](const AgentSkill& s) {
    return s.name == QLatin1String("openai-whisper") || s.name == QLatin1String("openai-whisper-api");
  });
  std::stable_partition(list.begin(), list.end(), [](const AgentSkill& s) { return s.isReady(); });
  return list;
}

QList<MarketplaceSkill> parseMarketplaceOutput(const QString& text) {
  QList<MarketplaceSkill> results;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    // A result line is known by its opening parenthesis; lines without one, or beginning with a
    // dash, are passed over.
    if (!line.contains(QLatin1Char('(')) || line.startsWith(QLatin1Char('-'))) continue;
    QStringList pieces;
    // Two or more spaces part the columns, while a single space stays inside one. A gap of three
    // leaves a stray space that the trim removes, and a gap of four leaves an empty piece that is
    // dropped, so uneven padding gives the same columns.
    for (const QString& piece : trimBlanks(line).split(QStringLiteral("  "))) {
      const QString trimmed = trimBlanks(piece);
      if (!trimmed.isEmpty()) pieces.append(trimmed);
    }
    // The first two columns make the result and later ones are ignored. The size test keeps at(1)
    // in range when a line has a single column.
    if (pieces.size() >= 2) results.append({pieces.at(0), pieces.at(1)});
  }
  return results;
}

// Builds a Russian request to the agent from what the skill lacks. Each middle sentence appears
// only when its list or link is present and not empty, so a skill with none of them gets just the
// first line and the closing advice. Of the missing items only bins and env are named; anyBins,
// config and os do not show up in the text.
QString installPrompt(const AgentSkill& skill) {
  QString text = QStringLiteral("Установи навык \"") + skill.name + QStringLiteral("\" для ZudoVada агента.\n");
  // An absent value becomes an empty struct, so the tests below need to look only at the single
  // lists.
  const AgentSkill::SkillMissing missing = skill.missing.value_or(AgentSkill::SkillMissing{});
  if (missing.bins && !missing.bins->isEmpty())
    text += QStringLiteral("Нужно установить CLI: ") + missing.bins->join(QStringLiteral(", ")) + QStringLiteral(".\n");
  if (missing.env && !missing.env->isEmpty())
    text += QStringLiteral("Нужно настроить переменные окружения: ") + missing.env->join(QStringLiteral(", ")) +
            QStringLiteral(".\n");
  if (skill.homepage && !skill.homepage->isEmpty())
    text += QStringLiteral("Документация: ") + *skill.homepage + QLatin1Char('\n');
  text += QStringLiteral(
      "Попробуй brew install, pipx install, cargo install, npm install -g или другой подходящий менеджер пакетов. "
      "После установки проверь что команда доступна через which.");
  return text;
}

}  // namespace skills
}  // namespace zorva
