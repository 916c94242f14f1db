#pragma once

#include "content/StyledDocument.h"
#include "content/SyntaxHighlighter.h"

#include <QPointer>
#include <QString>
#include <QTextDocument>

namespace zorva::content {

// Fills a document with highlighted code: 14-pixel monospaced text in the
// label colour, tokens coloured (keywords bold), one paragraph per line
// ("\r\n" ends a line as "\n" does, so tokens fall where they were found).
void fillCode(QTextDocument& document, const QString& code, const QString& language, const ContentColors& colors);
// Fills one code card's document again after every change of its code, with
// the same result as fillCode. While the code grows (a block still being
// streamed) the document is edited only from the first character whose text
// or colour changed: lines are appended, not the whole code written again.
class CodeFiller {
 public:
  void fill(QTextDocument& document, const QString& code, const QString& language, const ContentColors& colors);
  qsizetype lastEditStart() const { return editStart_; }
  qsizetype lastEditWritten() const { return editWritten_; }

 private:
  QPointer<QTextDocument> document_;
  int characterCount_ = 0;
  QString language_;
  ContentColors colors_;
  QString written_;  // the code as the document holds it
  syntaxhighlighter::GrowingHighlight highlight_;
  qsizetype editStart_ = 0;
  qsizetype editWritten_ = 0;
};

}  // namespace zorva::content
