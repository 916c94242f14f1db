/*
 * Tails a growing file of JSON lines and turns new records into events for one handler. start()
 * sets the read offset, and a timer that renews itself calls pollOnce(), which cuts whole lines
 * from the new bytes for parseLine(). That drops repeated ids and passes assistant messages and
 * tool results on to be reported through emitEvent(). The handler doubles as the running flag:
 * stop() empties it, and the loops check it because a handler may call stop() itself.
 */
#include "agent/AgentSessionWatcher.h"

#include "agent/AgentPaths.h"
#include "agent/RuntimeCommands.h"
#include "platform/Clock.h"
#include "platform/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <QUuid>

#include <cmath>

namespace zorva {

namespace {

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// Checks the extension first, so the disk is asked only about words that could be media. Just the
// part after the last slash counts: /tmp/v1.2/readme has no dot there and is refused, while
// /tmp/Cat.PNG passes as png if it exists.
bool isMediaPath(const QString& word) {
  static const QStringList extensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                      QStringLiteral("webp"), QStringLiteral("gif"),  QStringLiteral("mp4"),
                                      QStringLiteral("mov"),  QStringLiteral("webm"), QStringLiteral("mp3"),
                                      QStringLiteral("wav"),  QStringLiteral("m4a")};
  const QString last = word.section(QLatin1Char('/'), -1);
  const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return false;
  return extensions.contains(last.mid(dot + 1).toLower()) && QFileInfo::exists(word);
}

QString trimHorizontal(const QString& line) {
  auto isHorizontal = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
  qsizetype start = 0, end = line.size();
  while (start < end && isHorizontal(line.at(start))) ++start;
  while (end > start && isHorizontal(line.at(end - 1))) --end;
  return line.mid(start, end - start);
}

// Removes all quotes at both ends, paired or not, so '/tmp/a.png and "/tmp/a.png" both give
// /tmp/a.png; quotes inside the word stay.
QString stripQuotes(QString word) {
  auto isQuote = [](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); };
  while (!word.isEmpty() && isQuote(word.front())) word.remove(0, 1);
  while (!word.isEmpty() && isQuote(word.back())) word.chop(1);
  return word;
}

}  // namespace

AgentSessionWatcher::AgentSessionWatcher(QString sessionId, Clock& clock, QObject* parent)
    : QObject(parent), sessionId_(std::move(sessionId)), clock_(clock) {
  // The id becomes a file name: one that could reach another folder is
  // never read.
  if (runtimecommands::isSessionId(sessionId_))
    sessionFilePath_ = AgentPaths::transcriptsDirectory() + QLatin1Char('/') + sessionId_ + QStringLiteral(".jsonl");
  else
    logLine(QStringLiteral("[AgentSessionWatcher] Refused session id"));
}

// The scheduled callback captures this, so a pending timer has to be cancelled before the object
// goes.
AgentSessionWatcher::~AgentSessionWatcher() { stop(); }

// Calling it again replaces the handler and restarts from the file's present end; the ids already
// seen are kept from the earlier run.
void AgentSessionWatcher::start(std::function<void(const AgentSessionEvent&)> onEvent) {
  stop();
  handler_ = std::move(onEvent);
  const QFileInfo info(sessionFilePath_);
  // A file that does not exist yet gives offset 0, so once it appears it is read from its first
  // byte.
  readOffset_ = !sessionFilePath_.isEmpty() && info.exists() ? info.size() : 0;
  pollOnce();
  scheduleNext();
}

void AgentSessionWatcher::stop() {
  if (timer_) clock_.cancel(*timer_);
  timer_.reset();
  handler_ = nullptr;
}

void AgentSessionWatcher::scheduleNext() {
  if (!handler_) return;
  timer_ = clock_.schedule(std::chrono::milliseconds(100), this, [this] {
    // The timer has fired, so its id is forgotten before the handler can run. A stop() from there
    // has nothing to cancel, and the scheduleNext() below finds no handler and ends the chain.
    timer_.reset();
    pollOnce();
    scheduleNext();
  });
}

