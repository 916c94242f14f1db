/*
 * Maps a tool call's name, arguments and progress to the symbols, labels and phrases that the
 * views show. Constant tables hold the wording, and small helpers search them from the top, so the
 * first matching row wins. The table lookups put the received name in lower case first, while the
 * argument summary and the media test compare it as it stands. The streaming status also looks at
 * the message: whether it has text, and which of its calls are still open. Nothing here keeps
 * state between calls, and a name found in no table gets a fallback.
 */
#include "agentviewmodel/AgentToolDisplay.h"

#include "designsystem/TextGraphemes.h"

#include <QJsonDocument>
#include <QSet>

#include <initializer_list>
#include <utility>

namespace zorva::agentdisplay {

namespace {

// The string under `key`; empty when it is missing or not a string.
QString stringAt(const QJsonObject& arguments, const char* key) {
  const QJsonValue value = arguments.value(QLatin1String(key));
  return value.isString() ? value.toString() : QString();
}

bool hasString(const QJsonObject& arguments, const char* key) {
  return arguments.value(QLatin1String(key)).isString();
}

// Cuts by user-perceived characters, so an emoji built from several code units is not split; a
// missing or non-string value gives an empty string.
QString firstOf(const QJsonObject& arguments, const char* key, int characters) {
  return design::truncateGraphemes(stringAt(arguments, key), characters);
}

}  // namespace

// The first rule that fits the name returns, and a rule whose field is missing gives an empty
// string. The JSON at the end is for names without a rule, not for a known tool with unexpected
// arguments.
QString formatToolArguments(const QString& name, const QJsonObject& arguments) {
  if (name == QLatin1String("exec")) return stringAt(arguments, "command");
  if (name == QLatin1String("write") || name == QLatin1String("read") || name == QLatin1String("edit"))
    return stringAt(arguments, "path");
  if (name == QLatin1String("apply_patch")) return firstOf(arguments, "patch", 80);
  if (name == QLatin1String("web_search") || name == QLatin1String("web_fetch")) {
    // The choice rests on whether "query" is a string, not on whether it has text: an empty query
    // is still shown, as an empty summary, and the URL is not used in its place.
    return hasString(arguments, "query") ? stringAt(arguments, "query") : stringAt(arguments, "url");
  }
  if (name == QLatin1String("browser")) {
    const QString action = stringAt(arguments, "action");
    const QString url = stringAt(arguments, "url");
    // A URL wins over typed text, and here emptiness decides. The action "type" with the text
    // "hello" reads: type "hello". With neither field the action stands alone.
    if (!url.isEmpty()) return action + QLatin1Char(' ') + url;
    const QString text = stringAt(arguments, "text");
    if (!text.isEmpty()) return action + QStringLiteral(" \"") + design::truncateGraphemes(text, 40) + QLatin1Char('"');
    return action;
  }
  if (name == QLatin1String("image_generate") || name == QLatin1String("video_generate") ||
      name == QLatin1String("dedavur_video"))
    return firstOf(arguments, "prompt", 60);
  if (name == QLatin1String("dedavur_tts")) return firstOf(arguments, "text", 60);
  if (name == QLatin1String("sessions_spawn")) {
    return hasString(arguments, "task") ? firstOf(arguments, "task", 60) : stringAt(arguments, "agentId");
  }
  // toJson() returns UTF-8 bytes, so they must be decoded as UTF-8 for text outside ASCII to
  // survive.
  return QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact));
}

}  // namespace zorva::agentdisplay

