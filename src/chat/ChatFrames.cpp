/*
 * Translates between chat socket messages and the app's own values, in both directions. Outgoing
 * requests are built as JSON objects with an "event" name and a "data" object, sharing the helpers
 * that list the content and set the vision flag. Incoming text has the same envelope: decode
 * checks it once, picks a branch by event name and returns a list of SocketEvent values, built by
 * the factories above it. Input that cannot be used gives an empty list rather than an exception,
 * and nothing is kept between calls, so each message is decoded on its own.
 */
#include "chat/ChatFrames.h"

#include "platform/Log.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace zorva {

// ---- ToolContent --------------------------------------------------------------

ToolContent ToolContent::fromJson(const json::Object& o) {
  ToolContent c;
  c.type = o.optional<QString>(QStringLiteral("type"));
  c.text = o.optional<QString>(QStringLiteral("text"));
  c.content = o.optional<QString>(QStringLiteral("content"));
  c.event = o.optional<QString>(QStringLiteral("event"));
  c.tool = o.optional<QString>(QStringLiteral("tool"));
  // Readers can rely on text alone: {"content":"hi"} gives text "hi", and so does an empty text
  // beside that content. A text that is not empty wins over content.
  if ((!c.text || c.text->isEmpty()) && c.content) c.text = c.content;
  return c;
}

QJsonObject ToolContent::toJson() const {
  return json::Writer()
      .set(QStringLiteral("type"), type)
      .set(QStringLiteral("text"), text)
      .set(QStringLiteral("content"), content)
      .set(QStringLiteral("event"), event)
      .set(QStringLiteral("tool"), tool);
}

// Both keys are required here, unlike the fields of ToolContent, which may each be absent.
ToolContentWrapper ToolContentWrapper::fromJson(const json::Object& o) {
  return {o.required<QString>(QStringLiteral("event")), o.required<ToolContent>(QStringLiteral("data"))};
}

QJsonObject ToolContentWrapper::toJson() const {
  return json::Writer().set(QStringLiteral("event"), event).set(QStringLiteral("data"), data);
}

// ---- SocketEvent ------------------------------------------------------------------

namespace {
// Sets the kind and leaves the other fields at their defaults, so each factory below fills in just
// what its kind carries.
SocketEvent ofKind(SocketEvent::Kind kind) {
  SocketEvent e;
  e.kind = kind;
  return e;
}
}  // namespace

SocketEvent SocketEvent::disconnected(std::optional<QString> error) {
  SocketEvent e = ofKind(Kind::disconnected);
  e.disconnectError = std::move(error);
  return e;
}
SocketEvent SocketEvent::textChunk(const QString& content) {
  SocketEvent e = ofKind(Kind::textChunk);
  e.text = content;
  return e;
}
// Uses the same text field as textChunk and error, so a reader must check the kind before deciding
// what the text means.
SocketEvent SocketEvent::thinkingChunk(const QString& content) {
  SocketEvent e = ofKind(Kind::thinkingChunk);
  e.text = content;
  return e;
}
SocketEvent SocketEvent::toolStart(const QString& tool) {
  SocketEvent e = ofKind(Kind::toolStart);
  e.tool = tool;
  return e;
}
// The content is empty when the server's message held no usable result; the event still reports
// that the tool ended.
SocketEvent SocketEvent::toolEnd(const QString& tool, std::optional<QJsonObject> content) {
  SocketEvent e = ofKind(Kind::toolEnd);
  e.tool = tool;
  e.toolContent = std::move(content);
  return e;
}
SocketEvent SocketEvent::creation(const Chat& chat) {
  SocketEvent e = ofKind(Kind::creation);
  e.chat = chat;
  return e;
}
SocketEvent SocketEvent::artifactChunk(const QString& tool, const QJsonObject& args) {
  SocketEvent e = ofKind(Kind::artifactChunk);
  e.tool = tool;
  e.args = args;
  return e;
}
// The chat id is optional because a server error may come without one.
SocketEvent SocketEvent::error(std::optional<qint64> chatId, const QString& message) {
  SocketEvent e = ofKind(Kind::error);
  e.chatId = chatId;
  e.text = message;
  return e;
}
SocketEvent SocketEvent::connected() { return ofKind(Kind::connected); }
SocketEvent SocketEvent::streamEnd() { return ofKind(Kind::streamEnd); }

