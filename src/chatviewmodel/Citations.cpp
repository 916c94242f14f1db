/*
 * Cleans a finished answer in place: download links and numbered citation markers leave the text,
 * and the cited sites come back as one search part. cleanInlineCitations drives it. For each text
 * part it first cuts the links found by findDownloadLinks, then looks for markers in what is left,
 * collecting one source per domain across the whole message. Only after that pass are the sources
 * sorted and inserted, so indexes into the part list stay valid while the texts are rewritten.
 * CitationSettings supplies the host words that mark a link as the service's own and the base
 * address for favicons.
 */
#include "chatviewmodel/Citations.h"

#include "chat/WebSearchRecords.h"
#include "platform/AppInfo.h"
#include "platform/Log.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace zorva::streaming {

using Kind = MessageContent::Kind;

CitationSettings CitationSettings::fromAppInfo() {
  CitationSettings s;
  const AppInfo& info = AppInfo::main();
  s.faviconServiceURL = info.text(QStringLiteral("ZorvaFaviconServiceURL"), QStringLiteral("https://www.google.com"));
  const QJsonValue words = info.value(QStringLiteral("ZorvaServiceHostWords"));
  if (words.isArray())
    for (const QJsonValue& w : words.toArray())
      if (w.isString() && !w.toString().isEmpty()) s.ownHostWords.append(w.toString());
  // The defaults apply when the setting is absent, is not a list or holds no usable string. An
  // empty list would make findDownloadLinks find nothing.
  if (s.ownHostWords.isEmpty()) s.ownHostWords = {QStringLiteral("zorva"), QStringLiteral("static.zorva.net")};
  return s;
}

// Trailing slashes are cut from the base so that the joined address has exactly one before "s2".
// Percent-encoding leaves plain ASCII, which makes the Latin-1 conversion lossless, and turns a
// "&" in the domain into "%26" so it cannot start another query parameter.
QString CitationSettings::faviconURL(const QString& domain) const {
  QString base = faviconServiceURL;
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  return base + QStringLiteral("/s2/favicons?sz=32&domain=") + QString::fromLatin1(QUrl::toPercentEncoding(domain));
}

namespace {

// Cutting a range out of the middle can join the blank lines around it: "a\n\n[link]\n\nb" leaves
// four newlines, which become two. Both ends of the text are trimmed as well.
QString tidy(QString text) {
  static const QRegularExpression manyNewlines(QStringLiteral("\n{3,}"));
  text.replace(manyNewlines, QStringLiteral("\n\n"));
  return text.trimmed();
}

// A cited site; `index` and `url` come from the first usable marker seen for its domain.
struct Source {
  qint64 index = 0;
  QString url;
  QString domain;
};

// Half-open: `end` is one past the last character removed.
struct Range {
  qsizetype start = 0;
  qsizetype end = 0;
};

const QString kLeadIn = QStringLiteral("Файл готов к скачиванию:");

// The download links of the service's own files: an optional lead-in
// ("Файл готов к скачиванию:", white space), then "[label](address)" whose
// label has no "]" and whose http(s) address runs to the first ")" and holds
// one of `words`. Found left to right without overlaps, as a regular
// expression's global match would, but in time proportional to the text:
// the next "]", the next ")" and the nearest end of a host word are read
// from tables built in one pass each.
QList<Range> findDownloadLinks(QStringView text, const QStringList& words) {
  QList<Range> out;
  const qsizetype n = text.size();
  if (words.isEmpty() || !text.contains(QLatin1Char('['))) return out;
  // The tables have n + 1 entries, so reading i + 1 at the last character, or a lookup just past
  // the text, gives "none" instead of running off the end.
  QList<qsizetype> nextClose(n + 1, -1);
  QList<qsizetype> nextParen(n + 1, -1);
  for (qsizetype i = n - 1; i >= 0; --i) {
    nextClose[i] = text.at(i) == QLatin1Char(']') ? i : nextClose[i + 1];
    nextParen[i] = text.at(i) == QLatin1Char(')') ? i : nextParen[i + 1];
  }
  // wordEnd[i]: the least end of a host word that starts at i or later.
  constexpr qsizetype none = std::numeric_limits<qsizetype>::max();
  QList<qsizetype> wordEnd(n + 1, none);
  for (const QString& w : words) {
    if (w.isEmpty()) continue;
    for (qsizetype at = text.indexOf(w); at >= 0; at = text.indexOf(w, at + 1))
      wordEnd[at] = std::min(wordEnd[at], at + w.size());
  }
  // The sweep from the right turns exact starts into "here or later". For "static.zorva.net" with
  // the words "zorva" and "static.zorva.net", entry 0 starts as 16 and entry 7 as 12; afterwards
  // entry 0 is 12, the earlier end.
  for (qsizetype i = n - 1; i >= 0; --i) wordEnd[i] = std::min(wordEnd[i], wordEnd[i + 1]);

  // The end of the link whose "[" stands at `k`, or -1.
  auto linkEnd = [&](qsizetype k) -> qsizetype {
    if (k >= n || text.at(k) != QLatin1Char('[')) return -1;
    // Also rejects an empty label: for "[]" the next "]" is at k + 1.
    const qsizetype close = nextClose[k + 1 <= n ? k + 1 : n];
    if (close <= k + 1 || close + 1 >= n || text.at(close + 1) != QLatin1Char('(')) return -1;
    const qsizetype address = close + 2;
    const QStringView rest = text.mid(address);
    const qsizetype scheme = rest.startsWith(QLatin1String("https://")) ? 8
                             : rest.startsWith(QLatin1String("http://")) ? 7 : 0;
    if (scheme == 0) return -1;
    const qsizetype paren = nextParen[address + scheme];
    if (paren < 0 || wordEnd[address + scheme] > paren) return -1;
    return paren + 1;
  };

  qsizetype i = 0;
  while (i < n) {
    const QChar c = text.at(i);
    if (c == kLeadIn.at(0) && text.mid(i).startsWith(kLeadIn)) {
      qsizetype k = i + kLeadIn.size();
      while (k < n && text.at(k).isSpace()) ++k;
      if (const qsizetype end = linkEnd(k); end > 0) {
        out.append({i, end});
        // Going on from the end of the match keeps the ranges ascending and free of overlaps.
        i = end;
        continue;
      }
    } else if (c == QLatin1Char('[')) {
      if (const qsizetype end = linkEnd(i); end > 0) {
        out.append({i, end});
        i = end;
        continue;
      }
    }
    ++i;
  }
  return out;
}

}  // namespace