namespace zorva::agentdisplay {

namespace {

// One symbol for several tool names. The names must be written in lower case, because among()
// compares them exactly with a name already put in lower case; a capital letter in a row would
// make it unreachable.
struct IconRow {
  std::initializer_list<const char*> names;
  const char* icon;
};

// The symbols of the inline row; the side panel's table is the same without
// "apply_patch".
const IconRow kToolIcons[] = {
    {{"bash", "shell", "execute", "exec"}, "terminal"},
    {{"read", "read_file"}, "doc.text"},
    {{"write", "write_file", "edit"}, "doc.badge.plus"},
    {{"web_search", "search"}, "magnifyingglass"},
    {{"glob", "find"}, "folder.badge.magnifyingglass"},
    {{"grep"}, "text.magnifyingglass"},
    {{"image_generate"}, "photo"},
    {{"video_generate", "dedavur_video"}, "video"},
    {{"tts", "dedavur_tts"}, "speaker.wave.2"},
    {{"music_generate"}, "music.note"},
    {{"browser"}, "globe"},
    {{"web_fetch"}, "arrow.down.doc"},
    {{"apply_patch"}, "doc.badge.gearshape"},
    {{"sessions_spawn", "subagents"}, "person.2"},
};

const std::pair<const char*, const char*> kInlineLabels[] = {
    {"exec", "Ran command"},        {"read", "Read file"},           {"write", "Wrote file"},
    {"edit", "Edited file"},        {"apply_patch", "Applied patch"}, {"web_search", "Searched web"},
    {"web_fetch", "Fetched page"},  {"glob", "Found files"},          {"grep", "Searched code"},
    {"browser", "Browsed"},         {"image_generate", "Generated image"}, {"video_generate", "Generated video"},
    {"music_generate", "Generated music"}, {"dedavur_tts", "Text to speech"}, {"sessions_spawn", "Ran agent"},
};

// A row of the status line. The phrase holds Cyrillic and has to be read with fromUtf8(), while
// the names and symbols are plain ASCII and go through QLatin1String.
struct StatusRow {
  std::initializer_list<const char*> names;
  const char* icon;
  const char* text;
  StatusColor color;
};

const StatusRow kStatusRows[] = {
    {{"image_generate"}, "photo", "Генерация изображения", StatusColor::accent},
    {{"video_generate", "dedavur_video"}, "video", "Генерация видео", StatusColor::accent},
    {{"music_generate"}, "music.note", "Генерация музыки", StatusColor::accent},
    {{"dedavur_tts"}, "speaker.wave.2", "Озвучка текста", StatusColor::accent},
    {{"dedavur_sound_effect"}, "waveform", "Создание звукового эффекта", StatusColor::accent},
    {{"browser"}, "globe", "Просмотр веб-страницы", StatusColor::blue},
    {{"web_search"}, "magnifyingglass", "Поиск в интернете", StatusColor::blue},
    {{"web_fetch"}, "arrow.down.doc", "Загрузка страницы", StatusColor::blue},
    {{"exec"}, "terminal", "Выполнение команды", StatusColor::green},
    {{"read"}, "doc.text", "Чтение файла", StatusColor::tertiary},
    {{"write", "edit", "apply_patch"}, "doc.badge.gearshape", "Редактирование файла", StatusColor::orange},
    {{"sessions_spawn"}, "person.2", "Запуск суб-агента", StatusColor::accent},
};

struct ChipRow {
  const char* name;
  const char* icon;
  const char* label;
};

const ChipRow kChipRows[] = {
    {"image_generate", "photo", "Генерация изображения"},
    {"video_generate", "video", "Генерация видео"},
    {"music_generate", "music.note", "Генерация музыки"},
    {"dedavur_tts", "speaker.wave.2", "Озвучка"},
    {"dedavur_sound_effect", "gearshape", "Звуковой эффект"},
};

const char* const kFallbackIcon = "gearshape";

bool among(const QString& lower, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (lower == QLatin1String(n)) return true;
  return false;
}

QString iconFrom(const QString& toolName, bool withApplyPatch) {
  const QString lower = toolName.toLower();
  // This test has to come before the shared table is searched, since the table does have a row for
  // "apply_patch". It lets one table serve both views.
  if (!withApplyPatch && lower == QLatin1String("apply_patch")) return QLatin1String(kFallbackIcon);
  for (const IconRow& row : kToolIcons)
    if (among(lower, row.names)) return QLatin1String(row.icon);
  return QLatin1String(kFallbackIcon);
}

// Null means either that no tool is named or that the tool has no row; chipIcon() and chipLabel()
// treat both alike. A non-null result points into the static table, so it needs no owner and stays
// valid.
const ChipRow* chipRow(const std::optional<QString>& toolName) {
  if (!toolName) return nullptr;
  const QString lower = toolName->toLower();
  for (const ChipRow& row : kChipRows)
    if (lower == QLatin1String(row.name)) return &row;
  return nullptr;
}

const QString kNoReply = QStringLiteral("NO_REPLY");

}  // namespace

QString inlineIcon(const QString& toolName) { return iconFrom(toolName, true); }
QString sidebarIcon(const QString& toolName) { return iconFrom(toolName, false); }

QString inlineLabel(const QString& toolName) {
  const QString lower = toolName.toLower();
  for (const auto& [name, label] : kInlineLabels)
    if (lower == QLatin1String(name)) return QString::fromUtf8(label);
  // The name is returned with its original capitals; the lower-case copy serves for matching.
  return toolName;
}

bool opensAsDiff(const QString& toolName) { return among(toolName.toLower(), {"edit", "write", "apply_patch"}); }

QString statusColorName(StatusColor color) {
  switch (color) {
    case StatusColor::tertiary: return QStringLiteral("tertiary");
    case StatusColor::accent: return QStringLiteral("accent");
    case StatusColor::blue: return QStringLiteral("blue");
    case StatusColor::green: return QStringLiteral("green");
    case StatusColor::orange: return QStringLiteral("orange");
  }
  // Reached for a value outside the enumerators. Leaving "default" out of the switch lets the
  // compiler warn when a new colour has no case.
  return QStringLiteral("tertiary");
}

// Three stages in order: nothing has arrived yet, a call is open, or no call is open. The first
// test needs both text and calls to be empty, so a reply that starts with a tool call goes
// straight to that tool's phrase.
std::optional<StreamingStatus> streamingStatus(const AgentMessage& message) {
  if (message.text.isEmpty() && message.toolCalls.isEmpty())
    return StreamingStatus{QStringLiteral("brain"), QStringLiteral("Анализирую запрос"), StatusColor::tertiary};
  const AgentToolCall* running = nullptr;
  // Searched from the end so that the latest open call is named. With "exec" open and a later
  // "read" already complete, the line still speaks of "exec"; with both open, it speaks of "read".
  for (auto call = message.toolCalls.crbegin(); call != message.toolCalls.crend(); ++call)
    if (!call->isComplete) {
      running = &*call;
      break;
    }
  if (!running) {
    // Without calls the message must have text by now, because the first test has returned
    // otherwise, and the text speaks for itself. With calls, all of them are complete and the
    // answer is still being written.
    if (message.toolCalls.isEmpty()) return std::nullopt;
    return StreamingStatus{QStringLiteral("text.bubble"), QStringLiteral("Формирую ответ"), StatusColor::tertiary};
  }
  const QString lower = running->name.toLower();
  for (const StatusRow& row : kStatusRows)
    if (among(lower, row.names))
      return StreamingStatus{QLatin1String(row.icon), QString::fromUtf8(row.text), row.color};
  return StreamingStatus{QLatin1String(kFallbackIcon), QStringLiteral("Выполняю ") + running->name,
                         StatusColor::tertiary};
}

QString chipIcon(const std::optional<QString>& toolName) {
  const ChipRow* row = chipRow(toolName);
  return QLatin1String(row ? row->icon : kFallbackIcon);
}

QString chipLabel(const std::optional<QString>& toolName) {
  const ChipRow* row = chipRow(toolName);
  return row ? QString::fromUtf8(row->label) : QStringLiteral("Агент работает");
}

bool isMediaTool(const QString& toolName) {
  // Built on the first call and kept. The lookup is case-sensitive, so a name must arrive exactly
  // as written here to count.
  static const QSet<QString> names{QStringLiteral("image_generate"), QStringLiteral("video_generate"),
                                   QStringLiteral("dedavur_video"),  QStringLiteral("music_generate"),
                                   QStringLiteral("dedavur_tts"),    QStringLiteral("dedavur_sound_effect")};
  return names.contains(toolName);
}

bool hasMediaToolInProgress(const AgentMessage& message) {
  for (const AgentToolCall& call : message.toolCalls)
    if (!call.isComplete && isMediaTool(call.name)) return true;
  return false;
}

QString replyText(const QString& text) {
  if (!text.contains(kNoReply)) return text.trimmed();
  QString out = text;
  // The order matters: the marker goes first together with one neighbouring line feed, then on its
  // own. A marker alone on the line between "a" and "b" leaves the two on adjoining lines;
  // removing the bare marker first would leave a blank line between them.
  out.remove(QStringLiteral("\nNO_REPLY")).remove(QStringLiteral("NO_REPLY\n")).remove(kNoReply);
  return out.trimmed();
}

QString eventText(const QString& content) {
  if (!content.contains(kNoReply)) return content.trimmed();
  // Line feeds around a marker inside the text stay here; trimming takes off those at the ends.
  QString out = content;
  return out.remove(kNoReply).trimmed();
}

}  // namespace zorva::agentdisplay
