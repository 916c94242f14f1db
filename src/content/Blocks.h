#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace zorva::content {

enum class ColumnAlignment { leading, center, trailing };

// One block of an answer. `content`, `formula` and cell texts keep their raw
// inline markdown; the styler works on them later.
struct Block {
  enum class Kind { header, listItem, numberedListItem, codeBlock, mermaidBlock, latexBlock, paragraph, table, image };

  Kind kind = Kind::paragraph;
  int level = 0;        // header
  qint64 number = 0;    // numbered item
  QString content;      // header, list items, paragraph
  std::optional<QString> language;  // code block; absent rather than empty
  QString code;         // code and Mermaid blocks
  QString formula;      // display formula
  QStringList headers;  // table
  QList<QStringList> rows;
  QList<ColumnAlignment> alignments;
  QString url;                  // image
  std::optional<QString> alt;   // image; absent rather than empty
  QString link;                 // image: where a click on it leads; empty for none

  static Block header(int level, QString content);
  static Block listItem(QString content);
  static Block numberedListItem(qint64 number, QString content);
  static Block codeBlock(std::optional<QString> language, QString code);
  static Block mermaidBlock(QString code);
  static Block latexBlock(QString formula);
  static Block paragraph(QString content);
  static Block table(QStringList headers, QList<QStringList> rows, QList<ColumnAlignment> alignments);
  static Block image(QString url, std::optional<QString> alt, QString link = {});

  // Headers, list items and paragraphs: the blocks that read as running text.
  bool isText() const {
    return kind == Kind::header || kind == Kind::listItem || kind == Kind::numberedListItem || kind == Kind::paragraph;
  }

  bool operator==(const Block&) const = default;
};

QString kindName(Block::Kind kind);

// The blocks of a text, in document order. Never fails: anything malformed
// degrades to other blocks or stays paragraph text.
QList<Block> parseBlocks(QStringView text);

// Line recognisers; each takes one trimmed line.
std::optional<std::pair<int, QString>> parseHeader(QStringView line);
std::optional<QString> parseListItem(QStringView line);
std::optional<std::pair<qint64, QString>> parseNumberedListItem(QStringView line);
QStringList parseTableRow(QStringView line);
QList<ColumnAlignment> parseTableAlignments(QStringView line);
// Whether a trimmed line is a table's separator: it begins with "|", holds a
// "-", and has nothing but "|", "-", ":" and blanks.
bool isTableSeparator(QStringView line);
// The paragraphs and images of a paragraph that holds inline images; none
// when it holds no image. An image's markdown inside a code span is code,
// not an image; an image inside a link ("[![alt](address)](link)") is one
// image that leads to the link; a title after an address is not part of it.
// `searchFrom`: where the first image may start (the text before it is
// known to hold none); `inCodeSpan`: whether that text leaves a code span
// open there. `reads`, when given: how many characters the scan read in
// all, counting each read (its work, which stays within a small multiple of
// the text's length).
std::optional<QList<Block>> parseLineWithInlineImages(QStringView text, qsizetype searchFrom = 0,
                                                      bool inCodeSpan = false, qsizetype* reads = nullptr);

// The line with Unicode space separators and tabs removed at both ends (line
// breaks stay).
QStringView trimBlanks(QStringView line);
// True when the first Unicode scalar of the text draws as an emoji by itself.
bool startsWithPresentationEmoji(QStringView text);

// Parses a growing text again only from its last settled line: everything
// before the point where the parser last stood with nothing pending is kept.
// Feeding a text that does not extend the previous one starts over.
class StreamingBlockParser {
 public:
  // The blocks of `text`; equal to parseBlocks(text). With `growing` (the
  // text of a message that is still streaming, which only grows at its end)
  // the settled part is checked at its two ends only, not compared whole;
  // an update without it checks everything.
  const QList<Block>& update(const QString& text, bool growing = false);
  // The same for a caller that knows how much of the text is as it was in
  // the last update: nothing is compared, and the text is not kept (so a
  // caller may go on growing its string in place without a copy).
  const QList<Block>& updateGrowing(QStringView text, qsizetype unchangedBefore);
  const QList<Block>& blocks() const { return blocks_; }
  // Blocks that later text can no longer change.
  qsizetype sealedCount() const { return resume_.blockCount; }
  // How many blocks the last update took over unchanged from the one before.
  qsizetype keptCount() const { return kept_; }
  // Where the next update starts reading the text.
  qsizetype resumeOffset() const { return resume_.offset; }
  void reset();

  // Where a parse can go on from: a line start, inside an open fence or not,
  // with the lines of a paragraph still open before it (joined as the
  // paragraph joins them), so a long paragraph is not read again line by
  // line on every update.
  struct ResumePoint {
    qsizetype offset = 0;
    qsizetype blockCount = 0;
    bool inFence = false;
    std::optional<QString> fenceLanguage;
    qsizetype codeStart = 0;
    QString paragraph;
    // The table still open at the point, with the rows before it: a table
    // that grows is read on from its last row, not from its header.
    std::optional<Block> table;
    bool paragraphHoldsNoImage = false;  // no "![" in `paragraph`: it is not searched again
    bool paragraphCodeSpanOpen = false;  // and it ends inside a code span that is not closed yet
  };

 private:
  bool keeps(const QString& text, bool growing) const;
  const QList<Block>& parseOn(QStringView text);

  QString text_;
  bool textKept_ = true;  // text_ is the last text
  QList<Block> blocks_;
  ResumePoint resume_;
  qsizetype kept_ = 0;
};

// The parse from a resume point: blocks emitted from there appended to `out`;
// `lastResume` receives the last point met (blocks counted in `out`).
void parseBlocksFrom(QStringView text, const StreamingBlockParser::ResumePoint& start, QList<Block>& out,
                     StreamingBlockParser::ResumePoint* lastResume);

}  // namespace zorva::content
