/*
 * Converts web search records to and from JSON and extracts the numbered citation links from
 * answer text. Building a WebSearchAnswerItem does the extraction: findCitationMarkers locates the
 * markers, citationDomain names each source, and the constructor stores a cleaned text and a
 * sorted source list beside the raw text. Only the raw text and the given sources are written
 * back, and reading them goes through the same constructor, so the derived values always follow
 * from the text.
 */
#include "chat/WebSearchRecords.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace zorva {

namespace {

// The host of an address exactly as it is written: QUrl gives it lower-cased.
QString writtenHost(const QString& address, const QUrl& url) {
  const qsizetype schemeEnd = address.indexOf(QStringLiteral("://"));
  // Without "://" there is no authority to cut out, so QUrl's own reading is used.
  if (schemeEnd < 0) return url.host();
  const qsizetype start = schemeEnd + 3;
  qsizetype end = start;
  while (end < address.size() && address.at(end) != QLatin1Char('/') && address.at(end) != QLatin1Char('?') &&
         address.at(end) != QLatin1Char('#'))
    ++end;
  QString authority = address.mid(start, end - start);
  // User information ends at the last "@" and must go before the port is looked for, as it may
  // hold a colon itself.
  const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
  if (at >= 0) authority = authority.mid(at + 1);
  // A bracketed IPv6 address is full of colons, so cutting at the last one would damage it. QUrl
  // gives that host without brackets, so the comparison below falls back to QUrl's form.
  if (!authority.startsWith(QLatin1Char('['))) {
    const qsizetype colon = authority.lastIndexOf(QLatin1Char(':'));
    // Drops the port: "Host:8080" leaves "Host".
    if (colon >= 0) authority.truncate(colon);
  }
  // Only when it names the same host (an encoded or international name is
  // shown as QUrl normalises it).
  return authority.compare(url.host(), Qt::CaseInsensitive) == 0 ? authority : url.host();
}

}  // namespace

QString citationDomain(const QString& address) {
  const QUrl url(address);
  // An address with no usable host stands for itself, so a source still gets a name and a key of
  // its own.
  if (!url.isValid() || url.host().isEmpty()) return address;
  QString host = writtenHost(address, url);
  host.replace(QStringLiteral("www."), QString());
  return host;
}

// findCitationMarkers follows this same grammar by hand without running the pattern, so the two
// must be changed together.
const QString& citationMarkerPattern() {
  static const QString pattern = QStringLiteral(R"(\[?\[(\d{1,2})\]\]?\((https?://[^)]+)\))");
  return pattern;
}

namespace {

// The digits the pattern's "\d" takes: ASCII only, as Qt's engine matches it
// without its Unicode-properties option.
bool isPatternDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// For every position, the index of the next `c` at or after it (-1: none).
QList<qsizetype> nextIndexOf(QStringView text, QChar c) {
  // The extra last slot holds -1, so the backward pass can read next[i + 1] at the final
  // character. For "a)b" and ")" the result is 1, 1, -1, -1.
  QList<qsizetype> next(text.size() + 1, -1);
  for (qsizetype i = text.size() - 1; i >= 0; --i) next[i] = text.at(i) == c ? i : next[i + 1];
  return next;
}

// The length of "http://" or "https://" at `at`, 0 when neither starts there.
qsizetype schemeLength(QStringView text, qsizetype at) {
  const QStringView rest = text.mid(at);
  if (rest.startsWith(QLatin1String("https://"))) return 8;
  if (rest.startsWith(QLatin1String("http://"))) return 7;
  return 0;
}

}  // namespace

