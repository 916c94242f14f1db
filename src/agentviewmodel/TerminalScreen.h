#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

namespace zorva {

// The screen of a terminal: the emulation of what a program writes (escape
// sequences, colours, cursor, the alternate screen) as rows of cells, the
// lines scrolled off the top kept as scrollback, and the bytes the keyboard,
// a paste or a mouse sends back. No drawing and no process: bytes in, cells
// and bytes out.
class TerminalScreen {
 public:
  // How a run of cells is drawn (reverse video already applied).
  struct Style {
    QRgb foreground = 0;
    QRgb background = 0;
    bool defaultBackground = true;  // the terminal's own background shows through
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool operator==(const Style&) const = default;
  };
  struct Cell {
    QString text;  // empty for a blank cell and for the right half of a wide one
    int width = 1;
    Style style;
  };
  // Neighbouring cells of one style on one line.
  struct Run {
    int column = 0;
    int cells = 0;
    QString text;  // one character (or a space) per cell, wide characters once
    Style style;
  };

  static constexpr int defaultScrollbackLimit = 10000;
  // The narrowest screen: the emulation cannot place a wide character on a
  // screen of one column.
  static constexpr int minColumns = 2;
  static const QRgb defaultForeground;
  static const QRgb defaultBackground;

  TerminalScreen(int rows, int columns, int scrollbackLimit = defaultScrollbackLimit);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // What the program wrote.
  void feed(const char* bytes, qsizetype size);
  void feed(const QByteArray& bytes) { feed(bytes.constData(), bytes.size()); }
  // What is to be sent to the program since the last call: keys, pastes,
  // mouse reports and the emulation's answers to the program's queries.
  QByteArray takeOutput();

  // At least one row and minColumns columns, whatever is asked.
  void resize(int rows, int columns);
  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // Lines are numbered from the top of the screen: 0 .. rows()-1 on screen,
  // -1 .. -scrollbackLines() above it, the most recent first.
  int scrollbackLines() const;
  // How many lines have ever been scrolled into the scrollback; a position
  // kept as (line + linesPushed()) stays on its text while output scrolls.
  quint64 linesPushed() const { return linesPushed_; }
  Cell cell(int line, int column) const;
  QList<Run> runs(int line) const;
  // The text between two positions (inclusive of the first, exclusive of the
  // second), lines joined by "\n", blanks at their ends left out.
  QString text(QPoint from, QPoint to) const;
  QString lineText(int line) const;

  QPoint cursor() const;  // (column, line)
  bool cursorVisible() const { return cursorVisible_; }
  bool altScreen() const { return altScreen_; }
  // Whether the program asked for mouse reports.
  bool reportsMouse() const { return mouseMode_ != 0; }
  const QString& title() const { return title_; }

  // A key as the window delivers it: Qt key, modifiers and its text. False
  // when the terminal has no use for it (a lone modifier).
  bool key(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);
  // Text from an input method: sent as typed.
  void typeText(const QString& text);
  // A paste: line breaks become carriage returns, every other control
  // character but the tab is left out (so the paste cannot end itself early
  // or send keys), and the text is bracketed when the program asked for
  // bracketed pastes.
  void paste(const QString& text);
  // Mouse reports, for a program that asked for them (cell coordinates).
  void mouseMove(int line, int column, Qt::KeyboardModifiers modifiers);
  void mouseButton(int button, bool pressed, Qt::KeyboardModifiers modifiers);

  // Whether anything visible changed since the last call.
  bool takeChanged();
  // Called on the terminal bell.
  std::function<void()> onBell;

 private:
  // Takes the emulation's cursor, kept on the screen.
  void readCursor();

  struct Private;
  std::unique_ptr<Private> d_;
  int rows_;
  int columns_;
  quint64 linesPushed_ = 0;
  bool changed_ = true;
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  int mouseMode_ = 0;
  QString title_;
  friend struct TerminalScreenCallbacks;
};

}  // namespace zorva
