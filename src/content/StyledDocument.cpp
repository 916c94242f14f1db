/*
 * Supplies the colours, fonts and run formats of a message's text, and brackets the filling of a
 * document. A fill starts from resetDocument(); endFill() closes the edit block that the caller
 * must have opened on the cursor, since it only calls endEditBlock().
 */
#include "content/StyledDocument.h"

#include "designsystem/Palette.h"

#include <QTextBlock>
#include <QTextLayout>

namespace zorva::content {

ContentColors ContentColors::forAppearance(const QColor& text, bool dark) {
  const auto palette = [dark](const char* name) {
    // A name the palette does not resolve comes out black in either appearance.
    return design::resolvePaletteColor(QString::fromLatin1(name), dark).value_or(QColor(Qt::black));
  };
  return {text, palette("textSecondary"), palette("inlineCodeText"), palette("codeBlockBackground"),
          palette("textPrimary")};
}

QString bodyFontFamily() { return QStringLiteral("Inter"); }
QString monoFontFamily() { return QStringLiteral("JetBrains Mono"); }

QFont makeFont(const QString& family, double pixelSize, int weight, bool italic) {
  QFont f(family);
  f.setPixelSize(qRound(pixelSize));
  f.setWeight(static_cast<QFont::Weight>(weight));
  f.setItalic(italic);
  return f;
}

QTextCharFormat charFormat(const QFont& font, const QColor& color) {
  QTextCharFormat f;
  f.setFont(font, QTextCharFormat::FontPropertiesAll);
  f.setForeground(color);
  return f;
}

void resetDocument(QTextDocument& document) {
  document.clear();
  document.setDocumentMargin(0);
  document.setUndoRedoEnabled(false);
}

void endFill(QTextCursor& cursor, qsizetype from) {
  QTextDocument* document = cursor.document();
  // Caching is switched on while the edit block is still open, because closing the outermost one
  // sets off the layout whose glyphs are to be kept.
  for (QTextBlock block = document->findBlock(int(from)); block.isValid(); block = block.next())
    if (block.layout() && !block.layout()->cacheEnabled()) block.layout()->setCacheEnabled(true);
  cursor.endEditBlock();
}

}  // namespace zorva::content
