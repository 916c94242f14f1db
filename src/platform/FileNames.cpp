#include "platform/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace zorva::filenames {

namespace {
// An extension longer than this is no real type: it gives way to the name.
constexpr int maxExtensionBytes = 32;
// A numbered name keeps at least this much of its base.
constexpr int minBaseBytes = 16;
// "." before and ".XXXXXX" after the name of a temporary sibling.
constexpr int temporaryAffixBytes = 1 + 7;

// What a name from outside never keeps: controls (C0, DEL, C1) and the bidi
// embeddings, overrides and isolates that make "exe.pdf" read as "fdp.exe".
bool unwanted(char32_t c) {
  return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}
}  // namespace

QString safeName(const QString& outside, const QString& fallback) {
  QString last = outside;
  // Whatever a name smuggles in as folders, only its last part counts.
  last.replace(QLatin1Char('\\'), QLatin1Char('/'));
  last = last.section(QLatin1Char('/'), -1);
  QList<char32_t> kept;
  for (const char32_t c : last.toUcs4())  // a lone surrogate becomes U+FFFD, which a file system takes
    if (!unwanted(c)) kept.append(c);
  QString clean = QString::fromUcs4(kept.constData(), kept.size());
  qsizetype start = 0;
  while (start < clean.size() && (clean.at(start) == QLatin1Char('.') || clean.at(start).isSpace())) ++start;
  qsizetype end = clean.size();
  while (end > start && clean.at(end - 1).isSpace()) --end;
  clean = clean.mid(start, end - start);
  if (clean.isEmpty()) return fallback;
  return fittedName(clean, maxNameBytes);
}

QByteArray temporarySiblingPattern(const QString& name, int nameMax) {
  return QFile::encodeName(QLatin1Char('.') + truncatedToBytes(name, nameMax - temporaryAffixBytes) +
                           QStringLiteral(".XXXXXX"));
}

int encodedSize(const QString& name) { return static_cast<int>(QFile::encodeName(name).size()); }

QString truncatedToBytes(const QString& text, int maxBytes) {
  if (maxBytes <= 0) return QString();
  if (encodedSize(text) <= maxBytes) return text;
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  qsizetype kept = 0;
  int bytes = 0;
  for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
    const int piece = encodedSize(text.mid(kept, end - kept));
    if (bytes + piece > maxBytes) break;
    bytes += piece;
    kept = end;
  }
  if (kept == 0) {
    // One enormous cluster (a letter under hundreds of marks): cut between
    // code points instead, still never inside one.
    for (qsizetype i = 0; i < text.size();) {
      const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
      const int piece = encodedSize(text.mid(i, width));
      if (bytes + piece > maxBytes) break;
      bytes += piece;
      i += width;
      kept = i;
    }
  }
  return text.left(kept);
}

QString fittedName(const QString& name, int maxBytes) {
  if (encodedSize(name) <= maxBytes) return name;
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString extension = dot > 0 ? name.mid(dot) : QString();
  if (extension.isEmpty() || encodedSize(extension) > maxExtensionBytes + 1) return truncatedToBytes(name, maxBytes);
  return truncatedToBytes(name.left(dot), maxBytes - encodedSize(extension)) + extension;
}

QString numberedName(const QString& base, const QString& extension, int n) {
  const QString number = n > 0 ? QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') : QString();
  const QString suffix =
      extension.isEmpty() ? QString() : QLatin1Char('.') + truncatedToBytes(extension, maxExtensionBytes);
  const int room = std::max(minBaseBytes, maxNameBytes - encodedSize(number) - encodedSize(suffix));
  return truncatedToBytes(base, room) + number + suffix;
}

QString firstFreePath(const QString& folder, const QString& base, const QString& extension) {
  const QDir dir(folder);
  for (int n = 0;; ++n) {
    const QString path = dir.filePath(numberedName(base, extension, n));
    if (!QFileInfo::exists(path)) return path;
  }
}

}  // namespace zorva::filenames
