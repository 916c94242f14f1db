/*
 * Keeps the local agent runtime current: it fetches a version record, compares it with
 * version.json in the agent folder, and downloads, checks, unpacks and swaps in a new bundle.
 * checkForUpdates and downloadAndInstall are the guarded entrances to checkOnce and install;
 * checkRunning_ and installRunning_ keep their plugin copies from overlapping. install works in a
 * fixed order, and entries of the installed runtime move only after the staged bundle has been
 * judged. File work runs in the background, and the longer coroutines hold a QPointer because the
 * updater may be destroyed while they are suspended.
 */
#include "agent/AgentUpdater.h"

#include "agent/AgentPaths.h"
#include "agent/AgentProcessManager.h"
#include "agent/ChildProgram.h"
#include "agent/RuntimeArchive.h"
#include "agent/RuntimePlugins.h"
#include "api/APIClient.h"
#include "api/APIError.h"
#include "api/HttpTransfer.h"
#include "platform/Background.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/PrivateFiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcessEnvironment>
#include <QUrl>

#include <qcoro/qcorosignal.h>

namespace zorva {

AgentVersionInfo AgentVersionInfo::fromJson(const json::Object& o) {
  AgentVersionInfo info;
  info.zudovada = o.required<QString>(QStringLiteral("zudovada"));
  info.plugins = o.required<QJsonObject>(QStringLiteral("plugins"));
  // The plugins stay a raw object, so their values are checked here: {"a": 1} fails with a path
  // ending in ".plugins.a".
  for (auto it = info.plugins.begin(); it != info.plugins.end(); ++it)
    if (!it.value().isString()) json::fail(o.path() + QStringLiteral(".plugins.") + it.key(), "string");
  info.node = o.required<QString>(QStringLiteral("node"));
  info.app = o.required<QString>(QStringLiteral("app"));
  info.downloadUrl = o.required<QString>(QStringLiteral("downloadUrl"));
  info.appDownloadUrl = o.required<QString>(QStringLiteral("appDownloadUrl"));
  // May be absent; install compares digests only when the record carries one.
  info.sha256 = o.optional<QString>(QStringLiteral("sha256"));
  return info;
}

// install writes this form to version.json and readVersionFile decodes it again, so the keys must
// match those in fromJson.
QJsonObject AgentVersionInfo::toJson() const {
  return json::Writer()
      .set(QStringLiteral("zudovada"), zudovada)
      .set(QStringLiteral("plugins"), plugins)
      .set(QStringLiteral("node"), node)
      .set(QStringLiteral("app"), app)
      .set(QStringLiteral("downloadUrl"), downloadUrl)
      .set(QStringLiteral("appDownloadUrl"), appDownloadUrl)
      .set(QStringLiteral("sha256"), sha256);
}

namespace {

// The three working folders lie inside the agent folder, so entries can be renamed into place
// instead of copied. moveIntoPlace has to skip these names for the same reason.
const QString kDownloadFolder = QStringLiteral(".download");
const QString kStagingFolder = QStringLiteral(".staging");
const QString kPreviousFolder = QStringLiteral(".previous");
const QString kArchiveName = QStringLiteral("zudovada-update.tar.gz");
// 2 GiB, or 2147483648 bytes, passed to curl as its file size limit.
constexpr qint64 kMaxArchiveBytes = 2LL * 1024 * 1024 * 1024;

QString versionFilePath() { return AgentPaths::agentDirectory() + QStringLiteral("/version.json"); }

bool isLoopback(const QUrl& url) {
  const QString host = url.host();
  if (host == QLatin1String("localhost")) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

// The archive comes only over https; the loopback stand-in may use plain http.
bool isAllowedDownload(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme() == QLatin1String("https")) return true;
  return url.scheme() == QLatin1String("http") && isLoopback(url);
}

// A missing, unreadable or undecodable file gives the same empty answer, which checkOnce treats as
// a version that differs from the remote one.
std::optional<AgentVersionInfo> readVersionFile() {
  QFile file(versionFilePath());
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  try {
    return json::decodeBytes<AgentVersionInfo>(file.read(1024 * 1024));
  } catch (const json::DecodeError&) {
    return std::nullopt;
  }
}

void removeAny(const QString& path) {
  const QFileInfo info(path);
  // A link to a folder is removed as a link; following it would empty the folder it points to. A
  // dangling link does not "exist" for QFileInfo, so the second branch asks for links separately.
  if (info.isDir() && !info.isSymLink())
    QDir(path).removeRecursively();
  else if (info.exists() || info.isSymLink())
    QFile::remove(path);
}

// Moves every top-level entry of `staging` into `target`, setting aside what
// it replaces in `previous`; on a failure everything moved is put back, so
// `target` is as it was.
void moveIntoPlace(const QString& staging, const QString& target, const QString& previous) {
  // QDir::rename does not replace an existing entry, so something left here from an earlier run
  // would make setting aside fail.
  removeAny(previous);
  ensurePrivateDirectory(previous);
  struct Moved {
    QString name;
    bool hadOld;
  };
  QList<Moved> moved;
  // Walks back from the last move. For node (replaced) and then x (new), x is deleted first, then
  // the new node is deleted and the old one returns from `previous`. The deletion has to come
  // first, because the rename would fail on a name still taken.
  auto undo = [&] {
    for (auto it = moved.crbegin(); it != moved.crend(); ++it) {
      removeAny(target + QLatin1Char('/') + it->name);
      if (it->hadOld) QDir().rename(previous + QLatin1Char('/') + it->name, target + QLatin1Char('/') + it->name);
    }
  };
  // Hidden entries are part of the bundle, and QDir::System brings in dangling links, which would
  // otherwise be left behind.
  const QStringList names =
      QDir(staging).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& name : names) {
    if (name == kDownloadFolder || name == kStagingFolder || name == kPreviousFolder) continue;
    const QString destination = target + QLatin1Char('/') + name;
    const QFileInfo existing(destination);
    // A dangling link also occupies the name, so it too must be set aside.
    const bool hadOld = existing.exists() || existing.isSymLink();
    if (hadOld && !QDir().rename(destination, previous + QLatin1Char('/') + name)) {
      undo();
      throw FileError(QStringLiteral("Cannot move %1 aside").arg(destination));
    }
    if (!QDir().rename(staging + QLatin1Char('/') + name, destination)) {
      // This entry is not yet in `moved`, so undo would not bring its old copy back; it is
      // restored here first.
      if (hadOld) QDir().rename(previous + QLatin1Char('/') + name, destination);
      undo();
      throw FileError(QStringLiteral("Cannot move %1 into place").arg(destination));
    }
    moved.append({name, hadOld});
  }
}

QString sha256Of(const QString& path) {
  QFile file(path);
  // An unreadable file gives an empty text, which cannot equal a real digest of 64 hex digits, so
  // install reports a mismatch.
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // Reads through the device in pieces, so a large archive is not held in memory.
  hash.addData(&file);
  return QString::fromLatin1(hash.result().toHex());
}

}  // namespace

