#include "content/Blocks.h"

#include "content/Emoji.h"

#include <QScopeGuard>

#include <algorithm>
#include <limits>

namespace zorva::content {

Block Block::header(int level, QString content) {
  Block b;
  b.kind = Kind::header;
  b.level = level;
  b.content = std::move(content);
  return b;
}

Block Block::listItem(QString content) {
  Block b;
  b.kind = Kind::listItem;
  b.content = std::move(content);
  return b;
}

Block Block::numberedListItem(qint64 number, QString content) {
  Block b;
  b.kind = Kind::numberedListItem;
  b.number = number;
  b.content = std::move(content);
  return b;
}

Block Block::codeBlock(std::optional<QString> language, QString code) {
  Block b;
  b.kind = Kind::codeBlock;
  b.language = std::move(language);
  b.code = std::move(code);
  return b;
}

Block Block::mermaidBlock(QString code) {
  Block b;
  b.kind = Kind::mermaidBlock;
  b.code = std::move(code);
  return b;
}

Block Block::latexBlock(QString formula) {
  Block b;
  b.kind = Kind::latexBlock;
  b.formula = std::move(formula);
  return b;
}

Block Block::paragraph(QString content) {
  Block b;
  b.kind = Kind::paragraph;
  b.content = std::move(content);
  return b;
}

Block Block::table(QStringList headers, QList<QStringList> rows, QList<ColumnAlignment> alignments) {
  Block b;
  b.kind = Kind::table;
  b.headers = std::move(headers);
  b.rows = std::move(rows);
  b.alignments = std::move(alignments);
  return b;
}

Block Block::image(QString url, std::optional<QString> alt, QString link) {
  Block b;
  b.kind = Kind::image;
  b.url = std::move(url);
  b.alt = std::move(alt);
  b.link = std::move(link);
  return b;
}

QString kindName(Block::Kind kind) {
  switch (kind) {
    case Block::Kind::header: return QStringLiteral("header");
    case Block::Kind::listItem: return QStringLiteral("listItem");
    case Block::Kind::numberedListItem: return QStringLiteral("numberedListItem");
    case Block::Kind::codeBlock: return QStringLiteral("codeBlock");
    case Block::Kind::mermaidBlock: return QStringLiteral("mermaidBlock");
    case Block::Kind::latexBlock: return QStringLiteral("latexBlock");
    case Block::Kind::paragraph: return QStringLiteral("paragraph");
    case Block::Kind::table: return QStringLiteral("table");
    case Block::Kind::image: return QStringLiteral("image");
  }
  return {};
}

namespace {

bool isBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

bool isNewline(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QString trimNewlines(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && isNewline(s[b])) ++b;
  while (e > b && isNewline(s[e - 1])) --e;
  return s.mid(b, e - b).toString();
}

std::optional<QString> nonEmpty(QStringView s) {
  if (s.isEmpty()) return std::nullopt;
  return s.toString();
}

// The first place of one character at or after a point, remembered, so
// that the searches of one text, made at points that only move on, read
// it once. `reads` counts the characters read.
class NextOf {
 public:
  NextOf(QStringView s, QChar c, qsizetype& reads) : s_(s), c_(c), reads_(reads) {}
  qsizetype from(qsizetype start) {
    if (start < start_ || (at_ >= 0 && start > at_)) {
      start_ = start;
      at_ = s_.indexOf(c_, start);
      reads_ += (at_ < 0 ? s_.size() : at_ + 1) - std::min(start, s_.size());
    }
    return at_;
  }

 private:
  QStringView s_;
  QChar c_;
  qsizetype& reads_;
  qsizetype start_ = std::numeric_limits<qsizetype>::max();
  qsizetype at_ = -1;
};

// What the image scans of one text share, and how many characters they
// read in all (each read of a character counts): the measure that shows
// they stay linear, whatever the text.
struct ImageScan {
  explicit ImageScan(QStringView text)
      : s(text), doubleQuote(text, u'"', reads), singleQuote(text, u'\'', reads), closeParen(text, u')', reads) {}
  ImageScan(const ImageScan&) = delete;
  ImageScan& operator=(const ImageScan&) = delete;
  QStringView s;
  qsizetype reads = 0;
  NextOf doubleQuote, singleQuote, closeParen;

