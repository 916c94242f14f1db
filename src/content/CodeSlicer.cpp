/*
 * Cuts highlighted code into slices and fills a document with one of them. The code is highlighted
 * as one text; an update keeps the slices before the first changed character or token and cuts the
 * rest again. The index it returns tells which slices, from there on, need filling again.
 */
#include "content/CodeSlicer.h"

#include "content/CodeStyle.h"
#include "content/InlineMarkdown.h"

#include <algorithm>

namespace zorva::content {

qsizetype CodeSlicer::update(const QString& code, const QString& language) {
  const QString text = withLineFeeds(code);
  const bool inPlace = started_ && language == language_;
  qsizetype from = 0;
  if (inPlace) {
    const qsizetype same = commonPrefixLength(text, written_);
    if (same == text.size() && same == written_.size()) return slices_.size();
    // New text can recolour characters before it, so the earlier of the two positions counts.
    from = std::min(same, highlight_.update(text, language, same));
  } else {
    highlight_.reset();
    highlight_.update(text, language, 0);
    slices_.clear();
  }
  started_ = true;
  language_ = language;
  written_ = text;
  const std::vector<syntaxhighlighter::Token>& tokens = highlight_.tokens();

  // Again from the slice the change starts in.
  qsizetype s = slices_.size();
  while (s > 0 && slices_.at(s - 1).start > from) --s;
  // The loop leaves s one past the slice holding the change: with starts 0, 100 and 200 and a
  // change at 150 it stops at 2, so slice 1 is cut again from 100. The clamp covers an empty list.
  s = std::max<qsizetype>(s - 1, 0);
  qsizetype start = s < slices_.size() ? slices_.at(s).start : 0;
  slices_.resize(s);
  const auto add = [&](qsizetype end) {
    CodeSlice slice;
    slice.start = start;
    slice.text = text.mid(start, end - start);
    slice.tokens.assign(tokens.begin() + start, tokens.begin() + end);
    if (start > 0) slice.breakBefore = tokens[size_t(start - 1)];
    slices_.append(std::move(slice));
  };
  int lines = 0;
  // A cut after a line break, the break itself left out; never at the code's
  // end, where the line after it has not begun.
  for (qsizetype i = start; i < text.size(); ++i) {
    if (text.at(i) != u'\n') continue;
    ++lines;
    // Cuts fall only at line breaks, so a single line longer than sliceLength stays whole.
    if ((lines >= sliceLines || i - start >= sliceLength) && i + 1 < text.size()) {
      add(i);
      start = i + 1;
      lines = 0;
    }
  }
  // Empty code still gets one empty slice.
  add(text.size());
  return s;
}

void fillCodeSlice(QTextDocument& document, const CodeSlice& slice, const ContentColors& colors) {
  using syntaxhighlighter::Token;
  resetDocument(document);
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  cursor.setBlockFormat(codeParagraph());
  QTextCharFormat formats[int(Token::plain) + 1];
  for (int t = 0; t <= int(Token::plain); ++t) formats[t] = tokenFormat(Token(t), colors);
  const QString& text = slice.text;
  for (qsizetype i = 0; i < text.size();) {
    qsizetype j = i + 1;
    while (j < text.size() && slice.tokens[size_t(j)] == slice.tokens[size_t(i)]) ++j;
    cursor.insertText(text.mid(i, j - i), formats[int(slice.tokens[size_t(i)])]);
    i = j;
  }
  // No line break inside the slice comes before its first line, so that line's format is set by
  // hand.
  cursor.setPosition(0);
  cursor.setBlockCharFormat(slice.breakBefore ? formats[int(*slice.breakBefore)] : QTextCharFormat());
  endFill(cursor);
}

}  // namespace zorva::content
