#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringView>

class QTextDocument;

namespace zorva::content {

// A web-search answer paragraph is read the way a short chat text is: bold,
// italic and code spans, and inline links "[label](address)". A piece is
// either plain text (its inline spans still to style) or a link's label with
// its address.
struct LinkPiece {
  QString text;
  QString href;  // empty for text that is not a link
  bool operator==(const LinkPiece&) const = default;
};
// Linear in the text. Only a link whose address may be opened (http, https
// with a host, mailto) becomes a link; any other keeps its label as text, so
// nothing on screen looks clickable that would be refused. When given,
// `reads` receives how many characters the scan looked at (a test holds it to
// a small multiple of the length, whatever the brackets).
QList<LinkPiece> splitMarkdownLinks(QStringView text, qsizetype* reads = nullptr);

// The colours of one answer paragraph.
struct AnswerColors {
  QColor text;
  QColor link;
  QColor inlineCodeText;
  QColor codeBackground;
  static AnswerColors forAppearance(bool dark);
};

// The paragraph's font size and the space between its lines.
inline constexpr double answerFontSize = 13;
inline constexpr double answerLineSpacing = 5;

// Fills a document with one answer paragraph: body text in the primary
// colour, its spans styled, links underlined in the link colour and carrying
// their address (the text item hands a click on one to the link opener).
void fillAnswerParagraph(QTextDocument& document, const QString& text, const AnswerColors& colors);

}  // namespace zorva::content