  qsizetype indexOf(QChar c, qsizetype from) {
    const qsizetype at = s.indexOf(c, from);
    reads += (at < 0 ? s.size() : at + 1) - std::min(from, s.size());
    return at;
  }
};

// The ")" that closes an image's address starting at `from`: the first one,
// or, when a "(" of the address comes before it (".../Foo_(bar)"), the next
// one if no blank lies between them. -1 when there is none. Only the
// address is read, so the scans of one text stay linear.
qsizetype imageAddressEnd(ImageScan& scan, qsizetype from) {
  const QStringView s = scan.s;
  const qsizetype first = scan.indexOf(u')', from);
  if (first < 0) return -1;
  scan.reads += first - from;
  if (!s.mid(from, first - from).contains(u'(')) return first;
  qsizetype i = first + 1;
  for (; i < s.size() && !s[i].isSpace(); ++i)
    if (s[i] == u')') break;
  scan.reads += i - first;
  return i < s.size() && s[i] == u')' ? i : first;
}

// The address in "(…)" from `from` (just past the "("): `url` and the ")"
// that closes it. An address without blanks (its parentheses paired) may
// be followed by a title in double or single quotes or in parentheses,
// which is not part of the address; anything else is read as before, the
// whole text up to imageAddressEnd() being the address. False when no ")"
// follows at all.
bool readAddress(ImageScan& scan, qsizetype from, QStringView* url, qsizetype* close) {
  const QStringView s = scan.s;
  const qsizetype n = s.size();
  qsizetype i = from;
  int depth = 0;
  for (; i < n && !s[i].isSpace(); ++i) {
    if (s[i] == u'(') {
      ++depth;
    } else if (s[i] == u')') {
      if (depth == 0) break;
      --depth;
    }
  }
  scan.reads += i - from + 1;
  if (i < n && s[i] == u')') {
    *url = s.mid(from, i - from);
    *close = i;
    return true;
  }
  qsizetype j = i;
  while (j < n && isBlank(s[j])) ++j;
  scan.reads += j - i;
  if (j > i && j < n && i > from && (s[j] == u'"' || s[j] == u'\'' || s[j] == u'(')) {
    NextOf& shut = s[j] == u'"' ? scan.doubleQuote : s[j] == u'\'' ? scan.singleQuote : scan.closeParen;
    qsizetype t = shut.from(j + 1);
    if (t >= 0) {
      const qsizetype closed = ++t;
      while (t < n && isBlank(s[t])) ++t;
      scan.reads += t - closed + 1;
      if (t < n && s[t] == u')') {
        *url = s.mid(from, i - from);
        *close = t;
        return true;
      }
    }
  }
  const qsizetype end = imageAddressEnd(scan, from);
  if (end < 0) return false;
  *url = s.mid(from, end - from);
  *close = end;
  return true;
}

// Where the code span that a "`" at `i` opens ends (past its closing "`"),
// as the inline styling reads code spans: a "`" before another "`" opens
// none, and the next "`" closes it. -1 when it opens none.
qsizetype codeSpanEnd(ImageScan& scan, qsizetype i) {
  const QStringView s = scan.s;
  ++scan.reads;
  if (i + 1 >= s.size() || s[i + 1] == u'`') return -1;
  const qsizetype close = scan.indexOf(u'`', i + 1);
  return close < 0 ? -1 : close + 1;
}

// Whether a code span is left open after `line`, given whether one was
// before it: a "`" with no close yet may still be closed by a later line.
bool codeSpanOpenAfter(QStringView line, bool open) {
  for (qsizetype i = 0; i < line.size(); ++i) {
    if (line[i] != u'`') continue;
    if (open)
      open = false;
    else if (i + 1 >= line.size() || line[i + 1] != u'`')
      open = true;
  }
  return open;
}

// One image's markdown: "![alt](address)", perhaps inside a link
// "[![alt](address)](link)".
struct ImageSyntax {
  qsizetype start = 0;  // its "!", or the "[" of its link
  qsizetype end = 0;    // past its last ")"
  QStringView alt;
  QStringView url;
  QStringView link;
};

// The "](" that ends an image's alt text starting at `from`: the first one
// outside code spans, so that code a span holds stays code. -1 when there
// is none.
qsizetype altEnd(ImageScan& scan, qsizetype from) {
  const QStringView s = scan.s;
  for (qsizetype i = from; i + 1 < s.size();) {
    scan.reads += s[i] == u']' ? 2 : 1;
    if (s[i] == u'`') {
      const qsizetype e = codeSpanEnd(scan, i);
      i = e < 0 ? i + 1 : e;
      continue;
    }
    if (s[i] == u']' && s[i + 1] == u'(') return i;
    ++i;
  }
  return -1;
}

// The image whose "![" stands at `i`, outside code spans; `earliest`:
// where its link's "[" may stand at the soonest. False when there is none,
// and then no image starts after it either (none would find the end of its
// alt text or the close of its address).
bool imageAt(ImageScan& scan, qsizetype i, qsizetype earliest, ImageSyntax* out) {
  const QStringView s = scan.s;
  const qsizetype k = altEnd(scan, i + 2);
  if (k < 0) return false;
  QStringView url;
  qsizetype close = 0;
  if (!readAddress(scan, k + 2, &url, &close)) return false;
  *out = {i, close + 1, s.mid(i + 2, k - i - 2), url, {}};
  // A linked image, as badges are written: the link's brackets go with it.
  if (i > earliest && s[i - 1] == u'[' && close + 2 < s.size() && s[close + 1] == u']' && s[close + 2] == u'(') {
    QStringView link;
    qsizetype linkClose = 0;
    if (readAddress(scan, close + 3, &link, &linkClose)) {
      out->start = i - 1;
      out->end = linkClose + 1;
      out->link = link;
    }
  }
  return true;
}

Block imageBlock(const ImageSyntax& m) {
  return Block::image(m.url.toString(), nonEmpty(m.alt), m.link.toString());
}

// An image (linked or not) with blanks around and nothing else: the whole
// text is one image. The address ends at its own ")", so text after it (a
// caption, a second image) makes the text no image line and is kept.
std::optional<Block> matchImageBlock(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].isSpace()) ++b;
  while (e > b && s[e - 1].isSpace()) --e;
  if (e - b < 5 || s[e - 1] != u')') return std::nullopt;
  const qsizetype bang = s[b] == u'[' ? b + 1 : b;
  if (bang + 1 >= e || s[bang] != u'!' || s[bang + 1] != u'[') return std::nullopt;
  ImageScan scan(s.left(e));
  ImageSyntax m;
  if (!imageAt(scan, bang, b, &m) || m.start != b || m.end != e) return std::nullopt;
  if (m.alt.contains(u'\n') || m.url.contains(u'\n') || m.link.contains(u'\n')) return std::nullopt;
  return imageBlock(m);
}

