/*
 * Cuts text at the grapheme cluster boundaries Qt finds, so that a base letter and its combining
 * marks stay together, and builds avatar initials on top of that.
 */
#include "designsystem/TextGraphemes.h"

#include <QTextBoundaryFinder>

namespace zorva::design {

QStringList graphemes(const QString& text) {
  QStringList result;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype start = 0;
  while (finder.toNextBoundary() != -1) {
    const qsizetype end = finder.position();
    if (end > start) result << text.mid(start, end - start);
    start = end;
  }
  return result;
}

QString truncateGraphemes(const QString& text, int count) {
  if (count <= 0) return {};
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int seen = 0;
  while (finder.toNextBoundary() != -1) {
    // A boundary at position 0 ends no character, so it must not count.
    if (finder.position() == 0) continue;
    if (++seen == count) return text.left(finder.position());
  }
  return text;
}

namespace {

QString firstGrapheme(const QString& text) { return truncateGraphemes(text, 1); }

}  // namespace

QString avatarInitials(const std::optional<QString>& name, const std::optional<QString>& email) {
  if (name && !name->isEmpty()) {
    const QStringList words = name->split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // "anna maria lopez" gives "AM"; words after the second are not used.
    if (words.size() >= 2) return (firstGrapheme(words[0]) + firstGrapheme(words[1])).toUpper();
    return truncateGraphemes(*name, 2).toUpper();
  }
  if (email && !email->isEmpty()) {
    const QStringList pieces = email->split(QLatin1Char('@'), Qt::SkipEmptyParts);
    // An address made only of at signs splits into no pieces, and first() must not be called on an
    // empty list.
    const QString local = pieces.isEmpty() ? *email : pieces.first();
    return truncateGraphemes(local, 2).toUpper();
  }
  return QStringLiteral("U");
}

}  // namespace zorva::design
