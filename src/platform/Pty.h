#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace zorva {

// What a program in a pseudo-terminal is started with.
struct PtySpawn {
  QString program;     // absolute path
  QString argv0;       // the process name the program sees as its first argument
  QStringList arguments;
  QStringList environment;  // "NAME=value" each, the whole environment
  QString workingDirectory;  // used when it can be entered, else `fallbackDirectory`
  QString fallbackDirectory;
  int rows = 24;
  int columns = 80;
};

// One program running in a pseudo-terminal of its own. The child leads a new
// session (so it and everything it starts form one process group with the
// terminal as their controlling terminal). Everything the child needs is
// prepared before the fork; between fork and exec it makes only
// async-signal-safe calls. Dropping the object ends the whole group (hangup,
// then a kill after a short grace) and reaps the child, without waiting on
// the calling thread.
class PtyProcess {
 public:
  // Null when no pseudo-terminal could be made or the fork failed; `error`
  // then says why. A program that cannot be run still starts a child, which
  // writes why into the terminal and exits.
  static std::unique_ptr<PtyProcess> start(const PtySpawn& spawn, QString* error = nullptr);
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  // The terminal's controlling side, non-blocking, closed on exec.
  int masterFd() const { return master_; }
  qint64 pid() const { return pid_; }

  // Writes as much as the terminal takes now; returns how many bytes that
  // was (0 when it is full), or -1 once the child's side is gone.
  qsizetype write(const char* data, qsizetype size);
  // Tells the child its new size (it receives SIGWINCH).
  void resize(int rows, int columns, int pixelWidth = 0, int pixelHeight = 0);

  // Whether the child has ended; reaps it when it has.
  bool hasExited();

  // The shell a user's terminal runs: $SHELL, else the password database's
  // entry, else /bin/sh.
  static QString userShell();

  // Blocks until every child being ended has been reaped; for the end of the
  // process (a child still alive after the grace is killed).
  static void waitForEndedChildren();

 private:
  PtyProcess(int master, qint64 pid) : master_(master), pid_(pid) {}

  int master_ = -1;
  qint64 pid_ = 0;
  bool reaped_ = false;
};

}  // namespace zorva