// Returns the markers in text order and without overlaps, since the scan resumes after each match.
QList<CitationMarker> findCitationMarkers(QStringView text) {
  QList<CitationMarker> out;
  if (!text.contains(QLatin1Char('['))) return out;
  // Worked out once so that finding a closing bracket is one lookup. Scanning ahead from each
  // candidate would take quadratic time on a text with many unclosed markers.
  const QList<qsizetype> nextParen = nextIndexOf(text, QLatin1Char(')'));
  const qsizetype n = text.size();
  // Past the end this gives a null character, which equals none of the characters tested, so the
  // look-ahead needs no bounds checks.
  auto at = [&](qsizetype i) { return i < n ? text.at(i) : QChar(); };
  qsizetype i = 0;
  while (i < n) {
    if (text.at(i) != QLatin1Char('[')) {
      ++i;
      continue;
    }
    // "\[?\[": one or two opening brackets, then one or two digits and "]".
    qsizetype d = at(i + 1) == QLatin1Char('[') ? i + 2 : i + 1;
    qsizetype digits = 0;
    while (digits < 2 && isPatternDigit(at(d + digits))) ++digits;
    qsizetype j = d + digits;
    // At most two digits were taken, so "[123]" fails here: the third digit stands where "]" must
    // be.
    bool ok = digits > 0 && at(j) == QLatin1Char(']');
    if (ok) {
      ++j;
      if (at(j) == QLatin1Char(']')) ++j;  // "\]?"
      ok = at(j) == QLatin1Char('(');
    }
    qsizetype scheme = 0;
    qsizetype close = -1;
    if (ok) {
      scheme = schemeLength(text, j + 1);
      const qsizetype first = j + 1 + scheme;  // "[^)]+" needs one character
      ok = scheme > 0 && first < n && text.at(first) != QLatin1Char(')');
      if (ok) close = nextParen[first];
      ok = ok && close > 0;
    }
    if (!ok) {
      // Moves on by one character only, so "[[[1]]" can still match from its second bracket.
      ++i;
      continue;
    }
    // The end is exclusive, one past the ")". For "[7](" at position 0, d is 1 and j stops at 3,
    // so the address is copied from 4.
    out.append({i, close + 1, text.mid(d, digits).toString(), text.mid(j + 1, close - (j + 1)).toString()});
    i = close + 1;
  }
  return out;
}

QString WebSearchResult::domain() const { return citationDomain(url); }

WebSearchResult WebSearchResult::fromJson(const json::Object& o) {
  // The values are matched by position, so their order must follow the members; swapping two
  // strings would still compile.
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
  const QList<CitationMarker> markers = findCitationMarkers(text);
  // Without markers cleanedText and citationSources keep their initial state.
  if (markers.isEmpty()) return;
  QList<CitationSource> found;
  QHash<QString, bool> seen;
  for (const CitationMarker& m : markers) {
    bool ok = false;
    const qint64 index = m.number.toLongLong(&ok, 10);
    if (!ok || m.url.isEmpty()) continue;
    const QString domain = citationDomain(m.url);
    // One source per domain, and the first marker in the text wins: if markers 5 and 2 lead to the
    // same domain in that order, only 5 is listed. Both are still cut from the text.
    if (seen.contains(domain)) continue;
    seen.insert(domain, true);
    found.append({index, m.url, domain});
  }
  // The marker positions refer to the untouched text, so the cut has to come before the newline
  // and trimming steps, which shift characters.
  QString cleaned = withoutRanges(text, markers);
  static const QRegularExpression manyNewlines(QStringLiteral("\n{3,}"));
  // Cutting a marker that stood on its own line can leave a run of newlines; three or more shrink
  // to one blank line.
  cleaned.replace(manyNewlines, QStringLiteral("\n\n"));
  cleanedText = cleaned.trimmed();
  // A stable sort, so sources sharing a number stay in the order the text cites them.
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
  // A list that is present but empty counts as no result, just like an absent one.
  if (results && !results->isEmpty()) return true;
  if (answer && !answer->isEmpty()) return true;
  return images && !images->isEmpty();
}

WebSearchContent WebSearchContent::fromJson(const json::Object& o) {
  WebSearchContent c;
  // Every field is optional here, unlike in the records inside the lists, so content with only
  // some parts can be read.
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