AgentUpdater& AgentUpdater::shared() {
  static AgentUpdater* updater = [] {
    Options options;
    options.versionURL = APIClient::shared().baseURL() + QStringLiteral("/agent/version");
    options.processManager = &AgentProcessManager::shared();
    auto* u = new AgentUpdater(options);
    // The first call may come from another thread. The updater has no parent, which moveToThread
    // requires, and its network manager moves along as its child.
    if (QCoreApplication::instance()) u->moveToThread(QCoreApplication::instance()->thread());
    return u;
  }();
  return *updater;
}

AgentUpdater::AgentUpdater(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), network_(new QNetworkAccessManager(this)) {
  progressTimer_.setInterval(options_.progressIntervalMs);
  connect(&progressTimer_, &QTimer::timeout, this, &AgentUpdater::pollDownloadedBytes);
}

// Must not run during an installation, which uses these same paths. The `.previous` folder is left
// alone, as it may hold entries set aside by a swap that was cut off.
void AgentUpdater::removeLeftovers() {
  const QString directory = AgentPaths::agentDirectory();
  QFile::remove(directory + QLatin1Char('/') + kDownloadFolder + QLatin1Char('/') + kArchiveName);
  removeAny(directory + QLatin1Char('/') + kStagingFolder);
}

// Asked of the installed folder and of the staging folder alike, so both are held to the same
// measure.
bool AgentUpdater::binariesPresent(const QString& directory) {
  return QFileInfo::exists(directory + QStringLiteral("/node")) &&
         QFileInfo::exists(directory + QLatin1Char('/') + AgentPaths::entryScript);
}

