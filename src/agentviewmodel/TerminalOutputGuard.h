#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstdint>

namespace zorva {

// Stands between what a program writes and the emulation (libvterm 0.1.4),
// and keeps from it what that version cannot take safely:
// - a CSI sequence of more than 16 parameters (the emulation writes the
//   rest past its array): the parameters past the 16th are left out;
// - a C1 control written in UTF-8 (U+0080 to U+009F), which the emulation
//   places with a width of -1: left out, and a multi-byte character that
//   something interrupts before it is complete is shown as U+FFFD, so no
//   half of one is ever joined to a later byte into such a control. Every
//   character is handed on whole: the emulation decodes the two halves of
//   one cut between two reads with two decoders when the first read ended
//   in plain ASCII, and showed garbage;
// - REP (repeat the last character) when the last character was not a
//   plain ASCII one: the emulation loops for ever on a character of no width
//   and writes past the line with a wide one. The sequence is cancelled;
// - a sequence cut between two reads: the emulation keeps only the part of
//   an OSC or DCS string that comes in the read that ends it, and the
//   screen's own fix-up after a resize would land inside an unfinished
//   sequence. An unfinished sequence is held until it ends and handed on in
//   one piece, so between two reads the emulation always stands in text; one
//   longer than maxHeldSequence is dropped whole. Controls inside a string
//   are left out (the emulation read past the string on one between its
//   ESC and backslash);
// - a status request (DECRQSS) the emulation does not know, which it answers
//   through a printf given an int where it reads a string: the guard answers
//   it ("not a valid request") and the emulation never sees it.
// After RIS and DECSTR it puts the emulation back on the normal screen with
// mouse reports off, as xterm is after them (the emulation forgets that it
// was on the alternate screen without telling the screen, and keeps the
// mouse modes); RIS also clears the normal screen.
// It also follows the scrolling region the program sets, so the screen can
// put it back inside a screen made smaller under it.
//
// The guard follows the emulation's own parser state by state (escape,
// CSI, OSC and DCS strings, text), a byte at a time but for runs of plain
// text, so a sequence split between two reads is still one sequence; the
// cost is a constant per byte.
class TerminalOutputGuard {
 public:
  // The longest sequence held back (an OSC title, a DCS request, a CSI
  // sequence): past it the sequence is dropped.
  static constexpr qsizetype maxHeldSequence = 4096;

  // Bytes to send to the program once the emulation has been handed the
  // filtered output up to `at`, where the emulation's own answer would have been.
  struct Answer {
    qsizetype at = 0;
    QByteArray bytes;
  };

  explicit TerminalOutputGuard(int rows) : rows_(rows) {}

  // Appends to `out` what of `bytes` may reach the emulation; the guard's
  // own answers to the program go to `answers`. An unfinished sequence or an
  // incomplete multi-byte character at the end is held until the next call.
  void filter(const char* bytes, qsizetype size, QByteArray& out, QList<Answer>* answers = nullptr);

  // Appends to `out` a complete sequence of the screen's own that prints
  // nothing (a cursor move, a scrolling region), to be handed on between two
  // reads: what the program's output holds back waits on.
  void interject(const char* bytes, qsizetype size, QByteArray& out);

  // Where in the last call's `out` the run of printed characters it ends
  // with begins; -1 when it ends otherwise.
  qsizetype trailingTextAt() const { return textAt_; }

  // The emulation was resized to `rows` rows.
  void resized(int rows);
  // Whether the scrolling region lies (partly) outside the screen: its top
  // at or below its bottom once the screen is shorter than the region was.
  bool regionOutsideScreen() const;

 private:
  enum class State : quint8 { ground, escape, csiLeader, csiArguments, csiIntermediate, string, escapeInString };

  // Where the program's output stands; what the screen's own sequences are
  // read apart from.
  struct Parse {
    State state = State::ground;
    bool escapeIntermediates = false;
    // The CSI sequence being read.
    bool csiLeader = false;
    int csiIntermediates = 0;
    uchar csiIntermediate = 0;
    bool csiDropping = false;
    int csiSeparators = 0;
    // The first two arguments as the emulation keeps them (it masks the flag bit off).
    std::uint64_t csiArguments[2] = {0, 0};
    bool dcs = false;  // the string is a DCS one (else OSC)
    // From where the sequence begins: the escape that began the string, and its body.
    qsizetype escapeAt = 0;
    qsizetype bodyAt = 0;
    // A multi-byte character not yet complete.
    uchar pending[6] = {};
    int pendingLength = 0;
    int pendingNeeded = 0;
    // Where in `out` the unfinished sequence begins (-1 in text), and
    // whether it is being dropped (past maxHeldSequence).
    qsizetype sequenceAt = -1;
    bool dropping = false;
    QByteArray held;
  };

  void text(uchar c, QByteArray& out);
  void endCharacter(QByteArray& out);
  void brokenCharacter(QByteArray& out);
  // Appends a byte of the sequence being read (nothing while it is dropped).
  void sequenceByte(uchar c, QByteArray& out);
  void startSequence(QByteArray& out);
  void endSequence();
  // The final byte of a CSI sequence; what the emulation is handed instead.
  char csiFinal(uchar c);
  // An OSC or DCS string has ended with the last bytes of `out`.
  void endString(QByteArray& out, QList<Answer>* answers);
  void afterReset(bool hard, QByteArray& out);
  void resetRegion();

  Parse p_;
  qsizetype textAt_ = -1;

  // Whether the emulation's last character is a plain ASCII one (the only
  // kind REP is let through for).
  bool asciiBefore_ = false;

  // The scrolling region as the emulation keeps it: top row and bottom
  // (exclusive, -1 for the screen's bottom).
  int rows_;
  int regionTop_ = 0;
  int regionBottom_ = -1;
};

}  // namespace zorva
