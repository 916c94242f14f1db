#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

namespace zorva::content {

// Simple colouring of fenced code by regular-expression rules per language
// (Swift, Python, JavaScript/TypeScript, HTML/XML, and a fallback for every
// other tag). Later rules paint over earlier ones.
namespace syntaxhighlighter {

enum class Token { keyword, string, number, comment, type, plain };

struct TokenSpan {
  qsizetype start = 0;
  qsizetype length = 0;
  Token token = Token::plain;
  bool operator==(const TokenSpan&) const = default;
};

// Every rule match, in the order the rules paint them.
QList<TokenSpan> matches(const QString& code, const QString& language);
// The painted result: maximal runs of one token, left to right, without the
// unpainted stretches.
QList<TokenSpan> highlight(const QString& code, const QString& language);
// The token of every character of a code text that grows at its end, as a
// code block does while an answer streams, equal after every update to what
// highlight() paints. Each rule keeps the matches that no later text can
// change (they end two characters or more before what changed: no rule
// looks further past its match) and searches on from the last of them, so
// an update reads the new text and little before it.
class GrowingHighlight {
 public:
  // `unchangedBefore`: how many characters at the start equal the last
  // update's text. Returns the first position whose token may differ.
  qsizetype update(const QString& code, const QString& language, qsizetype unchangedBefore);
  const std::vector<Token>& tokens() const { return painted_; }
  void reset();

 private:
  QString language_;
  bool started_ = false;
  QList<QList<TokenSpan>> matches_;  // per rule, in the order found
  std::vector<Token> painted_;
};

// Which rule set a tag selects: "swift", "python", "javascript", "html" or "fallback".
QString ruleSetName(const QString& language);

}  // namespace syntaxhighlighter

}  // namespace zorva::content
