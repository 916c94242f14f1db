#include "chat/WebSearchRecords.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace zorva {

QString citationDomain(const QString& address) {
  const QUrl url(address);
  if (!url.isValid() || url.host().isEmpty()) return address;
  QString host = url.host();
  host.replace(QStringLiteral("www."), QString());
  return host;
}

const QString& citationMarkerPattern() {
  static const QString pattern = QStringLiteral(R"(\[?\[(\d{1,2})\]\]?\((https?://[^)]+)\))");
  return pattern;
}

QString WebSearchResult::domain() const { return citationDomain(url); }

WebSearchResult WebSearchResult::fromJson(const json::Object& o) {
  return {o.required<QString>(QStringLiteral("title")), o.required<QString>(QStringLiteral("url")),
          o.required<QString>(QStringLiteral("content")), o.optional<QString>(QStringLiteral("favicon"))};
}

QJsonObject WebSearchResult::toJson() const {
  return json::Writer()
      .set(QStringLiteral("title"), title)
      .set(QStringLiteral("url"), url)
      .set(QStringLiteral("content"), content)
      .set(QStringLiteral("favicon"), favicon);
}

WebSearchImage WebSearchImage::fromJson(const json::Object& o) {
  return {o.required<QString>(QStringLiteral("url")), o.optional<QString>(QStringLiteral("description"))};
}

QJsonObject WebSearchImage::toJson() const {
  return json::Writer().set(QStringLiteral("url"), url).set(QStringLiteral("description"), description);
}

WebSearchAnswerItem::WebSearchSource WebSearchAnswerItem::WebSearchSource::fromJson(const json::Object& o) {
  return {o.required<QString>(QStringLiteral("url")), o.required<qint64>(QStringLiteral("index"))};
}

QJsonObject WebSearchAnswerItem::WebSearchSource::toJson() const {
  return json::Writer().set(QStringLiteral("url"), url).set(QStringLiteral("index"), index);
}

WebSearchAnswerItem::CitationSource WebSearchAnswerItem::CitationSource::fromJson(const json::Object& o) {
  return {o.required<qint64>(QStringLiteral("index")), o.required<QString>(QStringLiteral("url")),
          o.required<QString>(QStringLiteral("domain"))};
}

QJsonObject WebSearchAnswerItem::CitationSource::toJson() const {
  return json::Writer()
      .set(QStringLiteral("index"), index)
      .set(QStringLiteral("url"), url)
      .set(QStringLiteral("domain"), domain);
}

WebSearchAnswerItem::WebSearchAnswerItem(QString text_, std::optional<QList<WebSearchSource>> sources_)
    : text(std::move(text_)), sources(std::move(sources_)) {
  static const QRegularExpression marker(citationMarkerPattern());
  auto it = marker.globalMatch(text);
  if (!it.hasNext()) return;
  QList<CitationSource> found;
  QHash<QString, bool> seen;
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    bool ok = false;
    const qint64 index = m.captured(1).toLongLong(&ok, 10);
    if (!ok || m.captured(2).isEmpty()) continue;
    const QString url = m.captured(2);
    const QString domain = citationDomain(url);
    if (seen.contains(domain)) continue;
    seen.insert(domain, true);
    found.append({index, url, domain});
  }
  QString cleaned = text;
  cleaned.remove(marker);
  static const QRegularExpression manyNewlines(QStringLiteral("\n{3,}"));
  cleaned.replace(manyNewlines, QStringLiteral("\n\n"));
  cleanedText = cleaned.trimmed();
  std::stable_sort(found.begin(), found.end(),
                   [](const CitationSource& a, const CitationSource& b) { return a.index < b.index; });
  citationSources = found;
}

WebSearchAnswerItem WebSearchAnswerItem::fromJson(const json::Object& o) {
  return WebSearchAnswerItem(o.required<QString>(QStringLiteral("text")),
                             o.optional<QList<WebSearchSource>>(QStringLiteral("sources")));
}

QJsonObject WebSearchAnswerItem::toJson() const {
  return json::Writer().set(QStringLiteral("text"), text).set(QStringLiteral("sources"), sources);
}

bool WebSearchContent::hasResults() const {
  if (results && !results->isEmpty()) return true;
  if (answer && !answer->isEmpty()) return true;
  return images && !images->isEmpty();
}

WebSearchContent WebSearchContent::fromJson(const json::Object& o) {
  WebSearchContent c;
  c.type = o.optional<QString>(QStringLiteral("type"));
  c.query = o.optional<QString>(QStringLiteral("query"));
  c.answer = o.optional<QList<WebSearchAnswerItem>>(QStringLiteral("answer"));
  c.results = o.optional<QList<WebSearchResult>>(QStringLiteral("results"));
  c.images = o.optional<QList<WebSearchImage>>(QStringLiteral("images"));
  c.responseTime = o.optional<double>(QStringLiteral("responseTime"));
  return c;
}

QJsonObject WebSearchContent::toJson() const {
  return json::Writer()
      .set(QStringLiteral("type"), type)
      .set(QStringLiteral("query"), query)
      .set(QStringLiteral("answer"), answer)
      .set(QStringLiteral("results"), results)
      .set(QStringLiteral("images"), images)
      .set(QStringLiteral("responseTime"), responseTime);
}

}  // namespace zorva
