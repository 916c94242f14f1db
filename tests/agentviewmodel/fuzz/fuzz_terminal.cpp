// Drives the terminal screen as a program and a user would: output in
// chunks, keys, pastes, mouse reports and resizes (down to one to three
// columns and one row), with the emulation (the system's libvterm) behind
// the guard. Fails on a crash or a hang (libFuzzer's timeout), a cursor off
// the screen, a cell of a width other than one or two, a paste that could
// act as keys, and a guard whose output or answers depend on how its input
// was cut.
//
// The input is a small program: two bytes of size, then operations, each a
// byte saying which and the bytes it uses.
#include "agentviewmodel/TerminalOutputGuard.h"
#include "agentviewmodel/TerminalScreen.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace zorva;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool done() const { return at >= size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
  QByteArray bytes(size_t n) {
    n = std::min(n, size - std::min(at, size));
    QByteArray out(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(n));
    at += n;
    return out;
  }
};

// Rows or columns: a byte with its top bit set asks for one to three.
int extent(uint8_t b, int most) { return b & 0x80 ? 1 + b % 3 : 1 + b % most; }

void checkCursor(const TerminalScreen& screen) {
  const QPoint at = screen.cursor();
  check(screen.columns() >= TerminalScreen::minColumns && screen.rows() >= 1);
  check(at.x() >= 0 && at.x() < screen.columns() && at.y() >= 0 && at.y() < screen.rows());
}

// What a paste sends: its text with line breaks as CR and no control but
// the tab, bracketed as a whole or not at all.
void checkPaste(QByteArray sent) {
  const QByteArray start("\x1b[200~"), end("\x1b[201~");
  if (sent.startsWith(start)) {
    check(sent.endsWith(end) && sent.size() >= start.size() + end.size());
    sent = sent.mid(start.size(), sent.size() - start.size() - end.size());
  }
  for (qsizetype i = 0; i < sent.size(); ++i) {
    const uchar c = static_cast<uchar>(sent[i]);
    check(c >= 0x20 || c == '\r' || c == '\t');
    check(c != 0x7f);
    if (c == 0xc2 && i + 1 < sent.size()) check(static_cast<uchar>(sent[i + 1]) > 0x9f);
  }
}

const int keys[] = {Qt::Key_Return, Qt::Key_Enter,    Qt::Key_Tab,   Qt::Key_Backtab, Qt::Key_Backspace,
                    Qt::Key_Escape, Qt::Key_Up,       Qt::Key_Down,  Qt::Key_Left,    Qt::Key_Right,
                    Qt::Key_Home,   Qt::Key_End,      Qt::Key_PageUp, Qt::Key_Delete, Qt::Key_F1,
                    Qt::Key_F12,    Qt::Key_A,        Qt::Key_C,     Qt::Key_Z,       Qt::Key_Shift,
                    Qt::Key_unknown, Qt::Key_Space,   Qt::Key_BracketLeft, Qt::Key_1};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  Reader in{data, size};
  TerminalScreen screen(extent(in.byte(), 40), extent(in.byte(), 120), 50);
  QByteArray output;  // everything fed, for the guard's check below
  while (!in.done()) {
    const uint8_t op = in.byte();
    switch (op % 8) {
      case 0:
      case 1:
      case 2:
      case 3: {
        const QByteArray chunk = in.bytes(in.byte());
        output += chunk;
        screen.feed(chunk);
        screen.takeOutput();
        break;
      }
      case 4: {
        const int rows = extent(in.byte(), 40);
        screen.resize(rows, extent(in.byte(), 120));
        break;
      }
      case 5: {
        const uint8_t which = in.byte();
        const uint8_t mods = in.byte();
        const Qt::KeyboardModifiers modifiers =
            Qt::KeyboardModifiers((mods & 1 ? Qt::ShiftModifier : Qt::NoModifier) |
                                  (mods & 2 ? Qt::ControlModifier : Qt::NoModifier) |
                                  (mods & 4 ? Qt::AltModifier : Qt::NoModifier));
        const QString text = QString::fromUtf8(in.bytes(mods >> 5));
        screen.key(keys[which % std::size(keys)], modifiers, text);
        screen.takeOutput();
        break;
      }
      case 6: {
        screen.takeOutput();
        screen.paste(QString::fromUtf8(in.bytes(in.byte())));
        checkPaste(screen.takeOutput());
        break;
      }
      case 7: {
        const uint8_t what = in.byte();
        const int line = in.byte() % screen.rows();
        const int column = in.byte() % screen.columns();
        if (what & 1)
          screen.mouseMove(line, column, Qt::NoModifier);
        else
          screen.mouseButton(1 + (what >> 1) % 5, what & 0x40, Qt::NoModifier);
        screen.takeOutput();
        break;
      }
    }
    checkCursor(screen);
    screen.takeChanged();
  }

  for (int line = -screen.scrollbackLines(); line < screen.rows(); ++line) {
    int cells = 0;
    for (const TerminalScreen::Run& run : screen.runs(line)) {
      check(run.column == cells && run.cells > 0);
      cells += run.cells;
    }
    check(cells == screen.columns() || cells == screen.columns() + 1);
    for (int col = 0; col < screen.columns(); ++col) {
      const int width = screen.cell(line, col).width;
      check(width == 1 || width == 2);
    }
  }
  screen.text(QPoint(0, -screen.scrollbackLines()), QPoint(screen.columns(), screen.rows() - 1));

  // The guard lets the same bytes through however its input is cut, answers
  // the same, and adds at most a replacement character for each byte it
  // takes, or the sequences that follow a reset (28 bytes after the two of RIS).
  TerminalOutputGuard whole(24);
  TerminalOutputGuard pieces(24);
  QByteArray a, b;
  QList<TerminalOutputGuard::Answer> answersWhole, answersPieces;
  whole.filter(output.constData(), output.size(), a, &answersWhole);
  for (qsizetype i = 0; i < output.size(); ++i) pieces.filter(output.constData() + i, 1, b, &answersPieces);
  check(a == b);
  check(a.size() <= 16 * output.size());
  check(answersWhole.size() == answersPieces.size());
  for (qsizetype i = 0; i < answersWhole.size(); ++i)
    check(answersWhole[i].at == answersPieces[i].at && answersWhole[i].bytes == answersPieces[i].bytes);
  return 0;
}