namespace frames {

namespace {

// The order is fixed: images, then files, then the text. Empty text adds no item, so a message of
// one image and no text gives an array of one.
QJsonArray contentItems(const QString& text, const QStringList& imageUrls, const QList<FileReference>& fileUrls) {
  QJsonArray items;
  for (const QString& url : imageUrls)
    items.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("image_url")}, {QStringLiteral("imageUrl"), url}});
  for (const FileReference& f : fileUrls)
    items.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("file_url")},
                             {QStringLiteral("fileUrl"), f.url},
                             {QStringLiteral("filename"), f.filename},
                             {QStringLiteral("mimetype"), f.mimeType}});
  if (!text.isEmpty()) items.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}});
  return items;
}

void addVisionFlag(QJsonObject& data, const QStringList& imageUrls, const QList<FileReference>& fileUrls) {
  // An image or a file with a "video/" type is enough: "video/mp4" sets the flag,
  // "application/pdf" alone does not. Without either, the "flags" key is left out rather than sent
  // as false.
  bool vision = !imageUrls.isEmpty();
  for (const FileReference& f : fileUrls)
    if (f.mimeType.startsWith(QLatin1String("video/"))) vision = true;
  if (vision) data.insert(QStringLiteral("flags"), QJsonObject{{QStringLiteral("vision"), true}});
}

QJsonObject frame(const char* event, const QJsonObject& data) {
  return QJsonObject{{QStringLiteral("event"), QLatin1String(event)}, {QStringLiteral("data"), data}};
}

// Absent, null and non-string values all give nothing, but an empty string counts as present,
// which matters where callers try one key after another.
std::optional<QString> stringAt(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (!v.isString()) return std::nullopt;
  return v.toString();
}

std::optional<QJsonObject> objectAt(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (!v.isObject()) return std::nullopt;
  return v.toObject();
}

// Reduces the different shapes of a tool's result to one object. The first match wins, so the
// order of the checks is the order of preference: a boolean "loading", the "content" object, a
// direct image URL, "result", then "output".
std::optional<QJsonObject> toolEndContent(const QJsonObject& data) {
  auto imageUrl = [](const QString& url) { return QJsonObject{{QStringLiteral("imageUrl"), url}}; };
  if (const QJsonValue loading = data.value(QStringLiteral("loading")); loading.isBool())
    return QJsonObject{{QStringLiteral("loading"), loading.toBool()}};
  if (auto content = objectAt(data, "content")) return content;
  // Three spellings of the key are accepted and the result is always under "imageUrl", so readers
  // need to know only one.
  for (const char* key : {"image_url", "imageUrl", "url"})
    if (auto url = stringAt(data, key)) return imageUrl(*url);
  // A result holding an image URL is reduced to it: {"result":{"url":"a"}} gives {"imageUrl":"a"}.
  // A result without one is passed on whole.
  if (auto result = objectAt(data, "result")) {
    for (const char* key : {"image_url", "imageUrl", "url"})
      if (auto url = stringAt(*result, key)) return imageUrl(*url);
    return result;
  }
  if (auto output = objectAt(data, "output")) return output;
  return std::nullopt;
}

// A JSON integer, not a fraction.
std::optional<qint64> integerAt(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  // Qt reports every JSON number as a double, so this check only rules out other types, such as
  // the string "12". The decoding below rejects fractions, and its exception becomes an empty
  // value.
  if (!v.isDouble()) return std::nullopt;
  try {
    return json::decode<qint64>(v);
  } catch (const json::DecodeError&) {
    return std::nullopt;
  }
}

}  // namespace

QJsonObject createChat(const QString& model, const QString& text, const QStringList& imageUrls,
                       const QList<FileReference>& fileUrls, std::optional<qint64> projectId) {
  // The model name travels under the key "mode".
  QJsonObject data{{QStringLiteral("mode"), model}, {QStringLiteral("content"), contentItems(text, imageUrls, fileUrls)}};
  addVisionFlag(data, imageUrls, fileUrls);
  // Outside a project the key is omitted, not sent as null.
  if (projectId) data.insert(QStringLiteral("projectId"), QJsonValue(*projectId));
  return frame("create", data);
}

