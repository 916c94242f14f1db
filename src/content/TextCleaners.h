#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace zorva::content {

namespace grokcitations {
// One numbered web source cited by an answer: one per domain, the first
// citation of a domain wins.
struct CitationSource {
  qint64 index = 0;
  QString url;
  QString domain;
  bool operator==(const CitationSource&) const = default;
};
}  // namespace grokcitations

using CitationSource = grokcitations::CitationSource;

// One "[1](https://…)" or "[[12]](https://…)" marker found in a text.
struct CitationMarker {
  qsizetype start = 0;
  qsizetype end = 0;  // one past the closing parenthesis
  QStringView digits;
  QStringView url;
};

// Every marker, left to right, without overlaps; one pass over the text.
QList<CitationMarker> findCitationMarkers(QStringView text);

// The five cleaners of an answer's raw text, applied by every view in the
// order of cleanMessageText.
QString stripEmojis(const QString& text);
QString cleanVideoTags(const QString& text);
std::pair<QString, std::optional<QList<CitationSource>>> cleanCitations(const QString& text);
QString cleanFileDownloadLinks(const QString& text, const QStringList& hostWords);
QString cleanFileDownloadLinks(const QString& text);
QString cleanGenerationStatus(const QString& text);

struct CleanedText {
  QString text;
  std::optional<QList<CitationSource>> citations;
  bool operator==(const CleanedText&) const = default;
};
CleanedText cleanMessageText(const QString& raw);

// The host words of the service's own file hosts (application information
// "ZorvaServiceHostWords", with the service's values as defaults).
const QStringList& serviceHostWords();

// How many texts stripEmojis keeps before it starts again from empty.
inline constexpr qsizetype emojiCacheLimit = 100;
qsizetype emojiCacheSize();
void clearEmojiCache();

}  // namespace zorva::content