void AgentSessionWatcher::pollOnce() {
  if (!handler_ || sessionFilePath_.isEmpty()) return;
  QFile file(sessionFilePath_);
  if (!file.exists() || !file.open(QIODevice::ReadOnly)) return;
  if (file.size() < readOffset_) return;  // shorter than what was read: wait until it grows again
  if (!file.seek(readOffset_)) {
    logLine(u"[AgentSessionWatcher] Read error: %1", file.errorString());
    return;
  }
  const QByteArray bytes = file.readAll();
  // Bytes after the last line feed are an unfinished record and wait for the next poll. With
  // offset 100 and new bytes {"a":1}, a feed and {"b", the feed is at index 7, so the offset
  // becomes 108 and {"b" is read again. Cutting at a feed also keeps UTF-8 characters whole, as
  // that byte never occurs inside one.
  const qsizetype lastFeed = bytes.lastIndexOf('\n');
  if (lastFeed < 0) return;
  readOffset_ += lastFeed + 1;
  const QByteArray consumed = bytes.left(lastFeed + 1);
  auto decoder = QStringDecoder(QStringDecoder::Utf8);
  const QString text = decoder.decode(consumed);
  if (decoder.hasError()) return;
  for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (!handler_) return;  // stopped by a handler
    parseLine(line.toUtf8());
  }
}

void AgentSessionWatcher::emitEvent(const AgentSessionEvent& event) {
  if (handler_) handler_(event);
}

void AgentSessionWatcher::parseLine(const QByteArray& line) {
  const QJsonDocument document = QJsonDocument::fromJson(line);
  if (!document.isObject()) return;
  const QJsonObject record = document.object();
  const QJsonValue type = record.value(QStringLiteral("type"));
  if (!type.isString()) return;
  const QJsonValue id = record.value(QStringLiteral("id"));
  if (id.isString()) {
    // Ids are remembered before the type is looked at, so a record that comes twice yields its
    // events once. Records without a string id are not checked.
    if (processedMessageIds_.contains(id.toString())) return;
    processedMessageIds_.insert(id.toString());
  }
  if (type.toString() != QLatin1String("message")) return;
  const QJsonValue message = record.value(QStringLiteral("message"));
  if (!message.isObject()) return;
  const QJsonValue role = message.toObject().value(QStringLiteral("role"));
  if (!role.isString()) return;
  if (role.toString() == QLatin1String("assistant")) handleAssistantMessage(message.toObject());
  else if (role.toString() == QLatin1String("toolResult")) handleToolResult(message.toObject());
}

void AgentSessionWatcher::handleAssistantMessage(const QJsonObject& message) {
  const QJsonValue responseId = message.value(QStringLiteral("responseId"));
  const QString messageId = responseId.isString() ? responseId.toString() : newId();
  const QJsonValue errorMessage = message.value(QStringLiteral("errorMessage"));
  // A failed reply becomes one text event with the error, and its content is not looked at. With
  // an empty or absent error text the normal path below is taken.
  if (message.value(QStringLiteral("stopReason")) == QJsonValue(QStringLiteral("error")) && errorMessage.isString() &&
      !errorMessage.toString().isEmpty()) {
    AgentSessionEvent e;
    e.kind = AgentSessionEvent::Kind::assistantText;
    e.id = messageId;
    e.text = QStringLiteral("Ошибка модели: ") + errorMessage.toString();
    emitEvent(e);
    return;
  }
  const QJsonValue content = message.value(QStringLiteral("content"));
  if (!content.isArray()) return;
  for (const QJsonValue& partValue : content.toArray()) {
    const QJsonObject part = partValue.toObject();
    const QString type = part.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("text")) {
      const QJsonValue text = part.value(QStringLiteral("text"));
      if (!text.isString() || text.toString().isEmpty()) continue;
      AgentSessionEvent e;
      e.kind = AgentSessionEvent::Kind::assistantText;
      e.id = messageId;
      e.text = text.toString();
      emitEvent(e);
    } else if (type == QLatin1String("toolCall")) {
      const QJsonValue callId = part.value(QStringLiteral("id"));
      const QJsonValue name = part.value(QStringLiteral("name"));
      AgentSessionEvent e;
      e.kind = AgentSessionEvent::Kind::toolCallStarted;
      e.id = callId.isString() ? callId.toString() : newId();
      e.name = name.isString() ? name.toString() : QStringLiteral("unknown");
      e.arguments = part.value(QStringLiteral("arguments")).toObject();
      emitEvent(e);
    }
    if (!handler_) return;
  }
}