QJsonObject sendMessage(qint64 chatId, const QString& text, const QStringList& imageUrls,
                        const QList<FileReference>& fileUrls) {
  // An existing chat is addressed by its id alone; neither model nor project is repeated in this
  // request.
  QJsonObject data{{QStringLiteral("chatId"), QJsonValue(chatId)},
                   {QStringLiteral("content"), contentItems(text, imageUrls, fileUrls)}};
  addVisionFlag(data, imageUrls, fileUrls);
  return frame("send", data);
}

QJsonObject abort(qint64 chatId) { return frame("abort", QJsonObject{{QStringLiteral("chatId"), QJsonValue(chatId)}}); }

QList<SocketEvent> decode(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  QJsonParseError parseError{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
  const QJsonObject root = doc.object();
  // Once this holds, the branches below can read the event name and the data object without
  // checking their types again. The values inside data are still checked one by one.
  const bool framed = parseError.error == QJsonParseError::NoError && doc.isObject() &&
                      root.value(QStringLiteral("event")).isString() && root.value(QStringLiteral("data")).isObject();
  if (!framed) {
    try {
      const auto wrapper = json::decodeBytes<ToolContentWrapper>(bytes);
      if (wrapper.data.text) return {SocketEvent::textChunk(*wrapper.data.text)};
    } catch (const json::DecodeError&) {
    }
    return {};
  }

  const QString event = root.value(QStringLiteral("event")).toString();
  const QJsonObject data = root.value(QStringLiteral("data")).toObject();

  if (event == QLatin1String("chunk")) {
    // An empty string still produces a chunk; only a missing or non-string content is dropped.
    if (auto content = stringAt(data, "content")) return {SocketEvent::textChunk(*content)};
    return {};
  }
  if (event == QLatin1String("thinking")) {
    if (auto content = stringAt(data, "content")) return {SocketEvent::thinkingChunk(*content)};
    return {};
  }
  if (event == QLatin1String("create")) {
    try {
      // The data object itself is the chat record. One that does not decode is dropped, so no
      // half-filled chat reaches the receiver.
      return {SocketEvent::creation(json::decode<Chat>(data))};
    } catch (const json::DecodeError&) {
      return {};
    }
  }
  if (event == QLatin1String("tool_call") || event == QLatin1String("tool_start")) {
    const auto tool = stringAt(data, "tool");
    if (!tool) return {};
    // Both event names mean the same here. An image tool gives two events in this order:
    // "generateImage" yields toolStart and then an artifactChunk with empty arguments, while
    // "web_search" yields toolStart alone.
    QList<SocketEvent> out{SocketEvent::toolStart(*tool)};
    const QString lower = tool->toLower();
    if (lower == QLatin1String("generateimage") || lower.contains(QLatin1String("dalle")) ||
        lower.contains(QLatin1String("image")))
      out.append(SocketEvent::artifactChunk(*tool, QJsonObject{}));
    return out;
  }
  if (event == QLatin1String("tool_call_args")) {
    const auto args = objectAt(data, "args");
    const auto tool = stringAt(data, "tool");
    // Arguments are of use only with the tool they belong to, so the event needs both.
    if (args && tool) return {SocketEvent::artifactChunk(*tool, *args)};
    return {};
  }
  if (event == QLatin1String("tool_end")) {
    const auto tool = stringAt(data, "tool");
    if (!tool) return {};
    return {SocketEvent::toolEnd(*tool, toolEndContent(data))};
  }
  if (event == QLatin1String("end")) return {SocketEvent::streamEnd()};
  if (event == QLatin1String("error")) {
    // Tries "message", then "error", then the fixed text, so the event always carries a string.
    const QString message =
        stringAt(data, "message").value_or(stringAt(data, "error").value_or(QStringLiteral("Unknown error")));
    const auto chatId = integerAt(data, "chatId");
    // The -1 is for the log line alone; the event keeps the id empty when the server sent none.
    logLine(u"❌ [ChatService] Server error event: %1, chatId: %2", logSnippet(message), chatId.value_or(-1));
    return {SocketEvent::error(chatId, message)};
  }
  // Reached only by names that no branch above handles. They are logged and otherwise ignored, so
  // a new kind of server event does not disturb the stream.
  logLine(u"⚠️ [ChatService] Unknown event: '%1'", logSnippet(event));
  return {};
}

}  // namespace frames

}  // namespace zorva
