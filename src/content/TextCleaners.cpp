#include "content/TextCleaners.h"

#include "chat/WebSearchRecords.h"
#include "content/Emoji.h"
#include "platform/AppInfo.h"

#include <QHash>
#include <QJsonArray>
#include <QMutex>

#include <algorithm>

namespace zorva::content {

namespace {

// Finds a character at or after a position, remembering the last answer so
// that a scan which asks again and again from growing positions stays linear.
class NextChar {
 public:
  NextChar(QStringView text, QChar c) : text_(text), c_(c) {}
  // -1 when there is none at or after `from`.
  qsizetype at(qsizetype from) {
    if (found_ == -1 && from >= searchedFrom_) return -1;
    if (found_ >= from && searchedFrom_ <= from) return found_;
    searchedFrom_ = from;
    found_ = text_.indexOf(c_, from);
    return found_;
  }

 private:
  QStringView text_;
  QChar c_;
  qsizetype searchedFrom_ = -1;
  qsizetype found_ = -2;
};

bool isDigit(QChar c) { return c.isDigit(); }

// Runs of three or more "\n" become "\n\n".
QString collapseBlankRuns(QStringView text) {
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    if (text[i] != u'\n') {
      out += text[i++];
      continue;
    }
    qsizetype j = i;
    while (j < text.size() && text[j] == u'\n') ++j;
    out += (j - i >= 3) ? QStringLiteral("\n\n") : text.mid(i, j - i).toString();
    i = j;
  }
  return out;
}

QString tidy(QStringView text) { return collapseBlankRuns(text).trimmed(); }

bool startsWithScheme(QStringView text, qsizetype at, qsizetype* schemeEnd) {
  const QStringView rest = text.mid(at);
  if (rest.startsWith(u"http://")) {
    *schemeEnd = at + 7;
    return true;
  }
  if (rest.startsWith(u"https://")) {
    *schemeEnd = at + 8;
    return true;
  }
  return false;
}

}  // namespace

QList<CitationMarker> findCitationMarkers(QStringView text) {
  QList<CitationMarker> markers;
  NextChar close(text, u')');
  const qsizetype n = text.size();
  qsizetype from = 0;
  for (;;) {
    const qsizetype s = text.indexOf(u'[', from);
    if (s < 0) break;
    from = s + 1;
    qsizetype d = (s + 1 < n && text[s + 1] == u'[') ? s + 2 : s + 1;
    qsizetype e = d;
    while (e < n && e - d < 2 && isDigit(text[e])) ++e;
    if (e == d || e >= n || text[e] != u']') continue;
    qsizetype p = e + 1;
    if (p < n && text[p] == u']') ++p;
    if (p >= n || text[p] != u'(') continue;
    qsizetype urlBody = 0;
    if (!startsWithScheme(text, p + 1, &urlBody)) continue;
    const qsizetype r = close.at(urlBody);
    if (r < 0) break;  // no closing parenthesis anywhere further on
    if (r == urlBody) continue;
    markers.append({s, r + 1, text.mid(d, e - d), text.mid(p + 1, r - p - 1)});
    from = r + 1;
  }
  return markers;
}

// --- emoji --------------------------------------------------------------

namespace {

bool keepScalar(char32_t c) {
  if (c < 0x213A) return true;
  if ((c >= 0x2190 && c <= 0x21FF) || (c >= 0x2200 && c <= 0x22FF) || (c >= 0x2300 && c <= 0x23CF) ||
      (c >= 0x2500 && c <= 0x257F) || (c >= 0x2580 && c <= 0x259F) || (c >= 0x25A0 && c <= 0x2600) ||
      (c >= 0x2700 && c <= 0x27BF) || (c >= 0x3000 && c <= 0x9FFF))
    return true;
  if ((c >= 0xE0000 && c <= 0xE007F) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F000 && c <= 0x1FFFF)) return false;
  return !isPresentationEmoji(c);
}

struct EmojiCache {
  QMutex mutex;
  // Keyed by the input's hash alone: the inputs themselves are not kept.
  QHash<size_t, QString> entries;
};

EmojiCache& emojiCache() {
  static EmojiCache cache;
  return cache;
}

}  // namespace

