/*
 * Turns chats, artifacts, messages and message parts into structs from the service's JSON and back
 * again. The part decoder does most of the work: it picks a branch from the "type" text, accepts
 * several names for one kind, and logs what it found. Reading is lenient where writing is strict,
 * so a part that is read and written again comes out under one fixed type name and key. A part
 * with an unlisted type, or a link kind without a link, becomes the unknown kind and does not fail
 * the decode. The functions share no changing state and can be called in whatever order suits the
 * caller.
 */
#include "chat/ChatRecords.h"

#include "platform/Log.h"

namespace zorva {

namespace {

const QString kType = QStringLiteral("type");
const QString kText = QStringLiteral("text");

// A key read as text; a missing, null or non-text value reads as absent.
std::optional<QString> textOrNothing(const json::Object& o, const QString& key) {
  const QJsonValue v = o.value(key);
  if (!v.isString()) return std::nullopt;
  return v.toString();
}

// The two spellings of one link key, plus the emoji and type name that go into the log lines. The
// emoji is read as UTF-8 because it lies outside Latin-1; the other texts are plain ASCII.
struct LinkKeys {
  const char* camel;
  const char* snake;
  const char* emoji;
  const char* typeName;
};

// The first key holding a string wins, in the order camelCase, snake_case, "url". With imageUrl
// null and image_url "a.png", the first read is absent and the second returns "a.png". An empty
// string still counts as found and ends the search.
std::optional<QString> findLink(const json::Object& o, const LinkKeys& keys) {
  const QString emoji = QString::fromUtf8(keys.emoji);
  const QString camel = QString::fromLatin1(keys.camel);
  const QString snake = QString::fromLatin1(keys.snake);
  if (auto v = textOrNothing(o, camel)) {
    logLine(u"%1 [MessageContent] Found %2 (camelCase): %3", emoji, camel, logSnippet(*v));
    return v;
  }
  if (auto v = textOrNothing(o, snake)) {
    logLine(u"%1 [MessageContent] Found %2 (snake_case): %3", emoji, snake, logSnippet(*v));
    return v;
  }
  if (auto v = textOrNothing(o, QStringLiteral("url"))) {
    logLine(u"%1 [MessageContent] Found url (generic): %2", emoji, logSnippet(*v));
    return v;
  }
  logLine(u"❌ [MessageContent] Could not find URL for %1 type", QLatin1String(keys.typeName));
  return std::nullopt;
}

}  // namespace

// ---- Chat -------------------------------------------------------------------

Chat Chat::fromJson(const json::Object& o) {
  Chat c;
  c.id = o.required<qint64>(QStringLiteral("id"));
  c.name = o.required<QString>(QStringLiteral("name"));
  c.description = o.optional<QString>(QStringLiteral("description"));
  c.language = o.optional<QString>(QStringLiteral("language"));
  c.mode = o.required<QString>(QStringLiteral("mode"));
  c.createdAt = o.required<QString>(QStringLiteral("createdAt"));
  c.updatedAt = o.required<QString>(QStringLiteral("updatedAt"));
  c.userId = o.required<QString>(QStringLiteral("userId"));
  c.organizationId = o.optional<QString>(QStringLiteral("organizationId"));
  c.projectId = o.optional<qint64>(QStringLiteral("projectId"));
  // A chat sent without this flag reads as not a favourite, and toJson then passes false for it.
  c.isFavorite = o.optional<bool>(QStringLiteral("isFavorite")).value_or(false);
  return c;
}

QJsonObject Chat::toJson() const {
  return json::Writer()
      .set(QStringLiteral("id"), id)
      .set(QStringLiteral("name"), name)
      .set(QStringLiteral("description"), description)
      .set(QStringLiteral("language"), language)
      .set(QStringLiteral("mode"), mode)
      .set(QStringLiteral("createdAt"), createdAt)
      .set(QStringLiteral("updatedAt"), updatedAt)
      .set(QStringLiteral("userId"), userId)
      .set(QStringLiteral("organizationId"), organizationId)
      .set(QStringLiteral("projectId"), projectId)
      .set(QStringLiteral("isFavorite"), isFavorite);
}

// ---- Artifact -----------------------------------------------------------------

Artifact Artifact::fromJson(const json::Object& o) {
  // The braces fill the members in the order the struct declares them. The first four are all
  // QString, so swapping two of them in the header would still compile but put the values in the
  // wrong fields.
  return {o.required<QString>(QStringLiteral("id")), o.required<QString>(QStringLiteral("title")),
          o.required<QString>(QStringLiteral("kind")), o.required<QString>(kText),
          o.optional<qint64>(QStringLiteral("version"))};
}

QJsonObject Artifact::toJson() const {
  return json::Writer()
      .set(QStringLiteral("id"), id)
      .set(QStringLiteral("title"), title)
      .set(QStringLiteral("kind"), kind)
      .set(kText, text)
      .set(QStringLiteral("version"), version);
}

// ---- MessageContent -------------------------------------------------------------

MessageContent MessageContent::make(Kind kind, const QString& value) {
  MessageContent c;
  c.kind = kind;
  c.value = value;
  return c;
}

MessageContent MessageContent::file(const QString& url, const QString& filename, const QString& mimetype) {
  MessageContent c = make(Kind::file, url);
  c.filename = filename;
  c.mimetype = mimetype;
  return c;
}

// The payload goes into its own member and value stays empty, so code that reads value gets
// nothing from an artifact part; the same holds for makeSearch.
MessageContent MessageContent::makeArtifact(const Artifact& a) {
  MessageContent c;
  c.kind = Kind::artifact;
  c.artifact = a;
  return c;
}

MessageContent MessageContent::makeSearch(const WebSearchContent& s) {
  MessageContent c;
  c.kind = Kind::search;
  c.search = s;
  return c;
}

// Compares just the fields that matter for the kind, so leftovers in the other members don't make
// two parts differ. Two unknown parts are equal whatever they were decoded from.
bool MessageContent::operator==(const MessageContent& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case Kind::file:
      return value == other.value && filename == other.filename && mimetype == other.mimetype;
    case Kind::artifact:
      return artifact == other.artifact;
    case Kind::search:
      return search == other.search;
    case Kind::unknown:
      return true;
    // Covers the kinds whose whole payload is value. A new kind with a payload of its own needs
    // its own case, or its parts would compare by value alone.
    default:
      return value == other.value;
  }
}

