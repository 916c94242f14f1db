#include "content/CodeFiller.h"

#include "content/CodeStyle.h"
#include "content/InlineMarkdown.h"

#include <QTextBlock>

#include <algorithm>

namespace zorva::content {

void fillCode(QTextDocument& document, const QString& code, const QString& language, const ContentColors& colors) {
  CodeFiller().fill(document, code, language, colors);
}

void CodeFiller::fill(QTextDocument& document, const QString& code, const QString& language, const ContentColors& colors) {
  using syntaxhighlighter::Token;
  const QString text = withLineFeeds(code);
  const bool inPlace = document_ == &document && document.characterCount() == characterCount_ && colors == colors_ &&
                       language == language_;
  if (!inPlace) highlight_.reset();
  const qsizetype same = inPlace ? commonPrefixLength(text, written_) : 0;
  const qsizetype from = inPlace ? std::min(same, highlight_.update(text, language, same)) : highlight_.update(text, language, 0);
  const std::vector<Token>& tokens = highlight_.tokens();
  editStart_ = from;
  editWritten_ = 0;
  if (!inPlace || from < written_.size() || from < text.size()) {
    QTextCursor cursor(&document);
    if (!inPlace) {
      resetDocument(document);
      cursor = QTextCursor(&document);
    }
    // One edit: the document (and the text item showing it) lays out once.
    cursor.beginEditBlock();
    if (inPlace) {
      cursor.setPosition(int(from));
      cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
      if (cursor.hasSelection()) cursor.removeSelectedText();
    }
    // The paragraph the edit starts in has the format a whole fill gives it
    // (whatever paragraph the removal left there), and the lines written
    // after it take it on.
    cursor.setBlockFormat(codeParagraph());
    QTextCharFormat formats[int(Token::plain) + 1];
    for (int t = 0; t <= int(Token::plain); ++t) formats[t] = tokenFormat(Token(t), colors);
    for (qsizetype i = from; i < text.size();) {
      qsizetype j = i + 1;
      while (j < text.size() && tokens[size_t(j)] == tokens[size_t(i)]) ++j;
      cursor.insertText(text.mid(i, j - i), formats[int(tokens[size_t(i)])]);
      i = j;
    }
    editWritten_ = text.size() - from;
    // Each line takes its character format from the line break before it.
    cursor.setPosition(int(from));
    const int start = cursor.block().position();
    cursor.setBlockCharFormat(start == 0 ? QTextCharFormat() : formats[int(tokens[size_t(start - 1)])]);
    endFill(cursor, start);
  }
  document_ = &document;
  characterCount_ = document.characterCount();
  language_ = language;
  colors_ = colors;
  written_ = text;
}

}  // namespace zorva::content
