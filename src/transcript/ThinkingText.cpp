/*
 * Pure functions over a text, with no state between calls. inlineRuns cuts the text into styled
 * runs in source order and richText joins such a list into HTML. Escaping happens only in
 * richText, so the runs still hold raw text.
 */
#include "transcript/ThinkingText.h"

#include <QRegularExpression>

namespace zorva::transcript::thinking {

int wordCount(const QString& text) {
  int words = 0;
  bool inWord = false;
  for (const QChar c : text) {
    // A row of spaces counts as one gap: "a  b" gives 2, and a text of spaces alone gives 0.
    if (c == QLatin1Char(' ')) inWord = false;
    else if (!inWord) {
      inWord = true;
      ++words;
    }
  }
  return words;
}

QString displayText(const QString& text) {
  QString out;
  out.reserve(text.size());
  int feeds = 0;
  for (const QChar c : text) {
    if (c == QLatin1Char('\n')) {
      // Any other character, even a space, restarts the count, so "\n \n\n" passes whole until the
      // final trim.
      if (++feeds > 2) continue;
    } else {
      feeds = 0;
    }
    out.append(c);
  }
  return out.trimmed();
}

QList<Run> inlineRuns(const QString& text) {
  // Bold may not cross a line break ("." does not match one); italic may.
  static const QRegularExpression pattern(QStringLiteral(R"((\*\*(.+?)\*\*)|((?<!\*)\*([^\*]+?)\*(?!\*)))"));
  QList<Run> runs;
  qsizetype position = 0;
  auto it = pattern.globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    if (m.capturedStart() > position)
      runs.append({Run::Style::plain, text.mid(position, m.capturedStart() - position)});
    // A group that took no part starts at -1, which tells the alternatives apart. "a **b**" gives
    // plain "a ", then bold "b".
    if (m.capturedStart(2) >= 0) runs.append({Run::Style::bold, m.captured(2)});
    else if (m.capturedStart(4) >= 0) runs.append({Run::Style::italic, m.captured(4)});
    position = m.capturedEnd();
  }
  if (position < text.size()) runs.append({Run::Style::plain, text.mid(position)});
  return runs;
}

QString richText(const QList<Run>& runs, const QString& plainColor, const QString& boldColor) {
  QString html;
  for (const Run& run : runs) {
    QString body = run.text.toHtmlEscaped();
    // Must follow the escaping, which would otherwise turn the tag into visible text.
    body.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    switch (run.style) {
      case Run::Style::plain:
        html += QStringLiteral("<span style=\"color:%1\">%2</span>").arg(plainColor, body);
        break;
      case Run::Style::bold:
        html += QStringLiteral("<b style=\"color:%1\">%2</b>").arg(boldColor, body);
        break;
      case Run::Style::italic:
        html += QStringLiteral("<i style=\"color:%1\">%2</i>").arg(plainColor, body);
        break;
    }
  }
  return html;
}

}  // namespace zorva::transcript::thinking