// The type match is exact and case-sensitive, so "Image" ends up as unknown.
MessageContent MessageContent::fromJson(const json::Object& o) {
  const QString type = o.required<QString>(kType);
  logLine(u"🔍 [MessageContent] Decoding type: %1", logSnippet(type));

  // Shared by image, video and music: a link found under one of the keys makes a part of that
  // kind, and no link makes an unknown part.
  auto link = [&](Kind kind, const LinkKeys& keys) {
    if (auto url = findLink(o, keys)) return make(kind, *url);
    return unknown();
  };

  if (type == QLatin1String("text")) return text(o.required<QString>(kText));
  if (type == QLatin1String("image_url") || type == QLatin1String("image"))
    return link(Kind::image, {"imageUrl", "image_url", "🖼️", "image"});
  if (type == QLatin1String("video_url") || type == QLatin1String("video"))
    return link(Kind::video, {"videoUrl", "video_url", "🎬", "video"});
  if (type == QLatin1String("music_url") || type == QLatin1String("music") || type == QLatin1String("audio_url") ||
      type == QLatin1String("audio"))
    return link(Kind::music, {"musicUrl", "music_url", "🎵", "music"});
  // The artifact is read from the same object as the type, so its id, title, kind and text sit
  // beside "type" and not in a nested object.
  if (type == QLatin1String("artifact")) return makeArtifact(Artifact::fromJson(o));
  if (type == QLatin1String("thinking")) return thinking(o.required<QString>(kText));
  if (type == QLatin1String("generating")) return generating(o.required<QString>(kText));
  if (type == QLatin1String("search") || type == QLatin1String("web_search")) {
    WebSearchContent s = WebSearchContent::fromJson(o);
    // Records the name that chose this branch, "search" or "web_search", over whatever the payload
    // decoder set. toJson removes it again before writing.
    s.type = type;
    logLine(u"🔍 [MessageContent] Decoded search: query=%1, results=%2, images=%3, answer=%4",
            logSnippet(s.query.value_or(QStringLiteral("nil"))), s.results ? s.results->size() : 0,
            s.images ? s.images->size() : 0, s.answer ? s.answer->size() : 0);
    return makeSearch(s);
  }
  if (type == QLatin1String("search_in_progress") || type == QLatin1String("searching")) {
    const auto query = o.optional<QString>(QStringLiteral("query"));
    const auto textValue = o.optional<QString>(kText);
    // A query that is present wins even when it is empty; the text key is used when query is
    // absent. With just text "cats" the result is "cats", and with neither key it is an empty
    // string.
    const QString q = query ? *query : textValue.value_or(QString());
    logLine(u"🔍 [MessageContent] Decoded search in progress: %1", logSnippet(q));
    return searchInProgress(q);
  }
  if (type == QLatin1String("file_url") || type == QLatin1String("file")) {
    std::optional<QString> url;
    // The condition assigns and then tests whether the optional holds a value, not whether the
    // string has characters. The first key that holds a string therefore ends the loop, and url is
    // still empty afterwards if none did.
    for (const char* key : {"fileUrl", "file_url", "url"})
      if ((url = textOrNothing(o, QString::fromLatin1(key)))) break;
    if (!url) {
      logLine(QStringLiteral("❌ [MessageContent] Could not find URL for file type"));
      return unknown();
    }
    // The name and MIME type have fallbacks, so a file part needs nothing but its link.
    const QString name = o.optional<QString>(QStringLiteral("filename")).value_or(QStringLiteral("file"));
    const QString mime =
        o.optional<QString>(QStringLiteral("mimetype")).value_or(QStringLiteral("application/octet-stream"));
    logLine(u"📎 [MessageContent] Decoded file: %1 (%2)", logSnippet(name), logSnippet(mime));
    return file(*url, name, mime);
  }
  logLine(u"⚠️ [MessageContent] Unknown type: %1", logSnippet(type));
  // The original fields are not kept, so writing this part back gives an object with nothing but
  // the type "unknown".
  return unknown();
}

