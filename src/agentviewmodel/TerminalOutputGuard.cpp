#include "agentviewmodel/TerminalOutputGuard.h"

#include <algorithm>
#include <utility>

namespace zorva {

namespace {

constexpr uchar can = 0x18;
constexpr uchar esc = 0x1b;
// The emulation keeps at most this many CSI parameters.
constexpr int maxCsiParameters = 16;
// How the emulation marks a parameter not given, and the bits it reads of one.
constexpr std::uint64_t argumentMissing = (1ULL << 31) - 1;
constexpr std::uint64_t argumentMask = ~(1U << 31);
constexpr std::uint64_t argumentMore = 1ULL << 31;

bool isIntermediate(uchar c) { return c >= 0x20 && c <= 0x2f; }
bool isPlainText(uchar c) { return c >= 0x20 && c < 0x7f; }

// The status requests (after "$q") the emulation answers soundly.
bool emulationAnswers(const QByteArray& request) {
  return request == "m" || request == "r" || request == "s" || request == " q" || request == "\"q";
}

}  // namespace

void TerminalOutputGuard::filter(const char* bytes, qsizetype size, QByteArray& out, QList<Answer>* answers) {
  textAt_ = -1;
  if (p_.state != State::ground) {
    // The sequence the last call held back goes on here.
    p_.sequenceAt = out.size();
    out.append(p_.held);
    p_.held.clear();
  }
  for (qsizetype i = 0; i < size; ++i) {
    uchar c = static_cast<uchar>(bytes[i]);
    // Only a continuation byte carries a multi-byte character on; the
    // emulation would go on with it after a control, an escape sequence or
    // a NUL.
    if (p_.pendingNeeded > 0 && (c < 0x80 || c > 0xbf)) brokenCharacter(out);

    // Plain text, most of what programs write, goes on a run at a time.
    if (p_.state == State::ground && isPlainText(c)) {
      qsizetype end = i + 1;
      while (end < size && isPlainText(static_cast<uchar>(bytes[end]))) ++end;
      if (textAt_ < 0) textAt_ = out.size();
      out.append(bytes + i, end - i);
      asciiBefore_ = true;
      i = end - 1;
      continue;
    }

    // Bytes every state of the emulation's parser takes the same way.
    if (c == esc) {
      p_.escapeIntermediates = false;
      if (p_.state == State::string) {
        p_.state = State::escapeInString;
        sequenceByte(c, out);
        continue;
      }
      // A new sequence, unless it cancels an unfinished one it then stays
      // one with; the end of a dropped one is also where a new one starts.
      if (p_.state == State::ground || p_.dropping) startSequence(out);
      p_.state = State::escape;
      p_.escapeAt = out.size() - p_.sequenceAt;
      sequenceByte(c, out);
      continue;
    }
    if (p_.state == State::ground) {
      if (c < 0x20 || c == 0x7f) {  // controls, NUL and DEL
        textAt_ = -1;
        out.append(char(c));
        continue;
      }
    } else {
      if (c == 0x18 || c == 0x1a) {  // CAN, SUB: the sequence is cancelled
        sequenceByte(c, out);
        endSequence();
        continue;
      }
      if (c == 0x07 && p_.state == State::string) {  // BEL ends an OSC or DCS string
        sequenceByte(c, out);
        endString(out, answers);
        continue;
      }
      if (c < 0x20 || c == 0x7f) {
        // Other controls act without changing the state, but in an OSC or
        // DCS string they are ignored, as xterm ignores them: the emulation
        // would act on them and cut the string around them into a buffer
        // of its own, reading past the string when one stands between the
        // ESC and the backslash of its end.
        if (p_.state != State::string && p_.state != State::escapeInString) sequenceByte(c, out);
        continue;
      }
    }

    switch (p_.state) {
      case State::escapeInString:
        if (c == '\\') {  // ST
          sequenceByte(c, out);
          endString(out, answers);
          break;
        }
        // The string is left unfinished and an escape sequence begins; of a
        // dropped string the emulation saw nothing, so it begins anew.
        if (p_.dropping) {
          startSequence(out);
          sequenceByte(esc, out);
          p_.escapeAt = 0;
        } else {
          p_.escapeAt = out.size() - 1 - p_.sequenceAt;
        }
        p_.state = State::escape;
        [[fallthrough]];
      case State::escape:
        if (c == 'P' || c == ']') {
          p_.state = State::string;
          p_.dcs = c == 'P';
        } else if (c == '[') {
          p_.state = State::csiLeader;
          p_.csiLeader = false;
        } else if (isIntermediate(c)) {
          p_.escapeIntermediates = true;
        } else if (c >= 0x30 && c <= 0x7e) {
          p_.state = State::ground;
        }
        // Any other byte is dropped by the emulation, which stays in the escape.
        sequenceByte(c, out);
        if (p_.state == State::string) {
          p_.bodyAt = out.size() - p_.sequenceAt;
        } else if (p_.state == State::ground) {
          const bool reset = c == 'c' && !p_.escapeIntermediates && !p_.dropping;  // RIS
          endSequence();
          if (reset) afterReset(true, out);
        }
        break;

      case State::csiLeader:
        if (c >= 0x3c && c <= 0x3f) {
          p_.csiLeader = true;
          sequenceByte(c, out);
          break;
        }
        p_.state = State::csiArguments;
        p_.csiIntermediates = 0;
        p_.csiDropping = false;
        p_.csiSeparators = 0;
        p_.csiArguments[0] = p_.csiArguments[1] = argumentMissing;
        [[fallthrough]];
      case State::csiArguments:
        if (c >= '0' && c <= '9') {
          if (p_.csiDropping) break;
          if (p_.csiSeparators < 2) {
            std::uint64_t& argument = p_.csiArguments[p_.csiSeparators];
            if (argument == argumentMissing) argument = 0;
            argument = argument * 10 + (c - '0');  // wraps as the emulation's does
          }
          sequenceByte(c, out);
          break;
        }
        if (c == ':' || c == ';') {
          if (p_.csiDropping) break;
          if (p_.csiSeparators + 1 >= maxCsiParameters) {
            // The parameters past the last the emulation keeps are left out.
            p_.csiDropping = true;
            break;
          }
          if (c == ':' && p_.csiSeparators < 2) p_.csiArguments[p_.csiSeparators] |= argumentMore;
          ++p_.csiSeparators;
          if (p_.csiSeparators < 2) p_.csiArguments[p_.csiSeparators] = argumentMissing;
          sequenceByte(c, out);
          break;
        }
        p_.state = State::csiIntermediate;
        [[fallthrough]];
      case State::csiIntermediate: {
        if (isIntermediate(c)) {
          if (p_.csiIntermediates++ == 0) p_.csiIntermediate = c;
          sequenceByte(c, out);
          break;
        }
        p_.state = State::ground;
        const bool final = c >= 0x40 && c <= 0x7e && !p_.dropping;
        // DECSTR, which the emulation itself ignores.
        const bool softReset =
            final && c == 'p' && !p_.csiLeader && p_.csiIntermediates == 1 && p_.csiIntermediate == '!';
        sequenceByte(final ? csiFinal(c) : char(c), out);
        endSequence();
        if (softReset) afterReset(false, out);
        break;
      }

      case State::string:
        sequenceByte(c, out);
        break;

      case State::ground:
        text(c, out);
        break;
    }
  }
  if (p_.state != State::ground && !p_.dropping) {
    p_.held = out.mid(p_.sequenceAt);
    out.truncate(p_.sequenceAt);
  }
}

void TerminalOutputGuard::startSequence(QByteArray& out) {
  p_.sequenceAt = out.size();
  p_.dropping = false;
  textAt_ = -1;
}

void TerminalOutputGuard::sequenceByte(uchar c, QByteArray& out) {
  if (p_.dropping) return;
  out.append(char(c));
  if (out.size() - p_.sequenceAt > maxHeldSequence) {
    // Nothing of it has reached the emulation: it is left out whole, up to its end.
    out.truncate(p_.sequenceAt);
    p_.dropping = true;
  }
}

void TerminalOutputGuard::endSequence() {
  p_.state = State::ground;
  p_.sequenceAt = -1;
  p_.dropping = false;
}

void TerminalOutputGuard::endString(QByteArray& out, QList<Answer>* answers) {
  if (p_.dcs && !p_.dropping) {
    // The request up to its terminator (BEL or ESC \).
    const qsizetype terminator = out.endsWith(char(0x07)) ? 1 : 2;
    const qsizetype body = p_.sequenceAt + p_.bodyAt;
    const QByteArray request = out.mid(body, out.size() - terminator - body);
    if (request.startsWith("$q") && !emulationAnswers(request.mid(2))) {
      // In its place a CAN ends what the string's escape would have ended.
      out.truncate(p_.sequenceAt + p_.escapeAt);
      out.append(char(can));
      if (answers) answers->append(Answer{out.size(), QByteArrayLiteral("\x1bP0$r\x1b\\")});
    }
  }
  endSequence();
}

void TerminalOutputGuard::afterReset(bool hard, QByteArray& out) {
  // The emulation leaves the screen on the alternate buffer (RIS cleared
  // that one) and keeps the mouse modes; the normal screen, cleared after
  // RIS, comes back and mouse reports stop.
  if (hard) {
    resetRegion();
    out.append("\x1b[?1047l\x1b[2J");
  } else {
    out.append("\x1b[?1047l");
  }
  out.append("\x1b[?1000l\x1b[?1006l");
}

char TerminalOutputGuard::csiFinal(uchar c) {
  if (p_.csiLeader || p_.csiIntermediates > 0) return char(c);
  if (c == 'b' && !asciiBefore_) return char(can);
  if (c == 'r') {
    // DECSTBM, as the emulation reads it (it leaves the cursor at home).
    const auto value = [](std::uint64_t argument) { return static_cast<std::int64_t>(argument & argumentMask); };
    const std::int64_t top =
        value(p_.csiArguments[0]) == std::int64_t(argumentMissing) ? 1 : value(p_.csiArguments[0]);
    const bool noBottom = p_.csiSeparators < 1 || value(p_.csiArguments[1]) == std::int64_t(argumentMissing);
    regionTop_ = static_cast<int>(std::clamp<std::int64_t>(top - 1, 0, rows_));
    regionBottom_ = noBottom ? -1 : static_cast<int>(std::clamp<std::int64_t>(value(p_.csiArguments[1]), -1, rows_));
    if (regionTop_ == 0 && regionBottom_ == rows_) regionBottom_ = -1;
    // A region of no rows, or upside down, is none: the whole screen.
    if ((regionBottom_ < 0 ? rows_ : regionBottom_) <= regionTop_) resetRegion();
  }
  return char(c);
}

void TerminalOutputGuard::resetRegion() {
  regionTop_ = 0;
  regionBottom_ = -1;
}

void TerminalOutputGuard::text(uchar c, QByteArray& out) {
  if (p_.pendingNeeded > 0) {  // a continuation byte (anything else ended it above)
    p_.pending[p_.pendingLength++] = c;
    if (--p_.pendingNeeded == 0) endCharacter(out);
    return;
  }
  if (c < 0xc0 || c >= 0xfe) {
    // A byte no character starts with: the emulation shows U+FFFD for it.
    if (textAt_ < 0) textAt_ = out.size();
    out.append(char(c));
    asciiBefore_ = false;
    return;
  }
  // The lengths the emulation's decoder gives a lead byte, up to six bytes.
  p_.pending[0] = c;
  p_.pendingLength = 1;
  p_.pendingNeeded = c < 0xe0 ? 1 : c < 0xf0 ? 2 : c < 0xf8 ? 3 : c < 0xfc ? 4 : 5;
}

void TerminalOutputGuard::endCharacter(QByteArray& out) {
  const bool c1Control = p_.pendingLength == 2 && p_.pending[0] == 0xc2 && p_.pending[1] <= 0x9f;
  if (!c1Control) {
    if (textAt_ < 0) textAt_ = out.size();
    out.append(reinterpret_cast<const char*>(p_.pending), p_.pendingLength);
    asciiBefore_ = false;
  }
  p_.pendingLength = 0;
}

void TerminalOutputGuard::brokenCharacter(QByteArray& out) {
  if (textAt_ < 0) textAt_ = out.size();
  out.append("\xef\xbf\xbd", 3);
  asciiBefore_ = false;
  p_.pendingLength = 0;
  p_.pendingNeeded = 0;
}

void TerminalOutputGuard::interject(const char* bytes, qsizetype size, QByteArray& out) {
  // Read apart from the program's output, whose unfinished sequence or
  // character goes on after it.
  Parse program = std::exchange(p_, Parse{});
  const qsizetype textAt = textAt_;
  filter(bytes, size, out);
  p_ = std::move(program);
  textAt_ = textAt;
}

void TerminalOutputGuard::resized(int rows) {
  rows_ = rows;
  // The emulation keeps the bottom on the screen but not the top.
  if (regionBottom_ > rows_) regionBottom_ = rows_;
}

bool TerminalOutputGuard::regionOutsideScreen() const {
  return regionTop_ >= (regionBottom_ < 0 ? rows_ : regionBottom_);
}

}  // namespace zorva
