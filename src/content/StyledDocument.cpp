#include "content/StyledDocument.h"

#include "content/InlineMarkdown.h"
#include "content/SyntaxHighlighter.h"
#include "designsystem/Palette.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace zorva::content {

ContentColors ContentColors::forAppearance(const QColor& text, bool dark) {
  const auto palette = [dark](const char* name) {
    return design::resolvePaletteColor(QString::fromLatin1(name), dark).value_or(QColor(Qt::black));
  };
  return {text, palette("textSecondary"), palette("inlineCodeText"), palette("codeBlockBackground"),
          palette("textPrimary")};
}

QString bodyFontFamily() { return QStringLiteral("Inter"); }
QString monoFontFamily() { return QStringLiteral("JetBrains Mono"); }

QColor tokenColor(int token) {
  using SyntaxHighlighter::Token;
  switch (static_cast<Token>(token)) {
    case Token::keyword: return QColor::fromRgbF(0.88f, 0.42f, 0.46f);
    case Token::string: return QColor::fromRgbF(0.6f, 0.76f, 0.47f);
    case Token::number: return QColor::fromRgbF(0.82f, 0.6f, 0.4f);
    case Token::comment: return QColor::fromRgbF(0.5f, 0.52f, 0.56f);
    case Token::type: return QColor::fromRgbF(0.38f, 0.69f, 0.94f);
    case Token::plain: break;
  }
  return {};
}

namespace {

QFont makeFont(const QString& family, double pixelSize, int weight, bool italic = false) {
  QFont f(family);
  f.setPixelSize(qRound(pixelSize));
  f.setWeight(static_cast<QFont::Weight>(weight));
  f.setItalic(italic);
  return f;
}

QTextCharFormat charFormat(const QFont& font, const QColor& color) {
  QTextCharFormat f;
  f.setFont(font, QTextCharFormat::FontPropertiesAll);
  f.setForeground(color);
  return f;
}

QColor withAlpha(QColor c, double alpha) {
  c.setAlphaF(static_cast<float>(c.alphaF() * alpha));
  return c;
}

void resetDocument(QTextDocument& document) {
  document.clear();
  document.setDocumentMargin(0);
  document.setUndoRedoEnabled(false);
}

// The format of one run of a text block (or table cell).
QTextCharFormat runFormat(RunStyle style, double size, int weight, const QColor& color, const ContentColors& colors) {
  switch (style) {
    case RunStyle::plain: return charFormat(makeFont(bodyFontFamily(), size, weight), color);
    case RunStyle::bold: return charFormat(makeFont(bodyFontFamily(), size, std::max(weight, 700)), color);
    case RunStyle::italic: return charFormat(makeFont(bodyFontFamily(), size, weight, true), color);
    case RunStyle::code:
    case RunStyle::formulaSource: {
      QTextCharFormat f = charFormat(makeFont(monoFontFamily(), std::max(11.0, size - 1), 400), colors.inlineCodeText);
      f.setBackground(colors.codeBackground);
      return f;
    }
    case RunStyle::marker: return charFormat(makeFont(bodyFontFamily(), size, 400), withAlpha(colors.text, 0.8));
    case RunStyle::numberMarker: return charFormat(makeFont(bodyFontFamily(), size, 500), withAlpha(colors.text, 0.8));
  }
  return {};
}

}  // namespace

namespace {

// The document holds the runs and nothing else, with the fragment's paragraph metrics.
void fillFragment(QTextDocument& document, const TextFragment& fragment, const QList<InlineRun>& runs,
                  const ContentColors& colors) {
  resetDocument(document);
  QTextCursor cursor(&document);
  QTextBlockFormat paragraph;
  paragraph.setLineHeight(fragment.lineSpacing, QTextBlockFormat::LineDistanceHeight);
  paragraph.setLeftMargin(fragment.headIndent);
  paragraph.setTextIndent(fragment.firstLineHeadIndent - fragment.headIndent);
  // One edit: the document (and the text item showing it) lays out once
  // when it is filled, not again after every run.
  cursor.beginEditBlock();
  cursor.setBlockFormat(paragraph);
  for (const InlineRun& run : runs)
    cursor.insertText(run.text, runFormat(run.style, fragment.fontSize, fragment.fontWeight, colors.text, colors));
  cursor.endEditBlock();
}

bool sameRun(const InlineRun& a, const InlineRun& b) {
  // Runs kept from the last styling share their text.
  return a.style == b.style && (a.text.constData() == b.text.constData() ? a.text.size() == b.text.size() : a.text == b.text);
}

}  // namespace

void fillTextBlock(QTextDocument& document, const Block& block, bool streaming, const ContentColors& colors) {
  const TextFragment fragment = buildFragment(block, streaming);
  fillFragment(document, fragment, fragment.runs, colors);
}

