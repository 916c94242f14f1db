/*
 * Defines how code is drawn: the spacing of lines, the font and colour of each token, and the form
 * of line breaks that token positions rely on.
 */
#include "content/CodeStyle.h"

namespace zorva::content {

QColor tokenColor(int token) {
  using syntaxhighlighter::Token;
  switch (static_cast<Token>(token)) {
    case Token::keyword: return QColor::fromRgbF(0.88f, 0.42f, 0.46f);
    case Token::string: return QColor::fromRgbF(0.6f, 0.76f, 0.47f);
    case Token::number: return QColor::fromRgbF(0.82f, 0.6f, 0.4f);
    case Token::comment: return QColor::fromRgbF(0.5f, 0.52f, 0.56f);
    case Token::type: return QColor::fromRgbF(0.38f, 0.69f, 0.94f);
    case Token::plain: break;
  }
  // An invalid colour; tokenFormat gives plain text the label colour before it would ask here.
  return {};
}

QTextBlockFormat codeParagraph() {
  QTextBlockFormat paragraph;
  paragraph.setLineHeight(4, QTextBlockFormat::LineDistanceHeight);
  return paragraph;
}

QTextCharFormat tokenFormat(syntaxhighlighter::Token token, const ContentColors& colors) {
  using syntaxhighlighter::Token;
  if (token == Token::plain) return charFormat(makeFont(monoFontFamily(), 14, 400), colors.label);
  return charFormat(makeFont(monoFontFamily(), 14, token == Token::keyword ? 700 : 400), tokenColor(int(token)));
}

QString withLineFeeds(const QString& code) {
  if (!code.contains(u'\r')) return code;
  QString out = code;
  // Only pairs shrink, a lone "\r" stays: "a\r\nb" goes from four characters to three.
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return out;
}

}  // namespace zorva::content
