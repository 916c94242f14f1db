#pragma once

#include "agentviewmodel/TerminalScreen.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QSocketNotifier;

namespace zorva {

class PtyProcess;
class PtyReader;

// The agent panel's terminal: the user's shell in a pseudo-terminal, started
// once in the folder given first, and the screen it writes to. What the shell
// writes is read as the terminal has it ready, a bounded chunk per turn of
// the event loop, so a flood of output never holds the window up; the screen
// announces each change and the view draws once per frame whatever came.
// Dropping the session ends the shell with everything it started.
class TerminalSession : public QObject {
  Q_OBJECT
 public:
  // The most handed to the screen in one turn of the event loop.
  static constexpr qsizetype readChunk = 32 * 1024;
  // The most read ahead of the screen; past it the shell waits to write.
  static constexpr qsizetype readAhead = 1024 * 1024;

  explicit TerminalSession(QObject* parent = nullptr);
  ~TerminalSession() override;

  // Starts the shell in `folder` (the home folder when empty or gone). Only
  // the first call starts anything: the shell keeps its folder for life.
  bool start(const QString& folder);
  bool isStarted() const { return started_; }
  bool hasExited() const { return exited_; }
  qint64 pid() const;

  TerminalScreen& screen() { return screen_; }
  const TerminalScreen& screen() const { return screen_; }
  void resize(int rows, int columns, int pixelWidth = 0, int pixelHeight = 0);

  // Input for the shell; each returns whether the terminal used it.
  bool key(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);
  void typeText(const QString& text);
  void paste(const QString& text);
  void mouseMove(int line, int column, Qt::KeyboardModifiers modifiers);
  void mouseButton(int button, bool pressed, Qt::KeyboardModifiers modifiers);

  // The environment the shell gets: `base` with TERM and LANG replaced and
  // without LINES and COLUMNS.
  static QStringList shellEnvironment(const QStringList& base);
  // The UTF-8 locale named in LANG: en_US.UTF-8 where the system has it,
  // else C.UTF-8, which every system has.
  static QString utf8Locale();

 Q_SIGNALS:
  // Something visible changed (the view schedules one paint).
  void screenChanged();
  // The shell has ended; it is not started again.
  void exited();

 private:
  // Hands what the reader has to the screen, a chunk at a time.
  void drain();
  void flushOutput();
  void writePending();
  void finish();

  TerminalScreen screen_;
  std::unique_ptr<PtyProcess> pty_;
  std::unique_ptr<PtyReader> reader_;
  QSocketNotifier* writeNotifier_ = nullptr;
  QByteArray pending_;
  bool started_ = false;
  bool exited_ = false;
};

}  // namespace zorva