// Each kind is written under one type name that fromJson also accepts, except unknown, which falls
// through to unknown again. For example, type "audio" with url "x" is read as music and written as
// type "music_url" with music_url "x".
QJsonObject MessageContent::toJson() const {
  QJsonObject o;
  switch (kind) {
    case Kind::text:
      o.insert(kType, QStringLiteral("text"));
      o.insert(kText, value);
      break;
    case Kind::image:
      o.insert(kType, QStringLiteral("image_url"));
      o.insert(QStringLiteral("image_url"), value);
      break;
    case Kind::video:
      o.insert(kType, QStringLiteral("video_url"));
      o.insert(QStringLiteral("video_url"), value);
      break;
    case Kind::music:
      o.insert(kType, QStringLiteral("music_url"));
      o.insert(QStringLiteral("music_url"), value);
      break;
    case Kind::file:
      o.insert(kType, QStringLiteral("file_url"));
      o.insert(QStringLiteral("fileUrl"), value);
      o.insert(QStringLiteral("filename"), filename);
      o.insert(QStringLiteral("mimetype"), mimetype);
      break;
    case Kind::artifact:
      // This assignment replaces the whole object, so the type has to be inserted after it or it
      // would be lost.
      o = artifact.toJson();
      o.insert(kType, QStringLiteral("artifact"));
      break;
    case Kind::thinking:
      o.insert(kType, QStringLiteral("thinking"));
      o.insert(kText, value);
      break;
    case Kind::generating:
      o.insert(kType, QStringLiteral("generating"));
      o.insert(kText, value);
      break;
    case Kind::search: {
      // Works on a copy because the method is const. The stored type is cleared and "search"
      // inserted last, so a part read as "web_search" is written as "search".
      WebSearchContent payload = search;
      payload.type.reset();
      o = payload.toJson();
      o.insert(kType, QStringLiteral("search"));
      break;
    }
    case Kind::searchInProgress:
      o.insert(kType, QStringLiteral("search_in_progress"));
      o.insert(QStringLiteral("query"), value);
      break;
    case Kind::unknown:
      o.insert(kType, QStringLiteral("unknown"));
      break;
  }
  return o;
}

