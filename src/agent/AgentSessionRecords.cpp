/*
 * Converts agent conversations to and from the JSON in which they are stored. Decoding a session
 * decodes its messages, and these in turn their attachments and tool calls; encoding goes down the
 * same way, so a key must be changed in fromJson and toJson together. Times pass through
 * agenttime, whose writer produces only text that its reader accepts. A malformed time throws
 * json::DecodeError, which the fromJson functions here do not catch.
 */
#include "agent/AgentSessionRecords.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>

namespace zorva {

namespace agenttime {

// Converts to UTC and drops fractions of a second: 2025-03-01 12:30:00.900 at +03:00 becomes
// "2025-03-01T09:30:00Z".
QString toText(const QDateTime& time) {
  // The written form has a four-digit year, so a time outside years 1 to 9999
  // in UTC (a readable "0001-01-01T00:00:00+14:00" is in year 0 there) is
  // written as the nearest time that form holds; a missing time as the
  // epoch. Either way the file stays readable.
  static const QDateTime first(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
  static const QDateTime last(QDate(9999, 12, 31), QTime(23, 59, 59), QTimeZone::utc());
  QDateTime utc = time.isValid() ? time.toUTC() : QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
  // The limits are compared after the conversion, because the offset can move a time across them:
  // 9999-12-31 23:30 at -01:00 is already year 10000 in UTC and is written as
  // 9999-12-31T23:59:59Z.
  if (utc < first) utc = first;
  if (utc > last) utc = last;
  // The Z is literal text in this format, true only because the value is in UTC by now.
  return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

QDateTime fromText(const QString& text, const QString& path) {
  // Qt's ISO parser also takes other forms, such as a date alone, so the pattern fixes the shape
  // first.
  static const QRegularExpression form(
      QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:?\\d{2})$"));
  if (form.match(text).hasMatch()) {
    const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    // The pattern checks digits only; "2025-02-30T00:00:00Z" matches it and is refused here as no
    // real date.
    if (time.isValid()) return time.toUTC();
  }
  throw json::DecodeError(QStringLiteral("%1: expected an ISO 8601 date-time").arg(path));
}

}  // namespace agenttime

namespace {

// Adds the key to the object's path, so that the error names the very field that failed.
QDateTime timeAt(const json::Object& o, const QString& key) {
  return agenttime::fromText(o.required<QString>(key), o.path() + QLatin1Char('.') + key);
}

}  // namespace

AgentAttachment AgentAttachment::make(const QString& filename, const QString& localPath, const QString& mimeType,
                                      qint64 fileSize) {
  return {QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), filename, localPath, mimeType, fileSize};
}

// Parameters are not stripped from the type: "text/plain; charset=utf-8" equals none of the exact
// names and gets the general "doc" symbol, while "image/svg+xml" matches by its prefix.
QString AgentAttachment::iconName() const {
  if (mimeType.startsWith(QLatin1String("image/"))) return QStringLiteral("photo");
  if (mimeType == QLatin1String("application/pdf")) return QStringLiteral("doc.text");
  if (mimeType == QLatin1String("text/plain") || mimeType == QLatin1String("text/markdown"))
    return QStringLiteral("doc.plaintext");
  if (mimeType == QLatin1String("application/json")) return QStringLiteral("curlybraces");
  return QStringLiteral("doc");
}

AgentAttachment AgentAttachment::fromJson(const json::Object& o) {
  // Filled by position, so the order must follow the member declarations; two swapped strings
  // would still compile.
  return {o.required<QString>(QStringLiteral("id")), o.required<QString>(QStringLiteral("filename")),
          o.required<QString>(QStringLiteral("localPath")), o.required<QString>(QStringLiteral("mimeType")),
          o.required<qint64>(QStringLiteral("fileSize"))};
}

QJsonObject AgentAttachment::toJson() const {
  return json::Writer()
      .set(QStringLiteral("id"), id)
      .set(QStringLiteral("filename"), filename)
      .set(QStringLiteral("localPath"), localPath)
      .set(QStringLiteral("mimeType"), mimeType)
      .set(QStringLiteral("fileSize"), fileSize);
}

StoredToolCall StoredToolCall::fromJson(const json::Object& o) {
  // Input and output are read as plain strings, not as nested JSON. All six fields are required,
  // so a call that has not completed needs its output and duration written too.
  return {o.required<QString>(QStringLiteral("id")),      o.required<QString>(QStringLiteral("name")),
          o.required<QString>(QStringLiteral("input")),   o.required<QString>(QStringLiteral("output")),
          o.required<double>(QStringLiteral("duration")), o.required<bool>(QStringLiteral("isComplete"))};
}

QJsonObject StoredToolCall::toJson() const {
  return json::Writer()
      .set(QStringLiteral("id"), id)
      .set(QStringLiteral("name"), name)
      .set(QStringLiteral("input"), input)
      .set(QStringLiteral("output"), output)
      .set(QStringLiteral("duration"), duration)
      .set(QStringLiteral("isComplete"), isComplete);
}

StoredAgentMessage StoredAgentMessage::fromJson(const json::Object& o) {
  StoredAgentMessage m;
  m.id = o.required<QString>(QStringLiteral("id"));
  m.role = o.required<QString>(QStringLiteral("role"));
  m.text = o.required<QString>(QStringLiteral("text"));
  // Unlike the fields read with required, the duration and the four lists below may be absent from
  // a record.
  m.duration = o.optional<double>(QStringLiteral("duration"));
  m.timestamp = timeAt(o, QStringLiteral("timestamp"));
  m.attachments = o.optional<QList<AgentAttachment>>(QStringLiteral("attachments"));
  m.toolCalls = o.optional<QList<StoredToolCall>>(QStringLiteral("toolCalls"));
  m.audioFiles = o.optional<QStringList>(QStringLiteral("audioFiles"));
  m.videoFiles = o.optional<QStringList>(QStringLiteral("videoFiles"));
  return m;
}

QJsonObject StoredAgentMessage::toJson() const {
  return json::Writer()
      .set(QStringLiteral("id"), id)
      .set(QStringLiteral("role"), role)
      .set(QStringLiteral("text"), text)
      .set(QStringLiteral("duration"), duration)
      .set(QStringLiteral("timestamp"), agenttime::toText(timestamp))
      .set(QStringLiteral("attachments"), attachments)
      .set(QStringLiteral("toolCalls"), toolCalls)
      .set(QStringLiteral("audioFiles"), audioFiles)
      .set(QStringLiteral("videoFiles"), videoFiles);
}

AgentSession AgentSession::fromJson(const json::Object& o) {
  AgentSession s;
  s.id = o.required<QString>(QStringLiteral("id"));
  s.title = o.required<QString>(QStringLiteral("title"));
  s.lastMessage = o.required<QString>(QStringLiteral("lastMessage"));
  s.createdAt = timeAt(o, QStringLiteral("createdAt"));
  s.updatedAt = timeAt(o, QStringLiteral("updatedAt"));
  // The key must be there, but an empty list is normal: a new session has no messages yet.
  s.messages = o.required<QList<StoredAgentMessage>>(QStringLiteral("messages"));
  // A session without a project stays without one here; AgentSessionStore assigns it the first
  // project after loading, if there is one.
  s.projectId = o.optional<QString>(QStringLiteral("projectId"));
  // A record without this key counts as not a favorite.
  s.isFavorite = o.optional<bool>(QStringLiteral("isFavorite")).value_or(false);
  return s;
}

// Both times lose their milliseconds here, so a session read back can differ from the one in
// memory under operator==. Match sessions by id, as the store does when it merges.
QJsonObject AgentSession::toJson() const {
  return json::Writer()
      .set(QStringLiteral("id"), id)
      .set(QStringLiteral("title"), title)
      .set(QStringLiteral("lastMessage"), lastMessage)
      .set(QStringLiteral("createdAt"), agenttime::toText(createdAt))
      .set(QStringLiteral("updatedAt"), agenttime::toText(updatedAt))
      .set(QStringLiteral("messages"), messages)
      .set(QStringLiteral("projectId"), projectId)
      .set(QStringLiteral("isFavorite"), isFavorite);
}

}  // namespace zorva