class Parser {
 public:
  Parser(QStringView text, QList<Block>& out) : text_(text), out_(out) {}

  void run(const StreamingBlockParser::ResumePoint& start, StreamingBlockParser::ResumePoint* lastResume) {
    inCode_ = start.inFence;
    codeLanguage_ = start.fenceLanguage;
    codeStart_ = start.codeStart;
    if (!start.paragraph.isEmpty()) {
      paragraph_.append(start.paragraph);
      firstLineHoldsNoImage_ = start.paragraphHoldsNoImage;
      firstLineCodeSpanOpen_ = start.paragraphCodeSpanOpen;
    }
    table_ = start.table;
    lastResume_ = lastResume;
    qsizetype pos = start.offset;
    for (;;) {
      qsizetype end = text_.indexOf(u'\n', pos);
      if (end < 0) end = text_.size();
      // A line that an earlier rule peeked at may still be cut short: the
      // parse can go on from it only once it is complete.
      if (lastResume && (pos > peeked_ || end < text_.size())) {
        *lastResume = {pos, out_.size(), inCode_, codeLanguage_, codeStart_, {}, {}};
        // The open paragraph's lines are joined for the point once, when it
        // ends; the open table's rows are taken once, when it ends.
        resumeLines_ = paragraph_.isEmpty() ? -1 : paragraph_.size();
        resumeRows_ = table_ ? table_->rows.size() : -1;
      }
      const qsizetype next = processLine(pos, end);
      if (next < 0) return;  // a formula swallowed the rest
      if (next > text_.size()) break;
      pos = next;
    }
    if (inCode_) emitCode(text_.size());
    closeTable();
    flushParagraph();
  }