void AgentUpdater::setUpdateError(const std::optional<QString>& text) {
  updateError_ = text;
  Q_EMIT stateChanged();
}

void AgentUpdater::prepareForInstall() {
  // A running installation keeps its own progress. Otherwise the caller must go on to
  // downloadAndInstall, which is what clears isUpdating_ again.
  if (installRunning_) return;
  isUpdating_ = true;
  Q_EMIT stateChanged();
  setProgress(0, QStringLiteral("Подготовка..."));
}

void AgentUpdater::setProgress(double progress, const QString& status) {
  downloadProgress_ = progress;
  statusText_ = status;
  Q_EMIT progressChanged();
}

// A path starts the measuring and an empty value stops it. The total is the expected bundle size,
// not one reported by the server, so the fraction is an estimate.
void AgentUpdater::setDownloading(const std::optional<QString>& path) {
  downloadingFilePath_ = path;
  if (path) {
    downloadedBytes_ = 0;
    downloadTotalBytes_ = expectedBundleBytes;
    progressTimer_.start();
  } else {
    progressTimer_.stop();
  }
  Q_EMIT progressChanged();
}

void AgentUpdater::pollDownloadedBytes() {
  if (!downloadingFilePath_) return;
  // One look at the file's size: curl writes it, the window only measures it.
  const qint64 size = QFileInfo(*downloadingFilePath_).size();
  if (size == downloadedBytes_) return;
  downloadedBytes_ = size;
  // With 100 of 400 expected bytes this gives 0.25. With 500 it would be 1.25 and is held at 0.99,
  // since only install sets 1, after curl has succeeded. The lower bound of 1 avoids a division by
  // zero.
  downloadProgress_ = std::min(0.99, double(size) / double(std::max<qint64>(1, downloadTotalBytes_)));
  Q_EMIT progressChanged();
}

QCoro::Task<AgentVersionInfo> AgentUpdater::fetchVersion(const QString& url) {
  // Plain GET without the API client's headers; the status is not looked at,
  // a body that decodes is the answer.
  QNetworkRequest request{QUrl(url)};
  // Redirects are followed, but not from https down to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  TransferLimits limits;
  limits.maxBytes = 1024 * 1024;
  // Every argument a named local: GCC 12 may destroy temporaries inside a
  // co_await twice.
  const QByteArray method("GET");
  auto sending = sendHttp(*network_, request, method, QByteArray(), limits);
  const HttpResponse response = co_await std::move(sending);
  // An error page does not decode as a version record and throws here, which is how a bad status
  // becomes a failure.
  co_return json::decodeBytes<AgentVersionInfo>(response.body);
}

QCoro::Task<void> AgentUpdater::refreshLocalVersion() {
  QPointer<AgentUpdater> self(this);
  const QString directory = AgentPaths::agentDirectory();
  // Both answers come from one background step, so the disk is not read on the updater's thread.
  // What is known of the remote version stays as it was.
  auto reading = runInBackground([directory] { return std::make_pair(readVersionFile(), binariesPresent(directory)); });
  const auto [version, binaries] = co_await std::move(reading);
  if (!self) co_return;
  localVersion_ = version;
  hasBinaries_ = binaries;
  Q_EMIT stateChanged();
}

