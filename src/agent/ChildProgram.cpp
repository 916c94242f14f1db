/*
 * Starts an outside program through QProcess and suspends the calling coroutine until it ends.
 * While it runs, signal handlers drain both pipes into a shared ChildResult, and two one-shots
 * mark the launch and the exit. After the exit, the remaining output and the exit status go into
 * the returned result, whose error text errorTail() can shorten.
 */
#include "agent/ChildProgram.h"

#include "platform/Clock.h"
#include "platform/ProcessGroups.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>

#include <qcoro/qcorosignal.h>

namespace zorva {

QString ChildResult::errorTail(qsizetype maxChars) const {
  QString text = QString::fromUtf8(errorOutput).trimmed();
  if (text.size() > maxChars) {
    text = text.right(maxChars);
    // Start at a whole line when one begins inside the kept part.
    const qsizetype lineStart = text.indexOf(QLatin1Char('\n'));
    // With a limit of 10, a kept part "ror\nfailed" becomes "failed"; a part without a line break
    // stays cut mid-line.
    if (lineStart >= 0 && lineStart + 1 < text.size()) text = text.mid(lineStart + 1);
  }
  return text;
}

namespace {

// Keeps the first `cap` bytes.
void appendHead(QByteArray& into, const QByteArray& bytes, qint64 cap) {
  // With a cap of 10 and 8 bytes held, 5 new bytes add only 2; the rest are dropped, though
  // already read from the pipe.
  if (into.size() < cap) into.append(bytes.left(cap - into.size()));
}

// Keeps the last `cap` bytes.
void appendTail(QByteArray& into, const QByteArray& bytes, qint64 cap) {
  into.append(bytes);
  if (into.size() > cap) into.remove(0, into.size() - cap);
}

}  // namespace

QCoro::Task<ChildResult> runChildProgram(QString program, QStringList arguments, ChildOptions options) {
  ChildResult result;
  auto* process = new QProcess;
  process->setProgram(program);
  process->setArguments(arguments);
  if (options.environment) process->setProcessEnvironment(*options.environment);
  if (!options.workingDirectory.isEmpty()) process->setWorkingDirectory(options.workingDirectory);
  // A child that reads its input gets end of file at once instead of waiting.
  process->setStandardInputFile(QProcess::nullDevice());
  ProcessGroups::makeGroupLeader(*process);

  auto collected = std::make_shared<ChildResult>();
  QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process, collected, options] {
    appendHead(collected->standardOutput, process->readAllStandardOutput(), options.maxStandardOutput);
  });
  QObject::connect(process, &QProcess::readyReadStandardError, process, [process, collected, options] {
    appendTail(collected->errorOutput, process->readAllStandardError(), options.maxErrorOutput);
  });
  if (QCoreApplication::instance()) {
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, process, [process] {
      if (process->state() != QProcess::NotRunning) ProcessGroups::kill(process->processId());
    });
  }

  // The process's own signals carry Qt's private tag, which must not reach a
  // coroutine's signal handler: they fire plain one-shots instead.
  auto* launched = new OneShot(process);
  auto* exited = new OneShot(process);
  QObject::connect(process, &QProcess::stateChanged, launched, [launched](QProcess::ProcessState state) {
    if (state != QProcess::Starting) launched->fire();
  });
  QObject::connect(process, &QProcess::finished, exited, &OneShot::fire);
  process->start(QIODevice::ReadOnly);
  // A signal emitted before the wait begins would not resume it, so the state and the flag are
  // looked at first.
  if (process->state() == QProcess::Starting && !launched->done) co_await qCoro(launched, &OneShot::fired);
  // A short program may already have ended here, so not running counts as a failed launch only if
  // the exit has not fired either.
  if (process->state() != QProcess::Running && !exited->done) {
    result.launchError = process->errorString();
    // Deletion is deferred because this coroutine may have been resumed from inside a signal of
    // the process or its one-shots.
    process->deleteLater();
    co_return result;
  }
  result.started = true;
  if (process->state() != QProcess::NotRunning && !exited->done) co_await qCoro(exited, &OneShot::fired);
  // Picks up output still buffered at the exit; it must come before the buffers are moved out
  // below.
  appendHead(collected->standardOutput, process->readAllStandardOutput(), options.maxStandardOutput);
  appendTail(collected->errorOutput, process->readAllStandardError(), options.maxErrorOutput);
  result.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
  result.standardOutput = std::move(collected->standardOutput);
  result.errorOutput = std::move(collected->errorOutput);
  process->deleteLater();
  co_return result;
}

}  // namespace zorva
