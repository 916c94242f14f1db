#pragma once

// The scans the text cleaners are made of, shared by the one-shot cleaners
// and the streaming cleaner. A scan given `undecided` treats its text as one
// that may still grow: it stops at the first place whose outcome depends on
// text not there yet and reports it (-1 when every outcome is decided).

#include "content/TextCleaners.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace zorva::content::scan {

// What stripEmojis carries from one character to the next.
struct EmojiState {
  bool dropped = false;      // a pictograph was just dropped
  bool endsWithSpace = false;  // the output so far ends with a space
};

// Appends the characters of `text` that stripping emoji keeps to `out`;
// returns how many code units were taken: all of them, unless `more` is set
// and the text ends with a high surrogate that the next text may complete.
qsizetype stripEmojisInto(QStringView text, EmojiState& state, QString& out, bool more);

// The video element starting at `at` ("<video", any case): one past its
// closing tag and its first usable source, or none while it does not match.
struct VideoMatch {
  qsizetype end = 0;
  QStringView source;
};
std::optional<VideoMatch> matchVideoElement(QStringView text, qsizetype at);
void appendVideoLink(QString& out, QStringView source);
// Where a trailing piece that may still become "<video" starts (text.size() when none).
qsizetype videoTagHold(QStringView text);

QList<CitationMarker> scanCitationMarkers(QStringView text, qsizetype* undecided);

// One link to the service's own files, with the label in front of it.
struct FileLink {
  qsizetype start = 0;
  qsizetype end = 0;
};
QList<FileLink> scanFileLinks(QStringView text, const QStringList& hostWords, qsizetype* undecided);
// Where a label at the end of the text, which a link still to come may take
// along, starts (text.size() when there is none); `from` is where the last link ended.
qsizetype fileLinkLabelHold(QStringView text, qsizetype from);

// The sources of the markers added so far: one per domain, the first
// citation of a domain wins, ascending by number (of equal numbers, the
// first cited first). Sources are kept in the order cited and put in order
// when asked for, merged onto those in order already: cheap when the
// numbers rise as they are cited, as they do in an answer, and never worse
// than sorting the new ones once.
class CitationCollector {
 public:
  void add(const CitationMarker& marker);
  const QList<CitationSource>& sources() const;
  // The sources, none until a marker was added (even one that named no source).
  const std::optional<QList<CitationSource>>& list() const;
  // The sources with those of `more` added, leaving this collector as it is.
  QList<CitationSource> sourcesWith(const QList<CitationMarker>& more) const;
  // The first place in the sources that changed since the last call (their
  // count or more when none did): new sources usually come at the end.
  qsizetype takeChangedFrom() const;

 private:
  static std::optional<CitationSource> sourceOf(const CitationMarker& marker);
  // Returns the first place of `sorted` that changed.
  static qsizetype mergeInto(QList<CitationSource>& sorted, QList<CitationSource> added);

  mutable std::optional<QList<CitationSource>> sources_;  // in order
  mutable QList<CitationSource> added_;                   // since, in the order cited
  mutable qsizetype changedFrom_ = 0;
  QSet<QString> domains_;
};

bool isStatusLine(QStringView line);
// What a status line begins with (after its leading blanks).
const QStringList& statusLineOpenings();

// The cleaners after stripEmojis, in their order.
CleanedText cleanEmojiFreeText(const QString& emojiFree);

// Appends the text with each run of three or more "\n" made "\n\n".
void appendCollapsed(QString& out, QStringView text);

}  // namespace zorva::content::scan
