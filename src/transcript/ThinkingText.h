#pragma once

#include <QList>
#include <QString>

namespace zorva::transcript {

// The reasoning block's texts.
namespace thinking {

// Words separated by spaces (line breaks and tabs do not separate).
int wordCount(const QString& text);
// Runs of three or more line feeds become one blank line; trimmed at both ends.
QString displayText(const QString& text);

struct Run {
  enum class Style { plain, bold, italic };
  Style style = Style::plain;
  QString text;
  bool operator==(const Run&) const = default;
};
// **bold** (not across a line break) and *italic* (may cross one); the
// asterisks are dropped, everything else stays as typed.
QList<Run> inlineRuns(const QString& text);
// The runs as rich text for a text item, every run escaped; line breaks kept.
QString richText(const QList<Run>& runs, const QString& plainColor, const QString& boldColor);

}  // namespace thinking

}  // namespace zorva::transcript
