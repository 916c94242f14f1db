#include "content/StreamingCleaner.h"

#include "chat/WebSearchRecords.h"

#include <algorithm>
#include <utility>

namespace zorva::content {

namespace {

constexpr qsizetype videoOpenHold = 4096;

QString joined(const QString& a, QStringView b) {
  QString out;
  out.reserve(a.size() + b.size());
  out += a;
  out += b;
  return out;
}

// Whether a line that has begun with `start` can no longer be a status line
// whatever follows: its text does not begin, and cannot grow to begin, with
// one of their openings.
bool cannotBeStatusLine(QStringView start) {
  qsizetype i = 0;
  while (i < start.size() && start[i].isSpace()) ++i;
  const QStringView text = start.mid(i);
  for (const QString& opening : scan::statusLineOpenings())
    if (text.startsWith(opening) || QStringView(opening).startsWith(text)) return false;
  return true;
}

}  // namespace

StreamingTextCleaner::StreamingTextCleaner() = default;

qsizetype StreamingTextCleaner::Stages::heldSize() const {
  // An open video element is looked at again only where a "</video>" comes
  // (counted where that happens).
  return emojiPending.size() + (videoPending.size() - videoTried) + citationPending.size() + citationTidy.held.size() +
         linkPending.size() + linkTidy.held.size() + linePending.size();
}

// Status lines: a line is dropped or kept once it has ended, or as soon as
// its start rules it out, from when on its text goes out as it comes.
void StreamingTextCleaner::feedLines(Stages& s, QStringView in, QString& out, bool textEnds) {
  qsizetype pos = 0;
  for (;;) {
    const qsizetype nl = in.indexOf(u'\n', pos);
    const qsizetype end = nl < 0 ? in.size() : nl;
    if (s.lineKept) {
      out += in.mid(pos, end - pos);
    } else {
      s.linePending += in.mid(pos, end - pos);
      if (nl >= 0 || textEnds) {
        if (!scan::isStatusLine(s.linePending)) {
          if (!s.firstLine) out += u'\n';
          out += s.linePending;
          s.firstLine = false;
        }
        s.linePending.clear();
      } else if (cannotBeStatusLine(s.linePending)) {
        if (!s.firstLine) out += u'\n';
        out += s.linePending;
        s.firstLine = false;
        s.linePending.clear();
        s.lineKept = true;
      }
    }
    if (nl < 0) return;
    s.lineKept = false;
    pos = nl + 1;
  }
}

void StreamingTextCleaner::reset() { *this = StreamingTextCleaner(); }

void StreamingTextCleaner::append(QStringView more) {
  const bool wasWhole = fallback_.has_value();
  const bool wasOwn = ownCitations_;
  const qsizetype before = settled_;
  raw_ += more;
  bool restarted = false;
  if (!settle(more)) {
    startOver();
    restarted = true;
  }
  finish();
  if (restarted || wasWhole || fallback_) {
    unchangedBefore_ = 0;
  } else {
    // The held-back rest usually only grew (the line break before the line
    // being written, say): what it shares with the new text is unchanged too.
    const QStringView now = QStringView(out_).mid(before);
    qsizetype same = 0;
    while (same < tail_.size() && same < now.size() && tail_[same] == now[same]) ++same;
    unchangedBefore_ = before + same;
  }
  tail_ = out_.mid(settled_);
  const qsizetype collected = sources_.takeChangedFrom();
  citationsChangedFrom_ = restarted || wasOwn || ownCitations_ ? 0 : collected;
}

void StreamingTextCleaner::startOver() {
  ++restarts_;
  for (;;) {
    if (videoClosedLate_) {
      // Markers and links that went out after the element may be inside it
      // now: whether to tidy is found again.
      videoClosedLate_ = false;
      tidyCitations_ = false;
      tidyLinks_ = false;
    } else {
      // A removal settled while the cleaner did not tidy: the whole text is
      // tidied, from its start.
      tidyCitations_ = tidyCitations_ || stages_.anyCitation;
      tidyLinks_ = tidyLinks_ || stages_.anyLink;
    }
    stages_ = {};
    sources_ = {};
    out_.clear();
    settled_ = 0;
    if (settle(raw_)) return;
  }
}

bool StreamingTextCleaner::settle(QStringView more) {
  Stages& s = stages_;
  charactersCleaned_ += more.size() + s.heldSize();
  const auto ci = Qt::CaseInsensitive;

  QString e;
  if (s.emojiPending.isEmpty()) {
    s.emojiPending = more.mid(scan::stripEmojisInto(more, s.emoji, e, true)).toString();
  } else {
    const QString in = joined(s.emojiPending, more);
    s.emojiPending = in.mid(scan::stripEmojisInto(in, s.emoji, e, true));
  }

  // Video elements: everything before an element that has not closed yet.
  QString v;
  if (!s.videoOpen.isEmpty()) {
    // Nothing after an element left open is one either unless it closes,
    // which only a new "</video>" can make it do: then the whole text is
    // cleaned again from its start, with the element closed.
    const qsizetype from = std::max<qsizetype>(0, s.videoOpen.size() - 7);
    s.videoOpen += e;
    if (s.videoOpen.indexOf(u"</video>", from, ci) >= 0) {
      charactersCleaned_ += s.videoOpen.size();
      if (scan::matchVideoElement(s.videoOpen, 0)) {
        videoClosedLate_ = true;
        return false;
      }
    }
    v = std::exchange(e, QString());
  }
  s.videoPending += e;
  qsizetype done = 0;
  for (;;) {
    const qsizetype p = s.videoPending.indexOf(u"<video", done, ci);
    if (p < 0) {
      const qsizetype hold = done + scan::videoTagHold(QStringView(s.videoPending).mid(done));
      v += QStringView(s.videoPending).mid(done, hold - done);
      done = hold;
      break;
    }
    v += QStringView(s.videoPending).mid(done, p - done);
    done = p;
    // An element left open would otherwise be matched again from its start
    // on every append, which makes a long answer after it quadratic.
    if (p == 0 && s.videoTried > 0 &&
        s.videoPending.indexOf(u"</video>", std::max<qsizetype>(0, s.videoTried - 7), ci) < 0) {
      break;
    }
    if (p == 0 && s.videoTried > 0) charactersCleaned_ += s.videoTried;
    const auto match = scan::matchVideoElement(s.videoPending, p);
    if (!match) break;
    scan::appendVideoLink(v, match->source);
    done = match->end;
  }
  s.videoPending.remove(0, done);
  // What is left starts with an element that did not close (or is a tag's
  // first letters, which are short).
  s.videoTried = s.videoPending.startsWith(u"<video", ci) ? s.videoPending.size() : 0;
  if (s.videoTried > videoOpenHold) {
    // An element closes within a few hundred characters; held any longer,
    // the answer after it would stop showing and be cleaned again whole on
    // every append.
    v += s.videoPending;
    s.videoOpen = std::move(s.videoPending);
    s.videoPending.clear();
    s.videoTried = 0;
  }

  // Citation markers, up to one still being written.
  s.citationPending += v;
  qsizetype undecided = -1;
  const QList<CitationMarker> markers = scan::scanCitationMarkers(s.citationPending, &undecided);
  const qsizetype citationEnd = undecided < 0 ? s.citationPending.size() : undecided;
  QString c;
  if (!markers.isEmpty()) {
    s.anyCitation = true;
    if (!tidyCitations_) return false;
    for (const CitationMarker& m : markers) sources_.add(m);
    tidyFeed(s.citationTidy, withoutRanges(QStringView(s.citationPending).left(citationEnd), markers), c);
  } else if (tidyCitations_) {
    tidyFeed(s.citationTidy, QStringView(s.citationPending).left(citationEnd), c);
  } else {
    c = QStringView(s.citationPending).left(citationEnd).toString();
  }
  s.citationPending.remove(0, citationEnd);

  // Links to the service's files, up to one still being written or a label
  // that a link may still follow.
  s.linkPending += c;
  const QList<scan::FileLink> links = scan::scanFileLinks(s.linkPending, serviceHostWords(), &undecided);
  const qsizetype linkEnd =
      undecided >= 0 ? undecided : scan::fileLinkLabelHold(s.linkPending, links.isEmpty() ? 0 : links.last().end);
  QString f;
  if (!links.isEmpty()) {
    s.anyLink = true;
    if (!tidyLinks_) return false;
    tidyFeed(s.linkTidy, withoutRanges(QStringView(s.linkPending).left(linkEnd), links), f);
  } else if (tidyLinks_) {
    tidyFeed(s.linkTidy, QStringView(s.linkPending).left(linkEnd), f);
  } else {
    f = QStringView(s.linkPending).left(linkEnd).toString();
  }
  s.linkPending.remove(0, linkEnd);

  out_.truncate(settled_);
  feedLines(s, f, out_, false);
  settled_ = out_.size();
  return true;
}

void StreamingTextCleaner::finish() {
  // The held-back rest, cleaned as if the text ended here, on copies of the
  // settled state.
  Stages s = stages_;
  charactersCleaned_ += s.heldSize();
  QString e;
  scan::stripEmojisInto(s.emojiPending, s.emoji, e, false);
  const QString v = cleanVideoTags(s.videoPending + e);

  const QString citationIn = s.citationPending + v;
  const QList<CitationMarker> markers = scan::scanCitationMarkers(citationIn, nullptr);
  const QString withoutMarkers = markers.isEmpty() ? citationIn : withoutRanges(citationIn, markers);
  const QString c = tidyCitations_ ? tidyFinish(s.citationTidy, withoutMarkers) : withoutMarkers;

  const QString linkIn = s.linkPending + c;
  const QList<scan::FileLink> links = scan::scanFileLinks(linkIn, serviceHostWords(), nullptr);
  const QString withoutLinks = links.isEmpty() ? linkIn : withoutRanges(linkIn, links);
  const QString f = tidyLinks_ ? tidyFinish(s.linkTidy, withoutLinks) : withoutLinks;

  out_.truncate(settled_);
  feedLines(s, f, out_, true);

  if ((!markers.isEmpty() && !tidyCitations_) || (!links.isEmpty() && !tidyLinks_)) {
    // A removal in the held-back rest only, which tidies text already
    // settled: this once the whole text is cleaned the plain way.
    charactersCleaned_ += raw_.size();
    QString stripped;
    scan::EmojiState state;
    scan::stripEmojisInto(raw_, state, stripped, false);
    CleanedText whole = scan::cleanEmojiFreeText(stripped);
    fallback_ = std::move(whole.text);
    citations_ = std::move(whole.citations);
    ownCitations_ = true;
    return;
  }
  fallback_.reset();
  // The collector's own list while no marker is held back: copied, it would
  // be copied again whole as the next source is added to it.
  ownCitations_ = !markers.isEmpty();
  if (ownCitations_)
    citations_ = sources_.sourcesWith(markers);
  else
    citations_.reset();
}

void StreamingTextCleaner::tidyFeed(Tidy& tidy, QStringView in, QString& out) {
  if (!tidy.started) {
    qsizetype i = 0;
    while (i < in.size() && in[i].isSpace()) ++i;
    in = in.mid(i);
    if (in.isEmpty()) return;
    tidy.started = true;
  }
  qsizetype j = in.size();
  while (j > 0 && in[j - 1].isSpace()) --j;
  if (j == 0) {
    tidy.held += in;
    return;
  }
  if (tidy.held.isEmpty()) {
    scan::appendCollapsed(out, in.left(j));
  } else {
    // A run of line breaks may have begun in the blanks held back.
    scan::appendCollapsed(out, joined(tidy.held, in.left(j)));
  }
  tidy.held = in.mid(j).toString();
}

QString StreamingTextCleaner::tidyFinish(const Tidy& tidy, QStringView in) {
  const QString all = joined(tidy.held, in);
  QStringView rest(all);
  if (!tidy.started)
    while (!rest.isEmpty() && rest.front().isSpace()) rest = rest.mid(1);
  while (!rest.isEmpty() && rest.back().isSpace()) rest.chop(1);
  QString out;
  scan::appendCollapsed(out, rest);
  return out;
}

}  // namespace zorva::content