 private:
  QStringView line(qsizetype start, qsizetype end) const { return text_.mid(start, end - start); }
  qsizetype lineEnd(qsizetype start) const {
    const qsizetype e = text_.indexOf(u'\n', start);
    return e < 0 ? text_.size() : e;
  }

  void emitCode(qsizetype codeEnd) {
    QString code = trimNewlines(text_.mid(codeStart_, codeEnd - codeStart_));
    if (codeLanguage_ && codeLanguage_->toLower() == QLatin1String("mermaid"))
      out_.append(Block::mermaidBlock(std::move(code)));
    else
      out_.append(Block::codeBlock(codeLanguage_, std::move(code)));
    inCode_ = false;
    codeLanguage_.reset();
  }

  // Handles the line [start, end) and returns where the next line to handle
  // starts (past the end of the text when none is left), or -1 when the
  // parse is over.
  qsizetype processLine(qsizetype start, qsizetype end) {
    const QStringView raw = line(start, end);
    const qsizetype after = end + 1;

    if (raw.startsWith(u"```")) {
      if (!inCode_) {
        flushParagraph();
        codeLanguage_ = nonEmpty(trimBlanks(raw.mid(3)));
        inCode_ = true;
        codeStart_ = after;
      } else {
        emitCode(start);
      }
      return after;
    }
    if (inCode_) return after;

    const QStringView trimmed = trimBlanks(raw);
    if (table_) {
      if (trimmed.startsWith(u'|')) {
        table_->rows.append(parseTableRow(trimmed));
        return after;
      }
      closeTable();
    }
    if (trimmed.startsWith(u"$$")) {
      flushParagraph();
      return displayFormula(trimmed.mid(2), after);
    }
    if (trimmed.isEmpty()) {
      flushParagraph();
      return after;
    }
    if (auto image = matchImageBlock(trimmed)) {
      flushParagraph();
      out_.append(std::move(*image));
      return after;
    }
    if (trimmed.startsWith(u'|') && end < text_.size()) {
      const qsizetype sepEnd = lineEnd(after);
      peeked_ = std::max(peeked_, after);
      const QStringView separator = trimBlanks(line(after, sepEnd));
      if (isTableSeparator(separator)) {
        flushParagraph();
        // Its rows are the lines that follow, one by one, until one does not begin with "|".
        table_ = Block::table(parseTableRow(trimmed), {}, parseTableAlignments(separator));
        return sepEnd + 1;
      }
    }
    if (auto h = parseHeader(trimmed)) {
      flushParagraph();
      out_.append(Block::header(h->first, std::move(h->second)));
      return after;
    }
    if (auto item = parseListItem(trimmed)) {
      flushParagraph();
      out_.append(Block::listItem(std::move(*item)));
      return after;
    }
    if (auto item = parseNumberedListItem(trimmed)) {
      flushParagraph();
      out_.append(Block::numberedListItem(item->first, std::move(item->second)));
      return after;
    }
    if (startsWithPresentationEmoji(trimmed)) {
      flushParagraph();
      out_.append(Block::listItem(trimmed.toString()));
      return after;
    }
    paragraph_.append(trimmed);
    return after;
  }

