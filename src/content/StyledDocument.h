#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace zorva::content {

// The colours a message's text is drawn with.
struct ContentColors {
  QColor text;            // body text and list markers (markers at 80 %)
  QColor secondaryText;   // table body cells
  QColor inlineCodeText;  // code spans
  QColor codeBackground;  // behind code spans
  QColor label;           // code in cards before highlighting

  // The palette's colours for the appearance, with `text` as given.
  static ContentColors forAppearance(const QColor& text, bool dark);
  bool operator==(const ContentColors&) const = default;
};

// Ends a fill's edit, so the document lays out once; the paragraphs from
// `from` on keep the glyphs that layout shapes, so drawing them (and laying
// them out again at another width) does not shape them a second time.
void endFill(QTextCursor& cursor, qsizetype from = 0);

// The bundled families (installed with the app, so text measures the same
// on every machine).
QString bodyFontFamily();
QString monoFontFamily();

// What every fill of a document is made of: a font in pixels, a run's
// format, and a document emptied for a fill (no margin, no undo history).
QFont makeFont(const QString& family, double pixelSize, int weight, bool italic = false);
QTextCharFormat charFormat(const QFont& font, const QColor& color);
void resetDocument(QTextDocument& document);

}  // namespace zorva::content
