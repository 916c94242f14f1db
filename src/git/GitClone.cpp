
#include <QRegularExpression>
#include <QStringDecoder>
#include <memory>

#include "git/GitProcess.h"
#include "git/GitService.h"

namespace zorva {

bool GitService::isAcceptedCloneUrl(const QString& url) {
  const QString text = url.trimmed();
  static const QRegularExpression withScheme(QStringLiteral("^(https?|ssh|git)://[^\\s/]+"),
                                             QRegularExpression::CaseInsensitiveOption);
  if (withScheme.match(text).hasMatch()) return true;
  // The short ssh form: [user@]host:path, with no slash before the colon.
  static const QRegularExpression scpLike(QStringLiteral("^([A-Za-z0-9._~-]+@)?[A-Za-z0-9][A-Za-z0-9.-]*:[^\\s].*$"));
  return scpLike.match(text).hasMatch() && !text.contains(QLatin1String("::")) && !text.contains(QLatin1String("://"));
}

QCoro::Task<std::optional<QString>> GitService::cloneRepo(QString url, QString destination,
                                                          ProgressCallback onProgress) {
  if (!isAcceptedCloneUrl(url)) co_return QStringLiteral("Поддерживаются только адреса http(s), ssh и git");

  const GitProcess::Pointer process = GitProcess::make();
  // Both behind the end of options: an address or folder from outside can
  // never become an option of git.
  process->setArguments(
      {QStringLiteral("clone"), QStringLiteral("--progress"), QStringLiteral("--"), url, destination});
  process->setStandardOutputFile(QProcess::nullDevice());

  // git's standard error, decoded as one stream so a letter split between
  // two reads stays whole.
  auto decoder = std::make_shared<QStringDecoder>(QStringDecoder::Utf8);
  auto accumulated = std::make_shared<QString>();
  auto take = [process = process.get(), decoder, accumulated, onProgress] {
    const QByteArray bytes = process->readAllStandardError();
    if (bytes.isEmpty()) return;
    const QString chunk = decoder->decode(bytes);
    if (chunk.isEmpty()) return;
    accumulated->append(chunk);
    if (onProgress) onProgress(chunk);
  };
  QObject::connect(process.get(), &QProcess::readyReadStandardError, process.get(), take);

  const bool started = co_await GitProcess::startAndWait(*process);
  if (!started) co_return process->errorString();

  take();  // whatever git wrote just before it exited
  const bool crashed = process->exitStatus() == QProcess::CrashExit;
  const int status = crashed ? -1 : process->exitCode();
  if (status == 0) co_return std::nullopt;
  const QString text = accumulated->trimmed();
  if (!text.isEmpty()) co_return text;
  co_return QStringLiteral("Clone failed (exit %1)").arg(status);
}

}  // namespace zorva