void TextBlockFiller::fill(QTextDocument& document, const Block& block, bool streaming, const ContentColors& colors) {
  TextFragment fragment = buildFragment(block, streaming, &style_);
  QList<InlineRun> runs = std::move(fragment.runs);
  fragment.runs = {};
  const bool inPlace = document_ == &document && document.characterCount() == characterCount_ && fragment == shape_ &&
                       colors == colors_;
  if (!inPlace) {
    fillFragment(document, fragment, runs, colors);
    editStart_ = 0;
    editWritten_ = document.characterCount() - 1;
  } else {
    // The first run that differs, and how much of its text is still the same.
    qsizetype k = 0, at = 0;
    const qsizetype common = std::min(runs.size(), runs_.size());
    while (k < common && sameRun(runs.at(k), runs_.at(k))) at += runs.at(k++).text.size();
    qsizetype sameInRun = 0;
    if (k < common && runs.at(k).style == runs_.at(k).style) sameInRun = commonPrefixLength(runs.at(k).text, runs_.at(k).text);
    at += sameInRun;
    editStart_ = at;
    editWritten_ = 0;
    if (k < runs.size() || k < runs_.size()) {
      QTextCursor cursor(&document);
      cursor.beginEditBlock();
      cursor.setPosition(int(at));
      cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
      if (cursor.hasSelection()) cursor.removeSelectedText();
      for (qsizetype j = k; j < runs.size(); ++j) {
        const InlineRun& run = runs.at(j);
        const QString piece = j == k ? run.text.mid(sameInRun) : run.text;
        if (piece.isEmpty()) continue;
        cursor.insertText(piece, runFormat(run.style, fragment.fontSize, fragment.fontWeight, colors.text, colors));
        editWritten_ += piece.size();
      }
      cursor.endEditBlock();
    }
  }
  document_ = &document;
  characterCount_ = document.characterCount();
  shape_ = std::move(fragment);
  colors_ = colors;
  runs_ = std::move(runs);
}

void fillCode(QTextDocument& document, const QString& code, const QString& language, const ContentColors& colors) {
  resetDocument(document);
  QTextCursor cursor(&document);
  QTextBlockFormat paragraph;
  paragraph.setLineHeight(4, QTextBlockFormat::LineDistanceHeight);
  cursor.beginEditBlock();
  cursor.setBlockFormat(paragraph);
  const QFont base = makeFont(monoFontFamily(), 14, 400);
  cursor.insertText(code, charFormat(base, colors.label));
  const QFont bold = makeFont(monoFontFamily(), 14, 700);
  for (const SyntaxHighlighter::TokenSpan& span : SyntaxHighlighter::highlight(code, language)) {
    cursor.setPosition(int(span.start));
    cursor.setPosition(int(span.start + span.length), QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setForeground(tokenColor(int(span.token)));
    if (span.token == SyntaxHighlighter::Token::keyword) f.setFont(bold, QTextCharFormat::FontPropertiesAll);
    cursor.mergeCharFormat(f);
  }
  cursor.endEditBlock();
}

namespace {

// Header cells: plain runs bold; italic spans regular italic; code 11 mono.
QTextCharFormat cellFormat(RunStyle style, bool isHeader, const ContentColors& colors) {
  const QColor color = isHeader ? colors.text : colors.secondaryText;
  switch (style) {
    case RunStyle::bold: return charFormat(makeFont(bodyFontFamily(), 12, 700), color);
    case RunStyle::italic: return charFormat(makeFont(bodyFontFamily(), 12, 400, true), color);
    case RunStyle::code: {
      QTextCharFormat f = charFormat(makeFont(monoFontFamily(), 11, 400), colors.inlineCodeText);
      f.setBackground(colors.codeBackground);
      return f;
    }
    default: return charFormat(makeFont(bodyFontFamily(), 12, isHeader ? 700 : 400), color);
  }
}

}  // namespace

void fillTableCell(QTextDocument& document, const QString& text, bool isHeader, const ContentColors& colors) {
  resetDocument(document);
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  for (const InlineRun& run : parseInlineMarkdown(cleanTableCellLatex(text)))
    cursor.insertText(run.text, cellFormat(run.style, isHeader, colors));
  cursor.endEditBlock();
}

double tableCellTextWidth(const QString& text, bool isHeader) {
  const ContentColors none;
  double width = 0;
  for (const InlineRun& run : parseInlineMarkdown(cleanTableCellLatex(text)))
    width += QFontMetricsF(cellFormat(run.style, isHeader, none).font()).horizontalAdvance(run.text);
  return width;
}

TableGeometry tableGeometry(const QList<QList<double>>& textWidths) {
  TableGeometry g;
  for (const QList<double>& row : textWidths) {
    double natural = 0;
    for (double w : row) natural += std::max(tableMinimumCellWidth, std::ceil(w) + 2 * tableCellPadding);
    g.width = std::max(g.width, natural);
  }
  for (const QList<double>& row : textWidths) g.cellWidth.append(row.isEmpty() ? 0 : g.width / row.size());
  return g;
}

}  // namespace zorva::content