  // `first` is the opening line after its "$$". Text after the closing "$$"
  // on the same line starts a paragraph instead of being lost.
  qsizetype displayFormula(QStringView first, qsizetype after) {
    const qsizetype close = first.indexOf(u"$$");
    if (close >= 0) {
      out_.append(Block::latexBlock(first.left(close).toString()));
      keepTrailingText(first.mid(close + 2));
      return after;
    }
    QString formula = first.toString();
    qsizetype pos = after;
    while (pos <= text_.size()) {
      const qsizetype e = lineEnd(pos);
      const QStringView raw = line(pos, e);
      const QStringView t = trimBlanks(raw);
      const qsizetype c = t.indexOf(u"$$");
      if (c >= 0) {
        if (c > 0) formula += u'\n' + t.left(c).toString();
        out_.append(Block::latexBlock(formula.trimmed()));
        keepTrailingText(t.mid(c + 2));
        return e + 1;
      }
      formula += u'\n' + raw.toString();
      pos = e + 1;
    }
    out_.append(Block::latexBlock(formula.trimmed()));
    return -1;
  }

  void keepTrailingText(QStringView rest) {
    const QStringView t = trimBlanks(rest);
    if (!t.isEmpty()) paragraph_.append(t);
  }

  void closeTable() {
    if (!table_) return;
    // The last resume point stands inside this table: it goes on from the rows before it.
    if (resumeRows_ >= 0 && lastResume_) {
      lastResume_->table = *table_;
      lastResume_->table->rows.resize(resumeRows_);
    }
    resumeRows_ = -1;
    out_.append(std::move(*table_));
    table_.reset();
  }

  void flushParagraph() {
    if (paragraph_.isEmpty()) return;
    QString joined;
    // The lines at the start that hold no image: the growing paragraph of a
    // stream is searched for images only in its lines since the last update,
    // knowing whether a code span the earlier lines opened is still open.
    bool noImage = true;
    bool codeOpen = false;
    qsizetype imageFreeBefore = 0;
    const auto noteResume = [&] {
      if (!lastResume_) return;
      lastResume_->paragraph = joined;
      lastResume_->paragraphHoldsNoImage = noImage;
      lastResume_->paragraphCodeSpanOpen = noImage && codeOpen;
    };
    for (qsizetype i = 0; i < paragraph_.size(); ++i) {
      if (i == resumeLines_) noteResume();
      if (i) joined += u' ';
      const QStringView line = paragraph_.at(i);
      joined += line;
      const bool resumed = i == 0 && firstLineHoldsNoImage_;
      noImage = noImage && (resumed || !line.contains(u"!["));
      if (noImage) {
        imageFreeBefore = joined.size();
        codeOpen = resumed ? firstLineCodeSpanOpen_ : codeSpanOpenAfter(line, codeOpen);
      }
    }
    if (resumeLines_ == paragraph_.size()) noteResume();
    resumeLines_ = -1;
    paragraph_.clear();
    firstLineHoldsNoImage_ = false;
    firstLineCodeSpanOpen_ = false;
    joined = trimBlanks(joined).toString();
    if (joined.isEmpty()) return;
    if (imageFreeBefore == 0) {
      if (auto image = matchImageBlock(joined)) {
        out_.append(std::move(*image));
        return;
      }
    }
    if (auto parts = parseLineWithInlineImages(joined, std::min(imageFreeBefore, joined.size()), codeOpen)) {
      out_.append(*parts);
      return;
    }
    out_.append(Block::paragraph(std::move(joined)));
  }

