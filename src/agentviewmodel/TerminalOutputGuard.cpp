#include "agentviewmodel/TerminalOutputGuard.h"

#include <algorithm>
#include <utility>

namespace zorva {

namespace {

constexpr uchar can = 0x18;
// The emulation keeps at most this many CSI parameters.
constexpr int maxCsiParameters = 16;
// How the emulation marks a parameter not given, and the bits it reads of one.
constexpr std::uint64_t argumentMissing = (1ULL << 31) - 1;
constexpr std::uint64_t argumentMask = ~(1U << 31);
constexpr std::uint64_t argumentMore = 1ULL << 31;

bool isIntermediate(uchar c) { return c >= 0x20 && c <= 0x2f; }

}  // namespace

void TerminalOutputGuard::filter(const char* bytes, qsizetype size, QByteArray& out) {
  for (qsizetype i = 0; i < size; ++i) {
    uchar c = static_cast<uchar>(bytes[i]);
    // Only a continuation byte carries a multi-byte character on; the
    // emulation would go on with it after a control, an escape sequence or
    // a NUL.
    if (pendingNeeded_ > 0 && (c < 0x80 || c > 0xbf)) brokenCharacter(out);

    // Bytes every state of the emulation's parser takes the same way.
    if (c == 0x00 || c == 0x7f) {  // ignored
      out.append(char(c));
      continue;
    }
    if (c == 0x18 || c == 0x1a) {  // CAN, SUB: back to text
      state_ = State::ground;
      out.append(char(c));
      continue;
    }
    if (c == 0x1b) {
      state_ = state_ == State::string ? State::escapeInString : State::escape;
      escapeIntermediates_ = false;
      out.append(char(c));
      continue;
    }
    if (c == 0x07 && state_ == State::string) {  // BEL ends an OSC or DCS string
      state_ = State::ground;
      out.append(char(c));
      continue;
    }
    if (c < 0x20) {  // other controls act without changing the state
      out.append(char(c));
      continue;
    }

    switch (state_) {
      case State::escapeInString:
        if (c == '\\') {  // ST
          state_ = State::ground;
          out.append(char(c));
          break;
        }
        state_ = State::escape;
        [[fallthrough]];
      case State::escape:
        if (c == 'P' || c == ']') {
          state_ = State::string;
        } else if (c == '[') {
          state_ = State::csiLeader;
          csiLeader_ = false;
        } else if (isIntermediate(c)) {
          escapeIntermediates_ = true;
        } else if (c >= 0x30 && c <= 0x7e) {
          state_ = State::ground;
        }
        // Any other byte is dropped by the emulation, which stays in the escape.
        out.append(char(c));
        break;

      case State::csiLeader:
        if (c >= 0x3c && c <= 0x3f) {
          csiLeader_ = true;
          out.append(char(c));
          break;
        }
        state_ = State::csiArguments;
        csiIntermediates_ = false;
        csiDropping_ = false;
        csiSeparators_ = 0;
        csiArguments_[0] = csiArguments_[1] = argumentMissing;
        [[fallthrough]];
      case State::csiArguments:
        if (c >= '0' && c <= '9') {
          if (csiDropping_) break;
          if (csiSeparators_ < 2) {
            std::uint64_t& argument = csiArguments_[csiSeparators_];
            if (argument == argumentMissing) argument = 0;
            argument = argument * 10 + (c - '0');  // wraps as the emulation's does
          }
          out.append(char(c));
          break;
        }
        if (c == ':' || c == ';') {
          if (csiDropping_) break;
          if (csiSeparators_ + 1 >= maxCsiParameters) {
            // The parameters past the last the emulation keeps are left out.
            csiDropping_ = true;
            break;
          }
          if (c == ':' && csiSeparators_ < 2) csiArguments_[csiSeparators_] |= argumentMore;
          ++csiSeparators_;
          if (csiSeparators_ < 2) csiArguments_[csiSeparators_] = argumentMissing;
          out.append(char(c));
          break;
        }
        state_ = State::csiIntermediate;
        [[fallthrough]];
      case State::csiIntermediate:
        if (isIntermediate(c)) {
          csiIntermediates_ = true;
          out.append(char(c));
          break;
        }
        state_ = State::ground;
        out.append(c >= 0x40 && c <= 0x7e ? csiFinal(c) : char(c));
        break;

      case State::string:
        out.append(char(c));
        break;

      case State::ground:
        text(c, out);
        break;
    }
  }
}

char TerminalOutputGuard::csiFinal(uchar c) {
  if (csiLeader_ || csiIntermediates_) return char(c);
  if (c == 'b' && !asciiBefore_) return char(can);
  if (c == 'r') {
    // DECSTBM, as the emulation reads it (it leaves the cursor at home).
    const auto value = [](std::uint64_t argument) { return static_cast<std::int64_t>(argument & argumentMask); };
    const std::int64_t top = value(csiArguments_[0]) == std::int64_t(argumentMissing) ? 1 : value(csiArguments_[0]);
    const bool noBottom = csiSeparators_ < 1 || value(csiArguments_[1]) == std::int64_t(argumentMissing);
    regionTop_ = static_cast<int>(std::clamp<std::int64_t>(top - 1, 0, rows_));
    regionBottom_ = noBottom ? -1 : static_cast<int>(std::clamp<std::int64_t>(value(csiArguments_[1]), -1, rows_));
    if (regionTop_ == 0 && regionBottom_ == rows_) regionBottom_ = -1;
  }
  return char(c);
}

void TerminalOutputGuard::text(uchar c, QByteArray& out) {
  if (pendingNeeded_ > 0) {  // a continuation byte (anything else ended it above)
    pending_[pendingLength_++] = c;
    if (--pendingNeeded_ == 0) endCharacter(out);
    return;
  }
  if (c < 0x80) {
    out.append(char(c));
    asciiBefore_ = true;
    return;
  }
  if (c < 0xc0 || c >= 0xfe) {
    // A byte no character starts with: the emulation shows U+FFFD for it.
    out.append(char(c));
    asciiBefore_ = false;
    return;
  }
  // The lengths the emulation's decoder gives a lead byte, up to six bytes.
  pending_[0] = c;
  pendingLength_ = 1;
  pendingNeeded_ = c < 0xe0 ? 1 : c < 0xf0 ? 2 : c < 0xf8 ? 3 : c < 0xfc ? 4 : 5;
}

void TerminalOutputGuard::endCharacter(QByteArray& out) {
  const bool c1Control = pendingLength_ == 2 && pending_[0] == 0xc2 && pending_[1] <= 0x9f;
  if (!c1Control) {
    out.append(reinterpret_cast<const char*>(pending_), pendingLength_);
    asciiBefore_ = false;
  }
  pendingLength_ = 0;
}

void TerminalOutputGuard::brokenCharacter(QByteArray& out) {
  out.append("\xef\xbf\xbd", 3);
  asciiBefore_ = false;
  pendingLength_ = 0;
  pendingNeeded_ = 0;
}

void TerminalOutputGuard::interject(const char* bytes, qsizetype size, QByteArray& out) {
  // An incomplete character only waits in text, where the sequence leaves
  // the parser again.
  const int needed = std::exchange(pendingNeeded_, 0);
  filter(bytes, size, out);
  pendingNeeded_ = needed;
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