QCoro::Task<void> AgentUpdater::checkForUpdates() {
  // One runtime operation at a time: a check copies the bundle's plugins, as
  // an installation does, so none starts while one installs, and a check
  // asked for while another runs waits for that one's outcome.
  if (installRunning_) {
    logLine(QStringLiteral("[AgentUpdater] Check skipped: an installation is running"));
    co_return;
  }
  if (const std::shared_ptr<OneShot> running = checkRunning_) {
    // `done` is tested first, because a signal fired before the wait begins would not come again.
    // The local shared pointer keeps the object alive although the first caller resets the member.
    if (!running->done) co_await qCoro(running.get(), &OneShot::fired);
    co_return;
  }
  auto done = std::make_shared<OneShot>();
  checkRunning_ = done;
  QPointer<AgentUpdater> self(this);
  auto checking = checkOnce();
  co_await std::move(checking);
  // Cleared before firing, so a resumed waiter finds no check running. The signal fires even when
  // the updater is gone, or the waiters would stay suspended.
  if (self && checkRunning_ == done) checkRunning_.reset();
  done->fire();
}

QCoro::Task<void> AgentUpdater::checkOnce() {
  QPointer<AgentUpdater> self(this);
  isChecking_ = true;
  updateError_.reset();
  Q_EMIT stateChanged();
  const QUrl url(options_.versionURL, QUrl::StrictMode);
  // An unusable address ends the check without an error text.
  if (!url.isValid() || url.scheme().isEmpty()) {
    isChecking_ = false;
    Q_EMIT stateChanged();
    co_return;
  }
  std::optional<AgentVersionInfo> remote;
  try {
    auto fetching = fetchVersion(options_.versionURL);
    remote = co_await std::move(fetching);
  } catch (const std::exception& error) {
    // The updater may have gone during the request, so this test precedes any use of members here
    // too.
    if (!self) co_return;
    updateError_ = QStringLiteral("Не удалось проверить обновления агента");
    logLine(u"[AgentUpdater] Check failed: %1", QString::fromUtf8(error.what()));
  }
  if (!self) co_return;
  if (remote) {
    const QString directory = AgentPaths::agentDirectory();
    auto looking = runInBackground([directory] {
      const bool present = binariesPresent(directory);
      if (present) {
        // Either may fail without spoiling the check; the second runs anyway.
        try {
          runtimeplugins::installBundledPlugins(directory);
        } catch (const std::exception&) {
        }
        try {
          runtimeplugins::ensureConfigLoadsBundledPlugins();
        } catch (const std::exception&) {
        }
      }
      return std::make_pair(readVersionFile(), present);
    });
    const auto [local, binaries] = co_await std::move(looking);
    if (!self) co_return;
    // The four fields change together with no suspension between them, and the signal follows, so
    // listeners do not see a half-updated state.
    remoteVersion_ = remote;
    localVersion_ = local;
    hasBinaries_ = binaries;
    // Any difference counts, not only a higher version: 1.2 here against 1.3 there is an update,
    // and so is the reverse. Binaries without a readable version.json also give true; without
    // binaries it is false, since that calls for an installation.
    updateAvailable_ = binaries && (!local || local->zudovada != remote->zudovada);
  }
  isChecking_ = false;
  Q_EMIT stateChanged();
}

QCoro::Task<void> AgentUpdater::downloadAndInstall() {
  logLine(QStringLiteral("[AgentUpdater] downloadAndInstall called"));
  // A second installation would unpack over the first one's files.
  if (installRunning_)
    throw AgentUpdaterError(AgentUpdaterError::busy, QStringLiteral("Установка агента уже выполняется"),
                            InstallFailure::busy);
  QPointer<AgentUpdater> self(this);
  // Set before the first suspension, so a second call or a new check sees it at once.
  installRunning_ = true;
  isUpdating_ = true;
  updateError_.reset();
  installError_.clear();
  // What the user asked for: a runtime in place is updated, else installed.
  const bool firstInstall = !hasBinaries_;
  Q_EMIT stateChanged();
  try {
    // A check already running finishes its plugin copy first.
    if (const std::shared_ptr<OneShot> check = checkRunning_) {
      if (!check->done) co_await qCoro(check.get(), &OneShot::fired);
      if (!self) co_return;
    }
    auto installing = install();
    co_await std::move(installing);
  } catch (...) {
    if (self) {
      installRunning_ = false;
      isUpdating_ = false;
      // Told where the user started it, until the next attempt.
      installError_ = runtimeinstall::failureText(firstInstall, std::current_exception());
      // A failure thrown while curl was being run leaves the path set and the timer ticking.
      if (downloadingFilePath_) setDownloading(std::nullopt);
      Q_EMIT stateChanged();
    }
    throw;
  }
  if (!self) co_return;
  installRunning_ = false;
  isUpdating_ = false;
  Q_EMIT stateChanged();
}