  QStringView text_;
  QList<Block>& out_;
  QList<QStringView> paragraph_;
  bool inCode_ = false;
  std::optional<QString> codeLanguage_;
  qsizetype codeStart_ = 0;
  qsizetype peeked_ = -1;
  StreamingBlockParser::ResumePoint* lastResume_ = nullptr;
  // How many lines of the open paragraph lie before the last resume point.
  qsizetype resumeLines_ = -1;
  std::optional<Block> table_;
  // How many rows of the open table lie before the last resume point.
  qsizetype resumeRows_ = -1;
  bool firstLineHoldsNoImage_ = false;
  bool firstLineCodeSpanOpen_ = false;
};

}  // namespace

QStringView trimBlanks(QStringView line) {
  qsizetype b = 0, e = line.size();
  while (b < e && isBlank(line[b])) ++b;
  while (e > b && isBlank(line[e - 1])) --e;
  return line.mid(b, e - b);
}

bool startsWithPresentationEmoji(QStringView text) {
  if (text.isEmpty()) return false;
  char32_t c = text[0].unicode();
  if (text[0].isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate())
    c = QChar::surrogateToUcs4(text[0], text[1]);
  return isPresentationEmoji(c);
}

std::optional<std::pair<int, QString>> parseHeader(QStringView line) {
  int count = 0;
  while (count < line.size() && line[count] == u'#') {
    if (++count > 6) return std::nullopt;
  }
  if (count == 0 || count >= line.size() || line[count] != u' ') return std::nullopt;
  const QStringView content = trimBlanks(line.mid(count + 1));
  if (content.isEmpty()) return std::nullopt;
  return std::pair<int, QString>(count, content.toString());
}

std::optional<QString> parseListItem(QStringView line) {
  if (line.size() < 2) return std::nullopt;
  const QChar first = line[0];
  if (first != u'*' && first != u'-' && first != u'\u2022') return std::nullopt;
  if (line[1] != u' ') return std::nullopt;
  const QStringView content = trimBlanks(line.mid(2));
  if (content.isEmpty()) return std::nullopt;
  return content.toString();
}

std::optional<std::pair<qint64, QString>> parseNumberedListItem(QStringView line) {
  qsizetype i = 0;
  while (i < line.size() && line[i] >= u'0' && line[i] <= u'9') ++i;
  if (i == 0 || i >= line.size() || line[i] != u'.') return std::nullopt;
  bool ok = false;
  const qint64 number = line.left(i).toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  qsizetype j = i + 1;
  while (j < line.size() && line[j].isSpace()) ++j;
  if (j == i + 1) return std::nullopt;
  QStringView rest = line.mid(j);
  if (!rest.isEmpty() && isNewline(rest.back())) rest.chop(1);
  if (rest.isEmpty() || rest.contains(u'\n')) return std::nullopt;
  return std::pair<qint64, QString>(number, trimBlanks(rest).toString());
}

QStringList parseTableRow(QStringView line) {
  qsizetype b = 0, e = line.size();
  while (b < e && line[b] == u'|') ++b;
  while (e > b && line[e - 1] == u'|') --e;
  QStringList cells;
  const QStringView inner = line.mid(b, e - b);
  qsizetype from = 0;
  for (;;) {
    const qsizetype bar = inner.indexOf(u'|', from);
    const QStringView cell = bar < 0 ? inner.mid(from) : inner.mid(from, bar - from);
    cells.append(trimBlanks(cell).toString());
    if (bar < 0) break;
    from = bar + 1;
  }
  return cells;
}

QList<ColumnAlignment> parseTableAlignments(QStringView line) {
  QList<ColumnAlignment> result;
  for (const QString& cell : parseTableRow(line)) {
    if (cell.startsWith(u':') && cell.endsWith(u':'))
      result.append(ColumnAlignment::center);
    else if (cell.endsWith(u':'))
      result.append(ColumnAlignment::trailing);
    else
      result.append(ColumnAlignment::leading);
  }
  return result;
}

