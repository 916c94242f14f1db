#pragma once

#include "content/StyledDocument.h"
#include "content/SyntaxHighlighter.h"

#include <QList>
#include <QString>
#include <QTextDocument>

#include <optional>
#include <vector>

namespace zorva::content {

// A code block shown as several text items of a few dozen lines each, cut
// after a line, for the reason a run of text is: a block that grows then
// changes only its last item. Highlighted as one text, so a token that spans
// a cut is coloured on both sides of it.
struct CodeSlice {
  QString text;  // its lines, without the line break after the last
  std::vector<syntaxhighlighter::Token> tokens;  // one per character
  qsizetype start = 0;                           // where it starts in the code
  // The token of the line break before it, whose format its first line
  // takes as the code's other lines do (none at the code's start).
  std::optional<syntaxhighlighter::Token> breakBefore;
};

class CodeSlicer {
 public:
  static constexpr int sliceLines = 40;
  static constexpr qsizetype sliceLength = 2048;

  // Slices the code again; returns the first slice that differs from those
  // of the call before (as many as there are when none does).
  qsizetype update(const QString& code, const QString& language);
  const QList<CodeSlice>& slices() const { return slices_; }

 private:
  bool started_ = false;
  QString language_;
  QString written_;
  syntaxhighlighter::GrowingHighlight highlight_;
  QList<CodeSlice> slices_;
};
// Fills a document with one slice of code, as fillCode fills those lines.
void fillCodeSlice(QTextDocument& document, const CodeSlice& slice, const ContentColors& colors);

}  // namespace zorva::content