QCoro::Task<void> AgentUpdater::install() {
  QPointer<AgentUpdater> self(this);
  const QUrl versionUrl(options_.versionURL, QUrl::StrictMode);
  if (!versionUrl.isValid() || versionUrl.scheme().isEmpty())
    throw AgentUpdaterError(0, QStringLiteral("Invalid version URL"), InstallFailure::badAddress);

  // Fetched anew instead of using the last check's record, so the address and digest are current.
  auto fetching = fetchVersion(options_.versionURL);
  const AgentVersionInfo bundle = co_await std::move(fetching);
  if (!self) co_return;
  remoteVersion_ = bundle;
  Q_EMIT stateChanged();

  // Stopped only after the record has arrived, so an unreachable service leaves the agent running.
  if (options_.processManager) options_.processManager->stop();

  const QUrl downloadUrl(bundle.downloadUrl, QUrl::StrictMode);
  if (!isAllowedDownload(downloadUrl))
    throw AgentUpdaterError(0, QStringLiteral("Invalid download URL"), InstallFailure::badAddress);

  const QString agentDirectory = AgentPaths::agentDirectory();
  const QString downloadFolder = agentDirectory + QLatin1Char('/') + kDownloadFolder;
  const QString archive = downloadFolder + QLatin1Char('/') + kArchiveName;
  const QString staging = agentDirectory + QLatin1Char('/') + kStagingFolder;
  const QString previous = agentDirectory + QLatin1Char('/') + kPreviousFolder;

  setProgress(0, QStringLiteral("Скачивание... 0 / 400 МБ"));
  // The old archive goes before the measuring starts, or its size would show as progress of the
  // new download.
  auto preparing = runInBackground([downloadFolder, archive] {
    ensurePrivateDirectory(downloadFolder);
    QFile::remove(archive);
  });
  co_await std::move(preparing);
  if (!self) co_return;
  setDownloading(archive);

  // isAllowedDownload has already limited http to loopback hosts, so the scheme alone decides
  // here.
  const bool plainLoopback = downloadUrl.scheme() == QLatin1String("http");
  // Redirects may lead only to https, even from a plain loopback address. With --fail an HTTP
  // error becomes a failing exit code instead of an error page saved as the archive.
  const QStringList curlArguments{
      QStringLiteral("-L"),
      QStringLiteral("--proto"),
      plainLoopback ? QStringLiteral("=http,https") : QStringLiteral("=https"),
      QStringLiteral("--proto-redir"),
      QStringLiteral("=https"),
      QStringLiteral("--fail"),
      QStringLiteral("--max-filesize"),
      QString::number(kMaxArchiveBytes),
      // A stalled transfer ends after a minute without a byte; a slow one
      // runs as long as it keeps moving, so no limit on the whole transfer.
      QStringLiteral("--speed-limit"),
      QStringLiteral("1"),
      QStringLiteral("--speed-time"),
      QStringLiteral("60"),
      QStringLiteral("-o"),
      archive,
      QStringLiteral("-sS"),
      // Written as it arrives, so the file's size is the progress.
      QStringLiteral("--no-buffer"),
      QStringLiteral("-H"),
      QStringLiteral("User-Agent: Mozilla/5.0 (X11; Linux x86_64) Zorva"),
      downloadUrl.toString(QUrl::FullyEncoded)};
  auto downloading = runChildProgram(options_.curlProgram, curlArguments);
  const ChildResult curl = co_await std::move(downloading);
  if (!self) co_return;
  // Takes in the bytes written since the last tick. It must come before the path is cleared, as
  // the poll does nothing without one.
  pollDownloadedBytes();
  setDownloading(std::nullopt);
  if (!curl.succeeded()) {
    auto removing = runInBackground([archive] { QFile::remove(archive); });
    co_await std::move(removing);
    const QString detail = curl.started ? curl.errorTail() : curl.launchError;
    QString message = QStringLiteral("Ошибка скачивания (код %1)").arg(curl.exitCode);
    if (!detail.isEmpty()) message += QStringLiteral(": ") + detail;
    // The last value is curl's own exit code, or -1 when curl did not start and so has none.
    throw AgentUpdaterError(curl.exitCode, message, InstallFailure::download, curl.started ? curl.exitCode : -1);
  }

  setProgress(1, statusText_);
  logLine(QStringLiteral("[AgentUpdater] Download complete"));
  // A value outside 0 to 1, as the stages after the download have no measured progress.
  setProgress(-1, QStringLiteral("Установка..."));

  if (bundle.sha256) {
    // sha256Of gives lower-case hex, so a digest sent in capitals must be lowered before
    // comparing.
    const QString expected = bundle.sha256->toLower();
    auto hashing = runInBackground([archive] { return sha256Of(archive); });
    const QString actual = co_await std::move(hashing);
    if (!self) co_return;
    if (actual != expected) {
      auto removing = runInBackground([archive] { QFile::remove(archive); });
      co_await std::move(removing);
      throw AgentUpdaterError(AgentUpdaterError::digestMismatch,
                              QStringLiteral("Архив агента повреждён: контрольная сумма не совпадает"),
                              InstallFailure::digestMismatch);
    }
  }

  // Unpack beside the runtime, never over it: the staging folder is checked
  // whole before anything of the installed runtime moves.
  auto clearing = runInBackground([agentDirectory, staging] {
    makePrivatePath(agentDirectory);
    // Files left from an earlier attempt would otherwise be taken for part of this bundle.
    removeAny(staging);
    ensurePrivateDirectory(staging);
  });
  co_await std::move(clearing);
  if (!self) co_return;
  // The unpacked files belong to the current user, and the user's umask applies to their
  // permissions.
  const QStringList extractArguments{QStringLiteral("-xzf"), archive, QStringLiteral("-C"), staging,
                                     QStringLiteral("--no-same-owner"), QStringLiteral("--no-same-permissions")};
  // tar's messages in English, so that a full disk is told from other failures.
  ChildOptions tarOptions;
  QProcessEnvironment tarEnvironment = QProcessEnvironment::systemEnvironment();
  tarEnvironment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  tarOptions.environment = tarEnvironment;
  // Every member is judged from tar's own listing before one is written.
  ChildOptions listingOptions = tarOptions;
  // One byte over the limit tells a cut listing from a whole one.
  listingOptions.maxStandardOutput = options_.maxListingBytes + 1;
  auto listingRun = runChildProgram(options_.tarProgram, runtimearchive::listingArguments(archive), listingOptions);
  ChildResult listing = co_await std::move(listingRun);
  if (!self) co_return;
  // Holds the first reason to stop. Later steps run only while it is empty, and one place below
  // cleans up and throws for them all.
  std::optional<runtimearchive::Refusal> refusal;
  if (!listing.succeeded()) {
    QString why = listing.started ? listing.errorTail() : listing.launchError;
    if (why.isEmpty()) why = QStringLiteral("tar could not list the archive");
    refusal = runtimearchive::Refusal{InstallFailure::unreadableArchive, why};
  } else if (listing.standardOutput.size() > options_.maxListingBytes) {
    refusal = runtimearchive::Refusal{
        InstallFailure::tooManyMembers,
        QStringLiteral("the member listing is longer than %1 bytes").arg(options_.maxListingBytes)};
  } else {
    // The listing's bytes are moved, not copied, and are not read again after this.
    auto judging = runInBackground([bytes = std::move(listing.standardOutput), cap = options_.maxUnpackedBytes] {
      return runtimearchive::refusal(bytes, cap);
    });
    refusal = co_await std::move(judging);
    if (!self) co_return;
  }
  if (!refusal) {
    auto extracting = runChildProgram(options_.tarProgram, extractArguments, tarOptions);
    const ChildResult tar = co_await std::move(extracting);
    if (!self) co_return;
    if (!tar.succeeded()) {
      QString why = tar.started ? tar.errorTail() : tar.launchError;
      if (why.isEmpty()) why = QStringLiteral("tar failed");
      // The match relies on LC_ALL=C set above; a translated message would count as a plain
      // unpacking failure.
      const bool full = tar.errorOutput.contains("No space left on device");
      refusal = runtimearchive::Refusal{full ? InstallFailure::noSpace : InstallFailure::unpackFailed, why};
    } else {
      // tar can succeed on an archive that holds something else, so the runtime's own files are
      // looked for.
      auto checking = runInBackground([staging] { return binariesPresent(staging); });
      if (!co_await std::move(checking))
        refusal = runtimearchive::Refusal{InstallFailure::incompleteBundle, QStringLiteral("the bundle lacks the runtime")};
    }
    if (!self) co_return;
  }
  if (refusal) {
    logLine(u"[AgentUpdater] Extract failed: %1", logSnippet(refusal->message, 200));
    auto removing = runInBackground([staging] { removeAny(staging); });
    co_await std::move(removing);
    // The size limit travels with the error only when the archive was too large; other failures
    // carry 0.
    throw AgentUpdaterError(1, QStringLiteral("Extract failed"), refusal->failure,
                            refusal->failure == InstallFailure::archiveTooLarge ? options_.maxUnpackedBytes : 0);
  }

  // Plugins come from the new bundle before it goes into place; a failure
  // leaves the installed runtime as it was.
  std::exception_ptr pluginFailure;
  try {
    // Unlike in a check, a plugin failure here ends the installation.
    auto plugging = runInBackground([staging] {
      runtimeplugins::installBundledPlugins(staging);
      runtimeplugins::ensureConfigLoadsBundledPlugins();
    });
    co_await std::move(plugging);
  } catch (...) {
    // Kept for later, because co_await is not allowed inside a catch handler and the staging
    // folder is removed in the background first.
    pluginFailure = std::current_exception();
  }
  if (pluginFailure) {
    auto removing = runInBackground([staging] { removeAny(staging); });
    co_await std::move(removing);
    std::rethrow_exception(pluginFailure);
  }
  if (!self) co_return;

  const QByteArray record = json::encodeBytes(bundle);
  auto placing = runInBackground([staging, agentDirectory, previous, archive, record] {
    // The order matters. The version record follows the swap, so version.json does not name a
    // bundle that failed to go in, and `previous` is deleted last because undo restores from it.
    moveIntoPlace(staging, agentDirectory, previous);
    try {
      writeFileAtomically(versionFilePath(), record);
    } catch (const FileError&) {
      // The runtime is installed; a later check offers the update again.
    }
    QFile::remove(archive);
    removeAny(previous);
    removeAny(staging);
  });
  co_await std::move(placing);
  if (!self) co_return;
  // Taken from the record in memory, so it is right for this run even if writing version.json
  // failed.
  localVersion_ = bundle;
  hasBinaries_ = true;
  Q_EMIT stateChanged();

  if (options_.processManager) {
    // The agent starts only once the new files are in place. If the start throws, the lines below
    // are skipped and updateAvailable_ keeps its value.
    auto starting = options_.processManager->start();
    co_await std::move(starting);
  }
  if (!self) co_return;
  updateAvailable_ = false;
  logLine(u"[AgentUpdater] Updated to zudovada %1", bundle.zudovada);
  Q_EMIT stateChanged();
}

}  // namespace zorva
