#pragma once

#include <QByteArray>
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
//   and writes past the line with a wide one. The sequence is cancelled.
// It also follows the scrolling region the program sets, so the screen can
// put it back inside a screen made smaller under it.
//
// The guard follows the emulation's own parser state by state (escape,
// CSI, OSC and DCS strings, text), one byte at a time, so a sequence split
// between two reads is still one sequence; the cost is a constant per byte.
class TerminalOutputGuard {
 public:
  explicit TerminalOutputGuard(int rows) : rows_(rows) {}

  // Appends to `out` what of `bytes` may reach the emulation. An incomplete
  // multi-byte character at the end is held until the next call.
  void filter(const char* bytes, qsizetype size, QByteArray& out);

  // Appends to `out` a complete sequence of the screen's own that prints
  // nothing (a cursor move, a scrolling region) as `filter` would, but
  // leaves an incomplete character waiting for the rest of it: ending it
  // would print a replacement character before the sequence is done.
  void interject(const char* bytes, qsizetype size, QByteArray& out);

  // The emulation was resized to `rows` rows.
  void resized(int rows);
  // Whether the scrolling region lies (partly) outside the screen: its top
  // at or below its bottom once the screen is shorter than the region was.
  bool regionOutsideScreen() const;

 private:
  enum class State : quint8 { ground, escape, csiLeader, csiArguments, csiIntermediate, string, escapeInString };

  void text(uchar c, QByteArray& out);
  void endCharacter(QByteArray& out);
  void brokenCharacter(QByteArray& out);
  // The final byte of a CSI sequence; what the emulation is handed instead.
  char csiFinal(uchar c);

  State state_ = State::ground;
  bool escapeIntermediates_ = false;

  // The CSI sequence being read.
  bool csiLeader_ = false;
  bool csiIntermediates_ = false;
  bool csiDropping_ = false;
  int csiSeparators_ = 0;
  // The first two arguments as the emulation keeps them (it masks the flag bit off).
  std::uint64_t csiArguments_[2] = {0, 0};

  // A multi-byte character not yet complete.
  uchar pending_[6] = {};
  int pendingLength_ = 0;
  int pendingNeeded_ = 0;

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
