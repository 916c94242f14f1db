/*
 * Turns one answer paragraph into styled text in a QTextDocument. The text is first cut into plain
 * pieces and links, each piece is parsed for inline spans, and each span is inserted with a format
 * built from its style, its link address and the colours.
 */
#include "content/AnswerText.h"

#include "content/InlineMarkdown.h"
#include "content/StyledDocument.h"
#include "designsystem/Palette.h"
#include "platform/LinkOpener.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace zorva::content {

namespace {

// Strict parsing makes a malformed address an invalid QUrl instead of repairing it into something
// else.
bool opensAsLink(const QString& address) { return LinkOpener::isAllowed(QUrl(address, QUrl::StrictMode)); }

void appendText(QList<LinkPiece>& pieces, QStringView text) {
  if (text.isEmpty()) return;
  if (!pieces.isEmpty() && pieces.last().href.isEmpty())
    pieces.last().text += text;
  else
    pieces.append({text.toString(), {}});
}

}  // namespace

QList<LinkPiece> splitMarkdownLinks(QStringView text, qsizetype* reads) {
  QList<LinkPiece> pieces;
  const qsizetype n = text.size();
  qsizetype looked = 0;
  const auto at = [&](qsizetype k) {
    ++looked;
    return text[k];
  };
  // plainFrom marks the start of text not yet emitted. A failed try moves only i, so its
  // characters stay in the pending text as written.
  qsizetype plainFrom = 0, i = 0;
  while (i < n) {
    if (at(i) != u'[') {
      ++i;
      continue;
    }
    // The label: up to the first "]", with no "[" or line break on the way
    // (one there starts the next try, so every character is looked at a
    // bounded number of times).
    qsizetype close = i + 1;
    while (close < n && at(close) != u']' && text[close] != u'[' && text[close] != u'\n') ++close;
    // Resumes at the stopping character, not past it, because a "[" there may open a link, as the
    // second one does in "[a[b](u)".
    if (close >= n || text[close] != u']') {
      i = close;
      continue;
    }
    if (close + 1 >= n || at(close + 1) != u'(' || close == i + 1) {
      i = close + 1;
      continue;
    }
    // The address: no spaces, no parentheses, up to ")".
    qsizetype end = close + 2;
    while (end < n && at(end) != u')' && text[end] != u'(' && !text[end].isSpace()) ++end;
    // A blank, a "(" or an empty address ends the try: in "see [a](b c)" the scan stops at index
    // 9, and everything from index 0 stays plain.
    if (end >= n || text[end] != u')' || end == close + 2) {
      i = end;
      continue;
    }
    const QString address = text.mid(close + 2, end - close - 2).toString();
    if (opensAsLink(address)) {
      appendText(pieces, text.mid(plainFrom, i - plainFrom));
      pieces.append({text.mid(i + 1, close - i - 1).toString(), address});
    } else {
      // Not a link that may be opened: its label stays, as text.
      appendText(pieces, text.mid(plainFrom, i - plainFrom));
      appendText(pieces, text.mid(i + 1, close - i - 1));
    }
    i = plainFrom = end + 1;
  }
  appendText(pieces, text.mid(plainFrom));
  if (reads) *reads = looked;
  return pieces;
}

AnswerColors AnswerColors::forAppearance(bool dark) {
  const auto palette = [dark](const char* name) {
    // A name the palette cannot resolve falls back to black.
    return design::resolvePaletteColor(QString::fromLatin1(name), dark).value_or(QColor(Qt::black));
  };
  return {palette("textPrimary"), design::systemBlue(dark), palette("inlineCodeText"), palette("codeBlockBackground")};
}

namespace {

QTextCharFormat answerFormat(RunStyle style, const QString& href, const AnswerColors& colors) {
  QFont font(style == RunStyle::code ? monoFontFamily() : bodyFontFamily());
  font.setPixelSize(style == RunStyle::code ? int(answerFontSize) - 1 : int(answerFontSize));
  font.setWeight(style == RunStyle::bold ? QFont::Bold : QFont::Normal);
  font.setItalic(style == RunStyle::italic);
  QTextCharFormat f;
  f.setFont(font, QTextCharFormat::FontPropertiesAll);
  if (style == RunStyle::code) {
    f.setForeground(colors.inlineCodeText);
    f.setBackground(colors.codeBackground);
  } else {
    f.setForeground(colors.text);
  }
  if (!href.isEmpty()) {
    f.setAnchor(true);
    f.setAnchorHref(href);
    // Set after the style's colours, so a code span inside a link takes the link colour but keeps
    // its code background.
    f.setForeground(colors.link);
    f.setFontUnderline(true);
  }
  return f;
}

}  // namespace

void fillAnswerParagraph(QTextDocument& document, const QString& text, const AnswerColors& colors) {
  document.clear();
  document.setDocumentMargin(0);
  document.setUndoRedoEnabled(false);
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  QTextBlockFormat paragraph;
  // LineDistanceHeight adds the spacing between lines instead of fixing their height.
  paragraph.setLineHeight(answerLineSpacing, QTextBlockFormat::LineDistanceHeight);
  cursor.setBlockFormat(paragraph);
  // Links are split off first, so a label is parsed for spans on its own and no span crosses the
  // edge of a link.
  for (const LinkPiece& piece : splitMarkdownLinks(text))
    for (const InlineRun& run : parseInlineMarkdown(piece.text))
      cursor.insertText(run.text, answerFormat(run.style, piece.href, colors));
  endFill(cursor);
}

}  // namespace zorva::content