bool cleanInlineCitations(QList<MessageContent>& parts, const CitationSettings& settings) {
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const MessageContent& p = parts.at(i);
    QString what;
    if (p.kind == Kind::search) {
      what = QStringLiteral(".search");
    } else if (p.kind == Kind::thinking) {
      what = QStringLiteral(".thinking");
    } else if (p.kind == Kind::text) {
      // The excerpt is joined on after the arg() calls, so a "%1" inside the answer is not taken
      // for a placeholder here.
      what = QStringLiteral(".text(%1 chars, has[[=%2, first80=")
                 .arg(p.value.size())
                 .arg(p.value.contains(QLatin1String("[[")) ? QStringLiteral("true") : QStringLiteral("false")) +
             p.value.left(80) + QStringLiteral(")");
    } else {
      what = QStringLiteral("other");
    }
    logLine(u"🔗 content[%1] = %2", i, what);
  }

  bool hasFile = false;
  for (const MessageContent& p : parts)
    if (p.kind == Kind::file) hasFile = true;

  QHash<QString, Source> sources;
  bool changed = false;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (parts.at(i).kind != Kind::text) continue;
    QString text = parts.at(i).value;
    if (hasFile) {
      const QList<Range> links = findDownloadLinks(text, settings.ownHostWords);
      if (!links.isEmpty()) {
        text = tidy(withoutRanges(text, links));
        parts[i].value = text;
        logLine(u"📄 [cleanInlineCitations] Removed file download link from text block %1", i);
        changed = true;
      }
    }
    // Searched only after the links are gone, because marker positions must refer to the very
    // string that is cut below.
    const QList<CitationMarker> markers = findCitationMarkers(text);
    if (markers.isEmpty()) continue;
    for (const CitationMarker& m : markers) {
      bool ok = false;
      const qint64 index = m.number.toLongLong(&ok, 10);
      // A marker whose number does not fit in 64 bits, or that has no address, adds no source but
      // is still removed from the text.
      if (!ok || m.url.isEmpty()) continue;
      const QString domain = citationDomain(m.url);
      // The first marker of a domain wins: number 3 and later number 1 for the same site keep
      // number 3, and the site is sorted by it.
      if (!sources.contains(domain)) sources.insert(domain, {index, m.url, domain});
    }
    parts[i].value = tidy(withoutRanges(text, markers));
    changed = true;
  }
  if (!changed) return false;

  logLine(u"🔗 [ChatViewModel] Cleaned %1 Grok citation sources from message", sources.size());
  QList<Source> ordered = sources.values();
  // QHash has no stable order, so sorting is what makes the list repeatable. Domains are unique
  // here, so equal numbers are still fully ordered.
  std::sort(ordered.begin(), ordered.end(), [](const Source& a, const Source& b) {
    return a.index != b.index ? a.index < b.index : a.domain < b.domain;
  });
  // Text was changed but no source was usable, or only download links were removed: report the
  // change without adding an empty search part.
  if (ordered.isEmpty()) return true;
  QList<WebSearchResult> results;
  for (const Source& s : ordered) results.append({s.domain, s.url, QString(), settings.faviconURL(s.domain)});
  WebSearchContent search;
  search.type = QStringLiteral("search");
  search.results = results;
  const MessageContent part = MessageContent::makeSearch(search);
  for (qsizetype i = 0; i < parts.size(); ++i)
    if (parts.at(i).kind == Kind::text) {
      parts.insert(i, part);
      return true;
    }
  parts.append(part);
  return true;
}

}  // namespace zorva::streaming
