/*
 * Turns a raw message into display text in a fixed order: emoji go first, video elements become
 * links, citation markers are cut out and collected as sources, then links to the service's files
 * and status lines are removed. The scans underneath also work on text that is still growing:
 * given an `undecided` pointer, or `more`, they report where the outcome still depends on what
 * follows instead of settling it. The cleaners that find nothing to change hand their input back
 * as it was. Stripped texts are cached for the whole process behind a mutex.
 */
#include "content/TextCleaners.h"

#include "chat/WebSearchRecords.h"
#include "content/CleanerScans.h"
#include "content/Emoji.h"
#include "platform/AppInfo.h"

#include <QHash>
#include <QJsonArray>
#include <QMutex>

#include <algorithm>
#include <iterator>
#include <limits>

namespace zorva::content {

namespace {

// Finds a character at or after a position, remembering the last answer so
// that a scan which asks again and again from growing positions stays linear.
class NextChar {
 public:
  NextChar(QStringView text, QChar c) : text_(text), c_(c) {}
  // -1 when there is none at or after `from`.
  qsizetype at(qsizetype from) {
    // A miss from an earlier position holds for every later one.
    if (found_ == -1 && from >= searchedFrom_) return -1;
    // After a search from 5 that found 20, a question from 12 is also answered with 20; one from 3
    // or from 21 searches again.
    if (found_ >= from && searchedFrom_ <= from) return found_;
    searchedFrom_ = from;
    found_ = text_.indexOf(c_, from);
    return found_;
  }