bool isTableSeparator(QStringView line) {
  if (!line.startsWith(u'|')) return false;
  bool dash = false;
  for (QChar c : line) {
    if (c == u'-')
      dash = true;
    else if (c != u'|' && c != u':' && !isBlank(c))
      return false;
  }
  return dash;
}

std::optional<QList<Block>> parseLineWithInlineImages(QStringView text, qsizetype searchFrom, bool inCodeSpan,
                                                      qsizetype* reads) {
  QList<Block> blocks;
  ImageScan scan(text);
  const auto counted = qScopeGuard([&] {
    if (reads) *reads = scan.reads;
  });
  const qsizetype n = text.size();
  qsizetype last = 0, i = searchFrom;
  // A code span opened before `searchFrom` ends at the next "`"; with none
  // it was no code span.
  if (inCodeSpan) {
    const qsizetype close = scan.indexOf(u'`', searchFrom);
    if (close >= 0) i = close + 1;
  }
  while (i + 1 < n) {
    scan.reads += text[i] == u'!' ? 2 : 1;
    if (text[i] == u'`') {
      // Code spans come first: an image's markdown inside one is code to show.
      const qsizetype e = codeSpanEnd(scan, i);
      i = e < 0 ? i + 1 : e;
      continue;
    }
    if (text[i] != u'!' || text[i + 1] != u'[') {
      ++i;
      continue;
    }
    ImageSyntax m;
    if (!imageAt(scan, i, last, &m)) break;
    const QStringView before = trimBlanks(text.mid(last, m.start - last));
    if (!before.isEmpty()) blocks.append(Block::paragraph(before.toString()));
    blocks.append(imageBlock(m));
    last = i = m.end;
  }
  if (blocks.isEmpty()) return std::nullopt;
  const QStringView rest = trimBlanks(text.mid(last));
  if (!rest.isEmpty()) blocks.append(Block::paragraph(rest.toString()));
  return blocks;
}

void parseBlocksFrom(QStringView text, const StreamingBlockParser::ResumePoint& start, QList<Block>& out,
                     StreamingBlockParser::ResumePoint* lastResume) {
  Parser(text, out).run(start, lastResume);
}

QList<Block> parseBlocks(QStringView text) {
  QList<Block> out;
  parseBlocksFrom(text, {}, out, nullptr);
  return out;
}

bool StreamingBlockParser::keeps(const QString& text, bool growing) const {
  const qsizetype settled = resume_.offset;
  if (text.size() < settled || !textKept_) return false;
  const QStringView now(text), before(text_);
  constexpr qsizetype window = 256;
  if (!growing || settled <= 2 * window) return now.left(settled) == before.left(settled);
  return now.left(window) == before.left(window) &&
         now.mid(settled - window, window) == before.mid(settled - window, window);
}

const QList<Block>& StreamingBlockParser::update(const QString& text, bool growing) {
  if (!keeps(text, growing)) reset();
  text_ = text;
  textKept_ = true;
  return parseOn(text_);
}

const QList<Block>& StreamingBlockParser::updateGrowing(QStringView text, qsizetype unchangedBefore) {
  if (resume_.offset > std::min(unchangedBefore, text.size())) reset();
  text_.clear();
  textKept_ = false;
  return parseOn(text);
}

const QList<Block>& StreamingBlockParser::parseOn(QStringView text) {
  kept_ = resume_.blockCount;
  blocks_.resize(resume_.blockCount);
  ResumePoint last = resume_;
  parseBlocksFrom(text, resume_, blocks_, &last);
  // Only a point whose blocks are all in place can be resumed from; the
  // parse may have been cut short by a formula that swallowed the rest.
  if (last.blockCount <= blocks_.size()) resume_ = last;
  return blocks_;
}

void StreamingBlockParser::reset() {
  text_.clear();
  textKept_ = true;
  blocks_.clear();
  resume_ = {};
  kept_ = 0;
}

}  // namespace zorva::content
