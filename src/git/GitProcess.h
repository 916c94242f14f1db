#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace zorva {

// What one run of git gave back.
struct GitResult {
  QString output;  // standard output, UTF-8, untrimmed; empty when it was not UTF-8
  // None on success. Otherwise git's trimmed standard error, or, when git
  // failed without a word there, its trimmed standard output (merge conflicts
  // and "nothing to commit" are reported there) or a short Russian text with
  // the exit status; or the launch failure's description.
  std::optional<QString> error;
  int exitCode = -1;
  bool started = false;
};

// Every child git process of the app is made here: the system git program,
// the app's environment with every prompt turned off, and a session of its
// own, so no git command can stop and wait for a terminal or a dialog.
class GitProcess {
 public:
  // Deleted from the event loop: a coroutine may resume from inside one of the
  // process's own signals and end there.
  struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
  };
  using Pointer = std::unique_ptr<QProcess, DeleteLater>;
  // A new process of the system git program, prepared as below.
  static Pointer make();

  // The system git program.
  static QString program();
  // The app's environment plus the variables that keep git and ssh from asking
  // anything: git neither prompts on a terminal nor runs an askpass program,
  // and ssh never opens an askpass dialog.
  static QProcessEnvironment environment();
  // Sets the program, the environment and the new session on `process`.
  static void prepare(QProcess& process);

  // Starts a prepared `process` and waits, without blocking the thread, until
  // it has ended; `input` goes to its standard input, which is then closed (so
  // nothing can wait on it). False when it could not be started. The process
  // keeps both pipes drained on the event loop meanwhile.
  static QCoro::Task<bool> startAndWait(QProcess& process, QByteArray input = {});

  // Runs git with `arguments` (no shell) in `workingDirectory` and waits for
  // it to end, as startAndWait does.
  static QCoro::Task<GitResult> run(QStringList arguments, QString workingDirectory, QByteArray input = {});

  // For worker threads only (it blocks): a git process started at once and
  // collected later, so several can run side by side. `finish` waits for it
  // (both pipes drained meanwhile) and gives what `run` gives.
  struct Blocking {
    std::unique_ptr<QProcess> process;
    bool started = false;
  };
  static Blocking startBlocking(const QStringList& arguments, const QString& workingDirectory);
  static GitResult finish(Blocking& running);

  // Strict UTF-8: none when `bytes` are not valid UTF-8.
  static std::optional<QString> decodeUtf8(const QByteArray& bytes);

 private:
  // What an ended (or never started) process gave.
  static GitResult resultOf(QProcess& process, bool started);
};

}  // namespace zorva