 private:
  QStringView text_;
  QChar c_;
  qsizetype searchedFrom_ = -1;
  // Neither a position nor a miss, so the first call searches.
  qsizetype found_ = -2;
};

bool isDigit(QChar c) { return c.isDigit(); }

// Called only after something was cut out, since it reaches the whole text: long newline runs
// anywhere shrink and both ends are trimmed.
QString tidy(QStringView text) {
  QString out;
  out.reserve(text.size());
  scan::appendCollapsed(out, text);
  return out.trimmed();
}

enum class Decision { yes, no, undecided };

// Whether an address starts at `at` with "http://" or "https://"; undecided
// when the text ends inside what may still become one.
Decision schemeAt(QStringView text, qsizetype at, qsizetype* schemeEnd, bool growing) {
  const QStringView rest = text.mid(at);
  if (rest.startsWith(u"http://")) {
    *schemeEnd = at + 7;
    return Decision::yes;
  }
  if (rest.startsWith(u"https://")) {
    *schemeEnd = at + 8;
    return Decision::yes;
  }
  // The prefix test is turned round: "htt" may still become either scheme, and so may an empty
  // rest, while "ftp" is settled as no. When the text is not growing, a partial scheme is simply
  // no address.
  if (growing && (QStringView(u"https://").startsWith(rest) || QStringView(u"http://").startsWith(rest)))
    return Decision::undecided;
  return Decision::no;
}

}  // namespace

// --- shared scans ----------------------------------------------------------

namespace scan {

// Judges newline runs within `text` alone; newlines that `out` already ends with are not counted.
void appendCollapsed(QString& out, QStringView text) {
  qsizetype i = 0;
  while (i < text.size()) {
    const qsizetype nl = text.indexOf(u'\n', i);
    if (nl < 0) {
      out += text.mid(i);
      break;
    }
    out += text.mid(i, nl - i);
    qsizetype j = nl;
    while (j < text.size() && text[j] == u'\n') ++j;
    // One or two newlines stay as they are, three or more become two. Blanks between newlines
    // split a run.
    out += (j - nl >= 3) ? QStringView(u"\n\n") : text.mid(nl, j - nl);
    i = j;
  }
}

// Takes "[12](address)" and "[[12]](address)", left to right and without overlap. A candidate that
// fails stays in the text, and the search resumes at the character after its bracket. When
// `undecided` is given, it ends as the start of the candidate the text's end leaves open, or as
// -1.
QList<CitationMarker> scanCitationMarkers(QStringView text, qsizetype* undecided) {
  const bool growing = undecided != nullptr;
  if (growing) *undecided = -1;
  QList<CitationMarker> markers;
  NextChar close(text, u')');
  const qsizetype n = text.size();
  qsizetype from = 0;
  // A candidate whose outcome waits for more text: everything from it on does too.
  const auto wait = [&](qsizetype s) {
    // Returning false lets the caller's condition fall through to the plain tests below it, which
    // then reject the cut-off candidate for good.
    if (!growing) return false;
    *undecided = s;
    return true;
  };
  for (;;) {
    const qsizetype s = text.indexOf(u'[', from);
    if (s < 0) break;
    from = s + 1;
    if (s + 1 >= n && wait(s)) break;
    const qsizetype d = (s + 1 < n && text[s + 1] == u'[') ? s + 2 : s + 1;
    // At most two digits are taken, so in "[123]" the 3 stands where the bracket must be and the
    // candidate fails.
    qsizetype e = d;
    while (e < n && e - d < 2 && isDigit(text[e])) ++e;
    if (e >= n && wait(s)) break;
    if (e == d || e >= n || text[e] != u']') continue;
    qsizetype p = e + 1;
    if (p >= n && wait(s)) break;
    if (p < n && text[p] == u']') ++p;
    // Asked again because the optional second bracket may have been the last character: "[[1]]"
    // can still be followed by "(".
    if (p >= n && wait(s)) break;
    if (p >= n || text[p] != u'(') continue;
    qsizetype urlBody = 0;
    const Decision scheme = schemeAt(text, p + 1, &urlBody, growing);
    if (scheme == Decision::undecided && wait(s)) break;
    if (scheme != Decision::yes) continue;
    // The remembered answer keeps many candidates in a row from each scanning the same stretch for
    // a parenthesis.
    const qsizetype r = close.at(urlBody);
    if (r < 0) {
      // The scan ends either way; the call only records the position when the text is growing.
      wait(s);
      break;  // no closing parenthesis anywhere further on
    }
    if (r == urlBody) continue;
    // The digits and the address, scheme included, are views into `text`, so a marker is usable
    // only while those characters live. The address ends at the first closing parenthesis.
    markers.append({s, r + 1, text.mid(d, e - d), text.mid(p + 1, r - p - 1)});
    from = r + 1;
  }
  return markers;
}

}  // namespace scan

QList<CitationMarker> findCitationMarkers(QStringView text) { return scan::scanCitationMarkers(text, nullptr); }

// --- emoji --------------------------------------------------------------

namespace {

bool keepScalar(char32_t c) {
  // The same bound as the quick path in stripEmojisInto; raising it there alone would let
  // characters through without the tests here.
  if (c < 0x213A) return true;
  // These ranges are kept before isPresentationEmoji is asked, so its answer does not matter for
  // them.
  if ((c >= 0x2190 && c <= 0x21FF) || (c >= 0x2200 && c <= 0x22FF) || (c >= 0x2300 && c <= 0x23CF) ||
      (c >= 0x2500 && c <= 0x257F) || (c >= 0x2580 && c <= 0x259F) || (c >= 0x25A0 && c <= 0x2600) ||
      (c >= 0x2700 && c <= 0x27BF) || (c >= 0x3000 && c <= 0x9FFF))
    return true;
  if ((c >= 0xE0000 && c <= 0xE007F) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F000 && c <= 0x1FFFF)) return false;
  return !isPresentationEmoji(c);
}

// `entries` is touched only with `mutex` held; each function that reads or changes it takes the
// lock itself.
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

// Returns how much of the text was used: all of it, or one character less when `more` is set and
// the text ends on the first half of a surrogate pair, which must be given again with the next
// part. `state` carries the spacing from call to call, so a text given in parts comes out as it
// would whole.
qsizetype scan::stripEmojisInto(QStringView text, EmojiState& state, QString& out, bool more) {
  // Where a pictograph stood between two spaces, one of them goes with it;
  // every other run of spaces (code indentation) stays as written.
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n;) {
    const QChar c = text[i];
    // A space right after a dropped pictograph is the one low character that needs the closer look
    // below.
    if (c.unicode() < 0x213A && !(state.dropped && c == u' ')) {
      state.dropped = false;
      state.endsWithSpace = c == u' ';
      out += c;
      ++i;
      continue;
    }
    if (more && c.isHighSurrogate() && i + 1 == n) return i;
    const bool pair = c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate();
    const char32_t scalar = pair ? QChar::surrogateToUcs4(c, text[i + 1]) : c.unicode();
    const qsizetype width = pair ? 2 : 1;
    if (!keepScalar(scalar)) {
      // endsWithSpace is left alone because it describes `out`, not the input. So "a", a space,
      // two pictographs, a space and "b" become "a b".
      state.dropped = true;
      i += width;
      continue;
    }
    state.dropped = false;
    // A space gets this far only right after a pictograph. It is skipped if `out` already ends
    // with one; `dropped` is cleared by then, so further spaces are kept.
    if (c == u' ' && state.endsWithSpace) {
      ++i;
      continue;
    }
    state.endsWithSpace = c == u' ';
    out += c;
    if (pair) out += text[i + 1];
    i += width;
  }
  return n;
}

