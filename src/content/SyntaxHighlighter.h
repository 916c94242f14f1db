#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace zorva::content {

// Simple colouring of fenced code by regular-expression rules per language
// (Swift, Python, JavaScript/TypeScript, HTML/XML, and a fallback for every
// other tag). Later rules paint over earlier ones.
namespace SyntaxHighlighter {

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
// Which rule set a tag selects: "swift", "python", "javascript", "html" or "fallback".
QString ruleSetName(const QString& language);

}  // namespace SyntaxHighlighter

}  // namespace zorva::content