// ---- ChatMessage ------------------------------------------------------------------

QString toJsonText(ChatMessage::Role role) {
  switch (role) {
    case ChatMessage::Role::system: return QStringLiteral("system");
    case ChatMessage::Role::user: return QStringLiteral("user");
    case ChatMessage::Role::ai: return QStringLiteral("ai");
    case ChatMessage::Role::assistant: return QStringLiteral("assistant");
    case ChatMessage::Role::tool: return QStringLiteral("tool");
  }
  // Reached just for a value outside the enum, since the switch returns for each listed role.
  return QStringLiteral("user");
}

// The unnamed pointer is not read; its type lets overload resolution tell this function from
// others that take the same text.
std::optional<ChatMessage::Role> fromJsonText(const QString& text, ChatMessage::Role*) {
  using R = ChatMessage::Role;
  // Searches by comparing with toJsonText, so the names are spelled in one place. A new role must
  // be added to this list as well as to that switch, or its text would read as absent.
  for (R r : {R::system, R::user, R::ai, R::assistant, R::tool})
    if (toJsonText(r) == text) return r;
  return std::nullopt;
}

QList<QUrl> imageLinks(const QList<ChatMessage>& messages) {
  QList<QUrl> urls;
  for (const ChatMessage& m : messages) {
    if (!m.content) continue;
    for (const MessageContent& part : *m.content) {
      if (part.kind != MessageContent::Kind::image) continue;
      const QUrl url(part.value);
      // A link such as "/a.png" is valid but relative, so it is skipped, as is an empty one.
      // Duplicates stay in the list.
      if (url.isValid() && !url.isRelative()) urls.append(url);
    }
  }
  return urls;
}

QString ChatMessage::text() const {
  if (!content) return {};
  QStringList parts;
  // Other kinds are skipped without leaving a line: text "a", an image and thinking "b" give "a",
  // a line feed, "b". A text part with an empty value does add an empty line.
  for (const MessageContent& part : *content)
    if (part.kind == MessageContent::Kind::text || part.kind == MessageContent::Kind::thinking) parts.append(part.value);
  return parts.join(QLatin1Char('\n'));
}

ChatMessage ChatMessage::fromJson(const json::Object& o) {
  ChatMessage m;
  m.id = o.required<qint64>(QStringLiteral("id"));
  m.createdAt = o.required<QString>(QStringLiteral("createdAt"));
  m.chatId = o.required<qint64>(QStringLiteral("chatId"));
  m.role = o.required<Role>(QStringLiteral("role"));
  // Stays optional so that a message without content can be told from one with an empty list;
  // text() and imageLinks test for it before looping.
  m.content = o.optional<QList<MessageContent>>(QStringLiteral("content"));
  m.providerId = o.optional<QString>(QStringLiteral("providerId"));
  m.usageTokens = o.required<double>(QStringLiteral("usageTokens"));
  return m;
}

QJsonObject ChatMessage::toJson() const {
  return json::Writer()
      .set(QStringLiteral("id"), id)
      .set(QStringLiteral("createdAt"), createdAt)
      .set(QStringLiteral("chatId"), chatId)
      .set(QStringLiteral("role"), role)
      .set(QStringLiteral("content"), content)
      .set(QStringLiteral("providerId"), providerId)
      .set(QStringLiteral("usageTokens"), usageTokens);
}

}  // namespace zorva
