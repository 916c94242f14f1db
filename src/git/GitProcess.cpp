/*
 * Launches git as a child process and turns its end into a GitResult. There are two ways through:
 * run() awaits the end on the event loop, while startBlocking() and finish() block the calling
 * thread in two steps. Both go through prepare() before the start and resultOf() after the end, so
 * they report success, failure and undecodable output alike. resultOf() may be called only once
 * the process has ended or failed to start, because it reads both pipes and the exit code in one
 * go.
 */
#include "git/GitProcess.h"

#include <qcoro/qcorosignal.h>
#include <unistd.h>

#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <memory>

#include "platform/Clock.h"
#include "platform/ProcessGroups.h"

namespace zorva {

// Looked up once, at first use, and kept for the life of the app. When nothing is found the fixed
// path is still returned, so the start fails and reports an ordinary launch error.
QString GitProcess::program() {
  static const QString path = [] {
    const QString system = QStringLiteral("/usr/bin/git");
    if (QFileInfo(system).isExecutable()) return system;
    const QString found = QStandardPaths::findExecutable(QStringLiteral("git"));
    return found.isEmpty() ? system : found;
  }();
  return path;
}

QProcessEnvironment GitProcess::environment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
  // An empty (but present) GIT_ASKPASS keeps git from falling back to
  // core.askPass or SSH_ASKPASS; with terminal prompts off it then fails at once.
  env.insert(QStringLiteral("GIT_ASKPASS"), QString());
  // Credential helpers that can open a window of their own are told not to.
  env.insert(QStringLiteral("GCM_INTERACTIVE"), QStringLiteral("never"));
  // Without a terminal (the child has a session of its own) ssh can ask only
  // through askpass; forbidding that gives batch mode's behaviour (fail, never
  // ask) while the user's own ssh command and options stay in force.
  env.insert(QStringLiteral("SSH_ASKPASS_REQUIRE"), QStringLiteral("never"));
  env.remove(QStringLiteral("SSH_ASKPASS"));
  return env;
}

void GitProcess::prepare(QProcess& process) {
  process.setProgram(program());
  process.setProcessEnvironment(environment());
  ProcessGroups::makeGroupLeader(process);
}

std::optional<QString> GitProcess::decodeUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The conversion happens here, on assignment to QString; hasError() means something only
  // afterwards. Stateless makes a sequence cut off at the end an error instead of keeping it for a
  // next call.
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

GitProcess::Pointer GitProcess::make() {
  Pointer process(new QProcess());
  prepare(*process);
  return process;
}

QCoro::Task<bool> GitProcess::startAndWait(QProcess& process, QByteArray input) {
  auto* ended = new OneShot();
  auto failedToStart = std::make_shared<bool>(false);
  QObject::connect(&process, &QProcess::finished, ended, &OneShot::fire);
  QObject::connect(&process, &QProcess::errorOccurred, ended, [ended, failedToStart](QProcess::ProcessError error) {
    // Other errors do not end the wait: a crash is still followed by finished, but a failed start
    // is not.
    if (error != QProcess::FailedToStart) return;
    *failedToStart = true;
    ended->fire();
  });
  process.start(QIODevice::ReadWrite);
  if (process.state() != QProcess::NotRunning) {
    if (!input.isEmpty()) process.write(input);
    process.closeWriteChannel();
  }
  // A start that fails at once may have fired during start(); awaiting the signal then would never
  // resume.
  if (!ended->done) co_await qCoro(ended, &OneShot::fired);
  // Deleted later, since the coroutine may be running inside a signal of this very object.
  ended->deleteLater();
  co_return !*failedToStart;
}

QCoro::Task<GitResult> GitProcess::run(QStringList arguments, QString workingDirectory, QByteArray input) {
  const Pointer process = make();
  process->setArguments(arguments);
  process->setWorkingDirectory(workingDirectory);
  const bool started = co_await startAndWait(*process, input);
  co_return resultOf(*process, started);
}

GitResult GitProcess::resultOf(QProcess& process, bool started) {
  GitResult result;
  if (!started) {
    result.error = process.errorString();
    return result;
  }
  result.started = true;
  const QByteArray out = process.readAllStandardOutput();
  const QByteArray err = process.readAllStandardError();
  result.output = decodeUtf8(out).value_or(QString());
  const QString errText = decodeUtf8(err).value_or(QString());
  const bool crashed = process.exitStatus() == QProcess::CrashExit;
  // exitCode() is not meaningful after a crash; -1 keeps it from passing for success.
  result.exitCode = crashed ? -1 : process.exitCode();
  if (result.exitCode == 0) return result;
  // The raw bytes are tested, so standard error that is not UTF-8 gives an error that is present
  // but empty.
  if (!err.isEmpty()) {
    result.error = errText.trimmed();
  } else if (const QString said = result.output.trimmed(); !said.isEmpty()) {
    result.error = said;
  } else {
    result.error = crashed ? QStringLiteral("Git завершился аварийно")
                           : QStringLiteral("Git завершился с кодом %1").arg(result.exitCode);
  }
  return result;
}

GitProcess::Blocking GitProcess::startBlocking(const QStringList& arguments, const QString& workingDirectory) {
  Blocking running;
  running.process = std::make_unique<QProcess>();
  prepare(*running.process);
  running.process->setArguments(arguments);
  running.process->setWorkingDirectory(workingDirectory);
  running.process->start(QIODevice::ReadWrite);
  running.started = running.process->waitForStarted(-1);
  if (running.started) running.process->closeWriteChannel();
  return running;
}

GitResult GitProcess::finish(Blocking& running) {
  if (running.started) running.process->waitForFinished(-1);
  return resultOf(*running.process, running.started);
}

}  // namespace zorva