QString stripEmojis(const QString& text) {
  EmojiCache& cache = emojiCache();
  {
    QMutexLocker lock(&cache.mutex);
    const auto hit = cache.entries.constFind(qHash(text));
    if (hit != cache.entries.cend()) return *hit;
  }
  // Where a pictograph stood between two spaces, one of them goes with it;
  // every other run of spaces (code indentation) stays as written.
  QString result;
  result.reserve(text.size());
  const qsizetype n = text.size();
  bool dropped = false;
  for (qsizetype i = 0; i < n;) {
    const QChar c = text[i];
    if (c.unicode() < 0x213A && !(dropped && c == u' ')) {
      dropped = false;
      result += c;
      ++i;
      continue;
    }
    const bool pair = c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate();
    const char32_t scalar = pair ? QChar::surrogateToUcs4(c, text[i + 1]) : c.unicode();
    const qsizetype width = pair ? 2 : 1;
    if (!keepScalar(scalar)) {
      dropped = true;
      i += width;
      continue;
    }
    if (dropped && c == u' ' && result.endsWith(u' ')) {
      dropped = false;
      ++i;
      continue;
    }
    dropped = false;
    result += c;
    if (pair) result += text[i + 1];
    i += width;
  }
  QMutexLocker lock(&cache.mutex);
  if (cache.entries.size() >= emojiCacheLimit) cache.entries.clear();
  cache.entries.insert(qHash(text), result);
  return result;
}

qsizetype emojiCacheSize() {
  QMutexLocker lock(&emojiCache().mutex);
  return emojiCache().entries.size();
}

void clearEmojiCache() {
  QMutexLocker lock(&emojiCache().mutex);
  emojiCache().entries.clear();
}

// --- video elements ------------------------------------------------------

QString cleanVideoTags(const QString& input) {
  const QStringView text(input);
  const auto ci = Qt::CaseInsensitive;
  QString out;
  qsizetype copied = 0, from = 0;
  bool changed = false;
  for (;;) {
    const qsizetype p = text.indexOf(u"<video", from, ci);
    if (p < 0) break;
    const qsizetype gt = text.indexOf(u'>', p + 6);
    if (gt < 0) break;
    // The first <source … src="…" …> after the opening tag, then the first </video>.
    qsizetype srcStart = -1, srcEnd = -1, sourceEnd = -1;
    bool hopeless = false;
    for (qsizetype c = text.indexOf(u"<source", gt + 1, ci); c >= 0; c = text.indexOf(u"<source", c + 1, ci)) {
      qsizetype k = c + 7;
      const qsizetype ws = k;
      while (k < text.size() && text[k].isSpace()) ++k;
      if (k == ws || !text.mid(k).startsWith(u"src=\"", ci)) continue;
      const qsizetype valueStart = k + 5;
      const qsizetype quote = text.indexOf(u'"', valueStart);
      if (quote < 0) {
        hopeless = true;
        break;
      }
      if (quote == valueStart) continue;
      const qsizetype tagEnd = text.indexOf(u'>', quote + 1);
      if (tagEnd < 0) {
        hopeless = true;
        break;
      }
      srcStart = valueStart;
      srcEnd = quote;
      sourceEnd = tagEnd + 1;
      break;
    }
    if (hopeless || sourceEnd < 0) break;
    const qsizetype close = text.indexOf(u"</video>", sourceEnd, ci);
    if (close < 0) break;
    out += text.mid(copied, p - copied);
    out += QStringLiteral("\n\n[Видео](");
    out += text.mid(srcStart, srcEnd - srcStart);
    out += QStringLiteral(")\n\n");
    copied = from = close + 8;
    changed = true;
  }
  if (!changed) return input;
  out += text.mid(copied);
  return out;
}

// --- citations -----------------------------------------------------------

std::pair<QString, std::optional<QList<CitationSource>>> cleanCitations(const QString& input) {
  const QStringView text(input);
  const QList<CitationMarker> markers = findCitationMarkers(text);
  if (markers.isEmpty()) return {input, std::nullopt};
  QHash<QString, CitationSource> byDomain;
  QList<CitationSource> sources;
  QString out;
  qsizetype copied = 0;
  for (const CitationMarker& m : markers) {
    out += text.mid(copied, m.start - copied);
    copied = m.end;
    bool ok = false;
    const qint64 index = m.digits.toLongLong(&ok, 10);
    if (!ok) continue;
    const QString url = m.url.toString();
    const QString domain = citationDomain(url);
    if (byDomain.contains(domain)) continue;
    byDomain.insert(domain, {index, url, domain});
    sources.append({index, url, domain});
  }
  out += text.mid(copied);
  std::stable_sort(sources.begin(), sources.end(),
                   [](const CitationSource& a, const CitationSource& b) { return a.index < b.index; });
  return {tidy(out), sources};
}