void AgentSessionWatcher::handleToolResult(const QJsonObject& message) {
  const QJsonValue callId = message.value(QStringLiteral("toolCallId"));
  const QJsonValue toolName = message.value(QStringLiteral("toolName"));
  // The call id is what ties this result to its toolCallStarted event, so a record without one is
  // dropped.
  if (!callId.isString() || !toolName.isString()) return;
  AgentSessionEvent done;
  done.kind = AgentSessionEvent::Kind::toolCallCompleted;
  done.id = callId.toString();
  done.name = toolName.toString();
  done.isError = message.value(QStringLiteral("isError")).toBool(false);
  for (const QJsonValue& part : message.value(QStringLiteral("content")).toArray()) {
    const QJsonValue text = part.toObject().value(QStringLiteral("text"));
    if (text.isString()) done.output += text.toString();
  }
  const QJsonValue detailsValue = message.value(QStringLiteral("details"));
  const QJsonObject details = detailsValue.toObject();
  const QJsonValue duration = details.value(QStringLiteral("durationMs"));
  // A whole number that a 64-bit count holds; anything larger (1e300) is no duration.
  constexpr double countLimit = 9223372036854775808.0;  // 2^63
  if (const double ms = duration.toDouble(); duration.isDouble() && ms == std::floor(ms) && ms >= -countLimit &&
                                              ms < countLimit)
    done.durationMs = static_cast<qint64>(ms);
  emitEvent(done);

  auto media = [this](const QString& path) {
    AgentSessionEvent e;
    e.kind = AgentSessionEvent::Kind::mediaGenerated;
    e.path = path;
    emitEvent(e);
  };
  // All or nothing: one item that is not a string rejects the whole list, and the next source
  // below is tried.
  auto textArray = [](const QJsonValue& value) -> std::optional<QStringList> {
    if (!value.isArray()) return std::nullopt;
    QStringList out;
    for (const QJsonValue& item : value.toArray()) {
      if (!item.isString()) return std::nullopt;
      out.append(item.toString());
    }
    return out;
  };
  const auto mediaUrls = textArray(details.value(QStringLiteral("media")).toObject().value(QStringLiteral("mediaUrls")));
  const auto paths = textArray(details.value(QStringLiteral("paths")));
  // One source is used, the first that is well formed: mediaUrls, then paths, then the MEDIA:
  // lines. An empty list counts as well formed, so it yields no events and the later sources are
  // not tried.
  if (details.value(QStringLiteral("media")).isObject() && mediaUrls) {
    for (const QString& url : *mediaUrls) media(url);
  } else if (paths) {
    for (const QString& path : *paths) media(path);
  } else {
    for (const QString& line : done.output.split(QLatin1Char('\n')))
      if (line.startsWith(QLatin1String("MEDIA:"))) media(line.mid(6));
  }

  // A second search, run whichever source was used above, for paths printed by an exec or write
  // that did not fail.
  if (done.isError || (done.name != QLatin1String("exec") && done.name != QLatin1String("write"))) return;
  for (const QString& rawLine : done.output.split(QLatin1Char('\n'))) {
    const QString line = trimHorizontal(rawLine);
    if (!line.startsWith(QLatin1Char('/')) && !line.startsWith(QLatin1Char('~'))) continue;
    // Words are cut at spaces and unquoted, so the line /tmp/a.png '/tmp/b.mp4' done gives both
    // files, if they exist, and refuses "done" for want of an extension.
    for (const QString& rawWord : line.split(QLatin1Char(' '))) {
      const QString word = stripQuotes(rawWord);
      if (isMediaPath(word)) media(word);
    }
  }
}

}  // namespace zorva
