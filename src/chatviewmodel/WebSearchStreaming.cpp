/*
 * Recognises web-search tools by name, turns their result JSON into typed records, and keeps the
 * search part of an answer up to date. A search goes from a placeholder in the parts list, whose
 * query can be filled in later, to a finished part built by searchContentFrom and placed by
 * finishSearch. The parsers check the JSON type of what they read and yield none or skip an
 * element instead of failing. Nothing is stored here between calls; the caller owns the parts
 * list.
 */
#include "chatviewmodel/WebSearchStreaming.h"

#include "platform/Log.h"

#include <QJsonArray>

#include <cmath>

namespace zorva::streaming {

using Kind = MessageContent::Kind;

// Goes from exact names to looser tests on the lowercased name. The first list is case-sensitive,
// so "Browser" does not match, while "Tavily" does through the second. At the end "search_docs"
// passes by its prefix, but "research" fails: it holds "search" neither at the start nor together
// with "web".
bool isWebSearchTool(const QString& tool) {
  for (const char* name : {"web-search", "searchWeb", "webSearch", "google_search", "browser"})
    if (tool == QLatin1String(name)) return true;
  const QString lower = tool.toLower();
  if (lower.contains(QLatin1String("search")) && lower.contains(QLatin1String("web"))) return true;
  for (const char* name : {"tavily", "brave_search", "duckduckgo"})
    if (lower == QLatin1String(name)) return true;
  return lower.startsWith(QLatin1String("search"));
}

namespace {

// The array under `key` when every element is an object.
std::optional<QList<QJsonObject>> objectsAt(const QJsonObject& o, const QString& key) {
  const QJsonValue v = o.value(key);
  if (!v.isArray()) return std::nullopt;
  QList<QJsonObject> out;
  for (const QJsonValue& e : v.toArray()) {
    if (!e.isObject()) return std::nullopt;
    out.append(e.toObject());
  }
  return out;
}

std::optional<QString> textAt(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (!v.isString()) return std::nullopt;
  return v.toString();
}

// The fallback is read when the first key is missing or is not a string. An empty string counts as
// present and wins.
std::optional<QString> firstText(const QJsonObject& o, const char* key, const char* fallback) {
  if (auto t = textAt(o, key)) return t;
  return textAt(o, fallback);
}

std::optional<qint64> integerAt(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  // JSON numbers arrive as doubles. The bound lies just under 2^53 (about 9.007e15), below which a
  // double holds whole numbers exactly, so the cast neither rounds nor overflows: 3.0 gives 3,
  // while 2.5 and 1e16 give none.
  if (!std::isfinite(d) || std::floor(d) != d || std::abs(d) > 9.0e15) return std::nullopt;
  return static_cast<qint64>(d);
}

}  // namespace

std::optional<QList<WebSearchResult>> parseSearchResults(const QJsonObject& content) {
  const auto objects = objectsAt(content, QStringLiteral("results"));
  if (!objects) return std::nullopt;
  QList<WebSearchResult> out;
  for (const QJsonObject& o : *objects) {
    const auto title = textAt(o, "title");
    const auto url = textAt(o, "url");
    if (!title || !url) continue;
    out.append({*title, *url, firstText(o, "content", "snippet").value_or(QString()), textAt(o, "favicon")});
  }
  return out;
}

std::optional<QList<WebSearchImage>> parseSearchImages(const QJsonObject& content) {
  const auto objects = objectsAt(content, QStringLiteral("images"));
  if (!objects) return std::nullopt;
  QList<WebSearchImage> out;
  for (const QJsonObject& o : *objects) {
    const auto url = firstText(o, "url", "image_url");
    if (!url) continue;
    out.append({*url, firstText(o, "description", "alt")});
  }
  return out;
}

std::optional<QList<WebSearchAnswerItem>> parseSearchAnswer(const QJsonObject& content) {
  const auto objects = objectsAt(content, QStringLiteral("answer"));
  if (!objects) return std::nullopt;
  QList<WebSearchAnswerItem> out;
  for (const QJsonObject& o : *objects) {
    const auto text = textAt(o, "text");
    if (!text) continue;
    // Stays none when "sources" is missing or not a list of objects; a valid list whose entries
    // all lack a url or a whole index gives an empty list instead.
    std::optional<QList<WebSearchAnswerItem::WebSearchSource>> sources;
    if (const auto list = objectsAt(o, QStringLiteral("sources"))) {
      sources.emplace();
      for (const QJsonObject& s : *list) {
        const auto url = textAt(s, "url");
        const auto index = integerAt(s, "index");
        if (url && index) sources->append({*url, *index});
      }
    }
    out.append(WebSearchAnswerItem(*text, sources));
  }
  return out;
}

WebSearchContent searchContentFrom(const QJsonObject& content, const QString& runningQuery) {
  WebSearchContent search;
  search.type = QStringLiteral("search");
  // An empty "query" string from the service still replaces the running one, since value_or acts
  // only on none.
  search.query = textAt(content, "query").value_or(runningQuery);
  search.results = parseSearchResults(content);
  search.images = parseSearchImages(content);
  search.answer = parseSearchAnswer(content);
  // The camel-case key is preferred; if it is missing or not a number, the snake-case one is
  // tried, and if neither holds a number the field keeps its default.
  if (const QJsonValue t = content.value(QStringLiteral("responseTime")); t.isDouble())
    search.responseTime = t.toDouble();
  else if (const QJsonValue t2 = content.value(QStringLiteral("response_time")); t2.isDouble())
    search.responseTime = t2.toDouble();
  return search;
}

bool addSearchInProgress(QList<MessageContent>& parts, const QString& query) {
  for (const MessageContent& p : parts)
    if (p.kind == Kind::searchInProgress) {
      logLine(QStringLiteral("⚠️ [ChatViewModel] appendSearchPlaceholder: already has search placeholder"));
      return false;
    }
  parts.append(MessageContent::searchInProgress(query));
  logLine(u"✅ [ChatViewModel] appendSearchPlaceholder: added .searchInProgress(%1)", logSnippet(query));
  return true;
}

// Overwrites the first placeholder where it stands, so its place among the parts is kept. Without
// one it appends, so the call also works when no placeholder was added before.
void setSearchInProgressQuery(QList<MessageContent>& parts, const QString& query) {
  for (MessageContent& p : parts)
    if (p.kind == Kind::searchInProgress) {
      p = MessageContent::searchInProgress(query);
      logLine(u"🔍 [ChatViewModel] Updated search placeholder with query: %1", logSnippet(query));
      return;
    }
  parts.append(MessageContent::searchInProgress(query));
  logLine(u"🔍 [ChatViewModel] Added new search placeholder with query: %1", logSnippet(query));
}

// The result goes to the end of the list and not to the placeholder's old place, so parts added
// since then come before it. It is appended even when there was no placeholder to remove.
void finishSearch(QList<MessageContent>& parts, const WebSearchContent& search) {
  parts.removeIf([](const MessageContent& p) { return p.kind == Kind::searchInProgress; });
  parts.append(MessageContent::makeSearch(search));
}

}  // namespace zorva::streaming
