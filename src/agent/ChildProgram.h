#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

// What one outside program (curl, tar, the runtime command, the package
// runner) gave back. Outputs are outside input: each is kept to a bounded
// size, the standard output from its beginning, the error output as its end
// (the last lines say what went wrong).
struct ChildResult {
  bool started = false;
  QString launchError;  // why it could not be started
  int exitCode = -1;    // -1 when it crashed or never started
  QByteArray standardOutput;
  QByteArray errorOutput;

  bool succeeded() const { return started && exitCode == 0; }
  // The last lines of the error output as text, for a failure message.
  QString errorTail(qsizetype maxChars = 400) const;
};

struct ChildOptions {
  std::optional<QProcessEnvironment> environment;
  QString workingDirectory;
  qint64 maxStandardOutput = 16 * 1024 * 1024;
  qint64 maxErrorOutput = 64 * 1024;
};

// Runs `program` with `arguments` one by one (no shell) and resumes when it
// has ended; its outputs are read while it runs, so a large one never stalls
// it. The child leads a process group of its own, which is ended with
// everything it started when the application quits while it runs.
QCoro::Task<ChildResult> runChildProgram(QString program, QStringList arguments, ChildOptions options = {});

}  // namespace zorva