QString stripEmojis(const QString& text) {
  EmojiCache& cache = emojiCache();
  {
    QMutexLocker lock(&cache.mutex);
    const auto hit = cache.entries.constFind(qHash(text));
    if (hit != cache.entries.cend()) return *hit;
  }
  QString result;
  result.reserve(text.size());
  scan::EmojiState state;
  scan::stripEmojisInto(text, state, result, false);
  // The lock is not held while stripping, so two threads may work on the same text at once; both
  // then store the same result.
  QMutexLocker lock(&cache.mutex);
  // Entries carry no age or order to choose by, so a full cache is emptied whole.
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

std::optional<scan::VideoMatch> scan::matchVideoElement(QStringView text, qsizetype at) {
  const auto ci = Qt::CaseInsensitive;
  // `at` must be where "<video" starts; its six characters are stepped over to find the end of the
  // opening tag.
  const qsizetype gt = text.indexOf(u'>', at + 6);
  if (gt < 0) return std::nullopt;
  // The first <source … src="…" …> after the opening tag, then the first </video>.
  for (qsizetype c = text.indexOf(u"<source", gt + 1, ci); c >= 0; c = text.indexOf(u"<source", c + 1, ci)) {
    qsizetype k = c + 7;
    const qsizetype ws = k;
    while (k < text.size() && text[k].isSpace()) ++k;
    // Only a double-quoted src as the first attribute counts; any other "<source" is passed over
    // for the next one.
    if (k == ws || !text.mid(k).startsWith(u"src=\"", ci)) continue;
    const qsizetype valueStart = k + 5;
    const qsizetype quote = text.indexOf(u'"', valueStart);
    // If no quote follows here, a later "<source" cannot have one either, so the search ends. The
    // same reasoning holds for the missing ">" and "</video>" below.
    if (quote < 0) return std::nullopt;
    if (quote == valueStart) continue;
    const qsizetype tagEnd = text.indexOf(u'>', quote + 1);
    if (tagEnd < 0) return std::nullopt;
    const qsizetype close = text.indexOf(u"</video>", tagEnd + 1, ci);
    if (close < 0) return std::nullopt;
    // `end` lies just past the eight characters of "</video>", and the source is a view into
    // `text`.
    return VideoMatch{close + 8, text.mid(valueStart, quote - valueStart)};
  }
  return std::nullopt;
}

void scan::appendVideoLink(QString& out, QStringView source) {
  // The blank lines on both sides make the link a paragraph of its own.
  out += QStringLiteral("\n\n[Видео](");
  out += source;
  out += QStringLiteral(")\n\n");
}

// Gives the start of a tail that may still grow into "<video", or the text's size if there is
// none: a text ending in "<vi" is held from its "<". Five characters are enough to look at, as a
// complete "<video" is no longer a tail. The longest tail is tried first.
qsizetype scan::videoTagHold(QStringView text) {
  static constexpr QStringView tag = u"<video";
  for (qsizetype k = std::max<qsizetype>(0, text.size() - (tag.size() - 1)); k < text.size(); ++k)
    if (tag.startsWith(text.mid(k), Qt::CaseInsensitive)) return k;
  return text.size();
}

QString cleanVideoTags(const QString& input) {
  const QStringView text(input);
  QString out;
  qsizetype copied = 0;
  for (;;) {
    // With no match at the leftmost element nothing further on matches either.
    const qsizetype p = text.indexOf(u"<video", copied, Qt::CaseInsensitive);
    if (p < 0) break;
    const auto match = scan::matchVideoElement(text, p);
    if (!match) break;
    out += text.mid(copied, p - copied);
    scan::appendVideoLink(out, match->source);
    copied = match->end;
  }
  // `copied` moves only past a replaced element, so 0 means that nothing was replaced.
  if (copied == 0) return input;
  out += text.mid(copied);
  return out;
}

// --- citations -----------------------------------------------------------

std::pair<QString, std::optional<QList<CitationSource>>> cleanCitations(const QString& input) {
  const QStringView text(input);
  const QList<CitationMarker> markers = findCitationMarkers(text);
  // No marker at all gives nullopt; once a marker was found the list is present, even if it should
  // be empty.
  if (markers.isEmpty()) return {input, std::nullopt};
  scan::CitationCollector sources;
  QString out;
  qsizetype copied = 0;
  for (const CitationMarker& m : markers) {
    out += text.mid(copied, m.start - copied);
    copied = m.end;
    sources.add(m);
  }
  out += text.mid(copied);
  return {tidy(out), sources.sources()};
}

std::optional<CitationSource> scan::CitationCollector::sourceOf(const CitationMarker& marker) {
  bool ok = false;
  const qint64 index = marker.digits.toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  const QString url = marker.url.toString();
  return CitationSource{index, url, citationDomain(url)};
}

void scan::CitationCollector::add(const CitationMarker& marker) {
  // Done before the marker is judged, so that list() can tell "markers were seen" from "none yet"
  // even when no source came of them.
  if (!sources_) sources_.emplace();
  std::optional<CitationSource> source = sourceOf(marker);
  // The first marker of a domain provides its source; later ones with that domain are ignored,
  // whatever their number.
  if (!source || domains_.contains(source->domain)) return;
  domains_.insert(source->domain);
  // New sources wait here unsorted until list() merges them, so many additions in a row cost one
  // sort.
  added_.append(std::move(*source));
}

// `sorted` must already be in order of number, and `added` must not be empty. The result is the
// first position that changed: merging 4 and 2 into 1, 3, 5 gives 1, 2, 3, 4, 5 and returns 1.
qsizetype scan::CitationCollector::mergeInto(QList<CitationSource>& sorted, QList<CitationSource> added) {
  const auto byIndex = [](const CitationSource& a, const CitationSource& b) { return a.index < b.index; };
  std::stable_sort(added.begin(), added.end(), byIndex);
  const qsizetype before = sorted.size();
  // If the batch starts no lower than the list ends, it is simply appended, and everything before
  // it keeps its place.
  if (sorted.isEmpty() || sorted.last().index <= added.first().index) {
    sorted.append(std::move(added));
    return before;
  }
  // Of equal numbers, those cited before (already in order) stay first.
  const qsizetype from = std::upper_bound(sorted.begin(), sorted.end(), added.first(), byIndex) - sorted.begin();
  QList<CitationSource> merged;
  merged.reserve(sorted.size() + added.size());
  std::merge(sorted.begin(), sorted.end(), added.begin(), added.end(), std::back_inserter(merged), byIndex);
  sorted = std::move(merged);
  return from;
}

// Reading is what triggers the merge. Though const, it changes members, so one collector must not
// be read from two threads at once.
const std::optional<QList<CitationSource>>& scan::CitationCollector::list() const {
  if (!added_.isEmpty()) {
    if (!sources_) sources_.emplace();
    // Keeps the lowest changed position over several merges until takeChangedFrom() collects it.
    changedFrom_ = std::min(changedFrom_, mergeInto(*sources_, std::move(added_)));
    added_ = {};
  }
  return sources_;
}

const QList<CitationSource>& scan::CitationCollector::sources() const {
  static const QList<CitationSource> none;
  const auto& all = list();
  return all ? *all : none;
}

qsizetype scan::CitationCollector::takeChangedFrom() const {
  // Merges what is waiting, so that the position handed out covers it too.
  list();
  const qsizetype from = changedFrom_;
  // The maximum stands for no change, and the next merge undercuts it through std::min.
  changedFrom_ = std::numeric_limits<qsizetype>::max();
  return from;
}

// Gives the list as it would be with `more` added, while domains_ and the collector's own sources
// do not take them in. A second set of domains catches repeats within `more` itself.
QList<CitationSource> scan::CitationCollector::sourcesWith(const QList<CitationMarker>& more) const {
  QList<CitationSource> added;
  QSet<QString> domains;
  for (const CitationMarker& m : more) {
    std::optional<CitationSource> source = sourceOf(m);
    if (!source || domains_.contains(source->domain) || domains.contains(source->domain)) continue;
    domains.insert(source->domain);
    added.append(std::move(*source));
  }
  QList<CitationSource> all = sources();
  if (!added.isEmpty()) mergeInto(all, std::move(added));
  return all;
}

// --- links to the service's own files --------------------------------------

const QStringList& serviceHostWords() {
  static const QStringList words = [] {
    QStringList w;
    const QJsonValue value = AppInfo::main().value(QStringLiteral("ZorvaServiceHostWords"));
    // Empty strings are left out because every address contains the empty string, so one such word
    // would match every link.
    if (value.isArray())
      for (const QJsonValue& v : value.toArray())
        if (v.isString() && !v.toString().isEmpty()) w.append(v.toString());
    // With no words no link would ever match, so the built-in ones step in when the entry is
    // missing, is not an array or holds nothing usable.
    if (w.isEmpty()) w = {QStringLiteral("zorva"), QStringLiteral("static.zorva.net")};
    return w;
  }();
  return words;
}

namespace {

const QString& fileLinkLabel() {
  static const QString label = QStringLiteral("Файл готов к скачиванию");
  return label;
}

// Where a link at `b` starts once the label that may stand right before it
// (blanks and line breaks between) is taken along; not before `from`.
qsizetype withLabel(QStringView text, qsizetype b, qsizetype from) {
  const QString& label = fileLinkLabel();
  qsizetype k = b;
  while (k > from && text[k - 1].isSpace()) --k;
  // One colon is allowed directly after the label; blanks are skipped between it and the link, not
  // before it.
  if (k > from && text[k - 1] == u':') --k;
  if (k - from >= label.size() && text.mid(k - label.size(), label.size()) == label) return k - label.size();
  return b;
}

}  // namespace

// Finds "[text](address)" links whose address contains one of the host words, and takes the label
// before a link into its range. Candidates at the end of a growing text are held back as in
// scanCitationMarkers.
QList<scan::FileLink> scan::scanFileLinks(QStringView text, const QStringList& hostWords, qsizetype* undecided) {
  const bool growing = undecided != nullptr;
  if (growing) *undecided = -1;
  QList<FileLink> links;
  const qsizetype n = text.size();
  NextChar bracket(text, u']');
  NextChar close(text, u')');
  qsizetype copied = 0, from = 0;
  const auto wait = [&](qsizetype b) {
    // The position recorded is that of the label, not the bracket, since the label disappears
    // together with the link if it proves to be one.
    if (!growing) return false;
    *undecided = withLabel(text, b, copied);
    return true;
  };
  for (;;) {
    const qsizetype b = text.indexOf(u'[', from);
    if (b < 0) break;
    from = b + 1;
    const qsizetype c = bracket.at(b + 1);
    if (c < 0) {
      wait(b);
      break;
    }
    if (c + 1 >= n && wait(b)) break;
    if (c == b + 1 || c + 1 >= n || text[c + 1] != u'(') continue;
    qsizetype urlBody = 0;
    const Decision scheme = schemeAt(text, c + 2, &urlBody, growing);
    if (scheme == Decision::undecided && wait(b)) break;
    if (scheme != Decision::yes) continue;
    const qsizetype r = close.at(urlBody);
    if (r < 0) {
      wait(b);
      break;
    }
    // The words are looked for anywhere after the scheme, path included, and letter case counts.
    const QStringView rest = text.mid(urlBody, r - urlBody);
    if (!std::any_of(hostWords.begin(), hostWords.end(), [&](const QString& w) { return rest.contains(w); }))
      continue;
    links.append({withLabel(text, b, copied), r + 1});
    // `copied` is the limit for the next label search, so a range cannot reach back into a link
    // already taken.
    copied = from = r + 1;
  }
  return links;
}

// Gives the position from which a growing text must be held back because a file link may still
// claim its label, or the text's size when nothing need wait.
qsizetype scan::fileLinkLabelHold(QStringView text, qsizetype from) {
  const QString& label = fileLinkLabel();
  // A whole label, maybe with its colon and blanks, that a link may follow.
  qsizetype k = text.size();
  while (k > from && text[k - 1].isSpace()) --k;
  if (k > from && text[k - 1] == u':') --k;
  if (k - from >= label.size() && text.mid(k - label.size(), label.size()) == label) return k - label.size();
  // A label still being written.
  const qsizetype n = text.size();
  // The longest beginning is tried first: a text ending in "Файл г" is held from its "Ф". The
  // whole label was dealt with above, hence the size less one.
  for (qsizetype len = std::min(label.size() - 1, n - from); len > 0; --len)
    if (text.mid(n - len) == QStringView(label).left(len)) return n - len;
  return n;
}

QString cleanFileDownloadLinks(const QString& text) { return cleanFileDownloadLinks(text, serviceHostWords()); }

QString cleanFileDownloadLinks(const QString& input, const QStringList& hostWords) {
  const QList<scan::FileLink> links = scan::scanFileLinks(input, hostWords, nullptr);
  if (links.isEmpty()) return input;
  return tidy(withoutRanges(input, links));
}

// --- status lines ----------------------------------------------------------

const QStringList& scan::statusLineOpenings() {
  static const QStringList prefixes{
      QStringLiteral("Генерирую видео"),  QStringLiteral("Генерирую изображение"), QStringLiteral("Generating video"),
      QStringLiteral("Generating image"), QStringLiteral("Создаю видео"),          QStringLiteral("Создаю изображение"),
      QStringLiteral("⏳ Генерирую"),     QStringLiteral("⏳ Создаю")};
  return prefixes;
}

bool scan::isStatusLine(QStringView line) {
  const QStringList& prefixes = statusLineOpenings();
  const QStringView t = line.trimmed();
  // Three full stops at the end are required besides the opening, so an ordinary sentence that
  // merely begins the same way stays.
  return t.endsWith(u"...") &&
         std::any_of(prefixes.begin(), prefixes.end(), [&](const QString& p) { return t.startsWith(p); });
}

QString cleanGenerationStatus(const QString& text) {
  const QStringView view(text);
  QString out;
  bool changed = false, first = true;
  qsizetype pos = 0;
  for (;;) {
    qsizetype end = view.indexOf(u'\n', pos);
    if (end < 0) end = view.size();
    const QStringView line = view.mid(pos, end - pos);
    if (scan::isStatusLine(line)) {
      changed = true;
    } else {
      // The newline goes before every kept line but the first, so a removed line takes its own
      // along: "a", a status line and "b" become "a\nb".
      if (!first) out += u'\n';
      out += line;
      first = false;
    }
    // A text that ends in a newline gets one more round with an empty line, which preserves that
    // newline.
    if (end >= view.size()) break;
    pos = end + 1;
  }
  return changed ? out : text;
}

CleanedText cleanMessageText(const QString& raw) { return scan::cleanEmojiFreeText(stripEmojis(raw)); }

CleanedText scan::cleanEmojiFreeText(const QString& emojiFree) {
  QString text = cleanVideoTags(emojiFree);
  auto [withoutCitations, citations] = cleanCitations(text);
  // Status lines are judged last, when a citation or file link after the closing "..." no longer
  // hides it.
  text = cleanGenerationStatus(cleanFileDownloadLinks(withoutCitations));
  return {std::move(text), std::move(citations)};
}

}  // namespace zorva::content
