#pragma once

#include "content/CleanerScans.h"
#include "content/TextCleaners.h"

namespace zorva::content {

// Cleans a text that grows at its end, as an answer does while it streams,
// in time proportional to what was added rather than to the whole text.
// After every append, text() and citations() equal cleanMessageText() of
// everything appended so far.
//
// Each cleaner keeps what it has settled and holds back only what the next
// piece of text may still change: a lone high surrogate, a "<video" element
// that has not closed, a citation marker or file link still being written
// (with the label in front of it), the line being written, and trailing
// blanks that a final trim would drop. Two cleaners tidy the whole text
// (blank runs and both ends) once they have removed anything; the first
// settled removal of each starts the clean over once, now tidying from the
// start.
class StreamingTextCleaner {
 public:
  StreamingTextCleaner();

  void append(QStringView more);
  void reset();

  const QString& raw() const { return raw_; }
  const QString& text() const { return fallback_ ? *fallback_ : out_; }
  const std::optional<QList<CitationSource>>& citations() const { return ownCitations_ ? citations_ : sources_.list(); }
  // The first place in citations() that the last append changed (their
  // count or more when it changed none): while markers arrive one by one,
  // only the new sources.
  qsizetype citationsChangedFrom() const { return citationsChangedFrom_; }
  // How much of text() the last append left as it was before.
  qsizetype unchangedBefore() const { return unchangedBefore_; }
  // How much of text() later appends can no longer change.
  qsizetype settledSize() const { return fallback_ ? 0 : settled_; }
  // How often the clean started over from the beginning (for tests).
  int restarts() const { return restarts_; }
  // How many characters the appends went over, the new ones and each time
  // again those held back (for tests): a text cleaned in proportion to its
  // length keeps this a small multiple of raw().size().
  qint64 charactersCleaned() const { return charactersCleaned_; }

 private:
  struct Tidy {
    bool started = false;  // text other than blanks went out
    QString held;          // blanks at the end, out only once text follows
  };
  // The state that settled text leaves behind; copied to clean the rest.
  struct Stages {
    scan::EmojiState emoji;
    QString emojiPending;
    QString videoPending;
    // How much of videoPending an unclosed element at its start was already
    // matched against: it can only close with a "</video>" that ends after it.
    qsizetype videoTried = 0;
    // An element still open after videoOpenHold characters: it went on as
    // text, and is kept from its start to see whether it closes after all.
    QString videoOpen;
    QString citationPending;
    Tidy citationTidy;
    bool anyCitation = false;
    QString linkPending;
    Tidy linkTidy;
    bool anyLink = false;
    bool firstLine = true;
    QString linePending;
    bool lineKept = false;  // the line being written is no status line: it went out as it came

    qsizetype heldSize() const;
  };

  // Runs newly appended raw text through the cleaners, settling what it can;
  // false when a cleaner must tidy from the start.
  bool settle(QStringView more);
  void finish();
  void startOver();

  static void feedLines(Stages& s, QStringView in, QString& out, bool textEnds);
  static void tidyFeed(Tidy& tidy, QStringView in, QString& out);
  static QString tidyFinish(const Tidy& tidy, QStringView in);

  QString raw_;
  bool tidyCitations_ = false;
  bool tidyLinks_ = false;
  Stages stages_;
  scan::CitationCollector sources_;
  QString out_;
  qsizetype settled_ = 0;
  QString tail_;  // out_ after settled_, as the last append left it
  std::optional<QString> fallback_;
  // The sources when they are not the collector's own (the text cleaned
  // whole, or markers still held back): a copy.
  std::optional<QList<CitationSource>> citations_;
  bool ownCitations_ = false;
  qsizetype citationsChangedFrom_ = 0;
  qsizetype unchangedBefore_ = 0;
  int restarts_ = 0;
  bool videoClosedLate_ = false;  // the last settle stopped at an element that closed long after it opened
  qint64 charactersCleaned_ = 0;
};

}  // namespace zorva::content