// --- links to the service's own files --------------------------------------

const QStringList& serviceHostWords() {
  static const QStringList words = [] {
    QStringList w;
    const QJsonValue value = AppInfo::main().value(QStringLiteral("ZorvaServiceHostWords"));
    if (value.isArray())
      for (const QJsonValue& v : value.toArray())
        if (v.isString() && !v.toString().isEmpty()) w.append(v.toString());
    if (w.isEmpty()) w = {QStringLiteral("zorva"), QStringLiteral("static.zorva.net")};
    return w;
  }();
  return words;
}

QString cleanFileDownloadLinks(const QString& text) { return cleanFileDownloadLinks(text, serviceHostWords()); }

QString cleanFileDownloadLinks(const QString& input, const QStringList& hostWords) {
  static const QString label = QStringLiteral("Файл готов к скачиванию");
  const QStringView text(input);
  const qsizetype n = text.size();
  NextChar bracket(text, u']');
  NextChar close(text, u')');
  QString out;
  qsizetype copied = 0, from = 0;
  bool changed = false;
  for (;;) {
    const qsizetype b = text.indexOf(u'[', from);
    if (b < 0) break;
    from = b + 1;
    const qsizetype c = bracket.at(b + 1);
    if (c < 0) break;
    if (c == b + 1 || c + 1 >= n || text[c + 1] != u'(') continue;
    qsizetype urlBody = 0;
    if (!startsWithScheme(text, c + 2, &urlBody)) continue;
    const qsizetype r = close.at(urlBody);
    if (r < 0) break;
    const QStringView rest = text.mid(urlBody, r - urlBody);
    if (!std::any_of(hostWords.begin(), hostWords.end(), [&](const QString& w) { return rest.contains(w); }))
      continue;
    // The label may stand right before the link, blanks and one line break between.
    qsizetype start = b;
    qsizetype k = b;
    while (k > copied && text[k - 1].isSpace()) --k;
    if (k > copied && text[k - 1] == u':') --k;
    if (k - copied >= label.size() && text.mid(k - label.size(), label.size()) == label) start = k - label.size();
    out += text.mid(copied, start - copied);
    copied = from = r + 1;
    changed = true;
  }
  if (!changed) return input;
  out += text.mid(copied);
  return tidy(out);
}

// --- status lines ----------------------------------------------------------

QString cleanGenerationStatus(const QString& text) {
  static const QStringList prefixes{
      QStringLiteral("Генерирую видео"),  QStringLiteral("Генерирую изображение"), QStringLiteral("Generating video"),
      QStringLiteral("Generating image"), QStringLiteral("Создаю видео"),          QStringLiteral("Создаю изображение"),
      QStringLiteral("⏳ Генерирую"),     QStringLiteral("⏳ Создаю")};
  const QStringView view(text);
  QString out;
  bool changed = false, first = true;
  qsizetype pos = 0;
  for (;;) {
    qsizetype end = view.indexOf(u'\n', pos);
    if (end < 0) end = view.size();
    const QStringView line = view.mid(pos, end - pos);
    const QStringView t = line.trimmed();
    const bool status = t.endsWith(u"...") && std::any_of(prefixes.begin(), prefixes.end(),
                                                          [&](const QString& p) { return t.startsWith(p); });
    if (status) {
      changed = true;
    } else {
      if (!first) out += u'\n';
      out += line;
      first = false;
    }
    if (end >= view.size()) break;
    pos = end + 1;
  }
  return changed ? out : text;
}

CleanedText cleanMessageText(const QString& raw) {
  QString text = cleanVideoTags(stripEmojis(raw));
  auto [withoutCitations, citations] = cleanCitations(text);
  text = cleanGenerationStatus(cleanFileDownloadLinks(withoutCitations));
  return {std::move(text), std::move(citations)};
}

}  // namespace zorva::content
