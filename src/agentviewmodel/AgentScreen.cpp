/*
 * Drives the agent screen: it reads the updater, the session store and the view model, and tells
 * the views when derived values such as state, progress or the composer's contents may have
 * changed. The updater and the store fall back to shared instances when none is set. Attached
 * files live here and are lent to the view model through callbacks. Slow work runs in coroutines,
 * which test guarded pointers before touching an object after a wait, because it may be gone by
 * then.
 */
#include "agentviewmodel/AgentScreen.h"

#include "agent/AgentSessionStore.h"
#include "agent/AgentUpdater.h"
#include "agentviewmodel/AgentTextFormat.h"
#include "agentviewmodel/AgentToolDisplay.h"
#include "agentviewmodel/AgentViewModel.h"
#include "platform/Background.h"
#include "platform/Log.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>
#include <cmath>

namespace zorva {

namespace {

constexpr double kBytesPerMB = 1'000'000.0;

// A detached task that reports what it throws instead of losing it.
template <typename F>
QCoro::Task<void> detached(F work, QString what) {
  // `work` is a by-value parameter, so the lambda and its captures stay in this coroutine's frame
  // until the awaited task ends. A reference to the caller's temporary would dangle at the first
  // suspension.
  try {
    co_await work();
  } catch (const std::exception& e) {
    logLine(u"❌ [AgentView] %1 failed: %2", what, QString::fromUtf8(e.what()));
  }
}

}  // namespace

AgentScreen::AgentScreen(QObject* parent)
    : QObject(parent),
      backgroundTasks_({"symbol", "label", "clock"}),
      attachments_({"filename", "iconName"}) {
  // One tick a second matches the clock text on the chips; the timer runs only while
  // refreshBackgroundTasks() has rows to show.
  chipClock_.setInterval(1000);
  connect(&chipClock_, &QTimer::timeout, this, &AgentScreen::refreshBackgroundTasks);
}

AgentScreen::~AgentScreen() {
  *alive_ = false;
  // The view model must not ask a screen that is gone for its files.
  if (viewModel_) viewModel_->setAttachmentSource({}, {});
}

AgentViewModel* AgentScreen::viewModel() const { return viewModel_.data(); }
AgentUpdater* AgentScreen::updaterOrNull() const { return updater_.data(); }
AgentSessionStore* AgentScreen::sessionStoreOrNull() const { return store_.data(); }

void AgentScreen::setUpdater(AgentUpdater* updater) {
  if (updater_ == updater) return;
  updater_ = updater;
  // Connecting comes before the signals, so views that react by reading the state find the new
  // updater already wired.
  connectUpdater();
  Q_EMIT stateChanged();
  Q_EMIT progressChanged();
}

void AgentScreen::setSessionStore(AgentSessionStore* store) {
  if (store_ == store) return;
  store_ = store;
  if (store_) watchStore();
  Q_EMIT stateChanged();
}

void AgentScreen::watchStore() {
  AgentSessionStore* s = store();
  // Asking for the same store again is a no-op, which lets appear() call this each time without
  // doubling the connection.
  if (watchedStore_ == s) return;
  disconnect(watchedStoreConnection_);
  watchedStore_ = s;
  watchedStoreConnection_ =
      connect(s, &AgentSessionStore::keptUnreadableFileChanged, this, &AgentScreen::historyNoticeChanged);
  Q_EMIT historyNoticeChanged();
}

QString AgentScreen::unreadableHistoryFile() const {
  // Empty until watchStore() has run, since reading the notice does not itself reach for a store.
  return watchedStore_ ? watchedStore_->keptUnreadableFile() : QString();
}

void AgentScreen::dismissHistoryNotice() {
  if (watchedStore_) watchedStore_->dismissUnreadableFile();
}

AgentUpdater& AgentScreen::updater() const {
  AgentUpdater& u = updater_ ? *updater_ : AgentUpdater::shared();
  // Connects on first use, and again when the updater in use is no longer the connected one, so
  // the getters below also set up the signals that keep their values fresh.
  if (connectedUpdater_ != &u) connectUpdater();
  return u;
}

void AgentScreen::connectUpdater() const {
  // The const getters reach this through updater(), but connecting needs a non-const receiver,
  // hence the cast. Old connections go first, so a replaced updater can no longer signal this
  // screen.
  auto* self = const_cast<AgentScreen*>(this);
  for (const auto& c : std::as_const(self->updaterConnections_)) disconnect(c);
  self->updaterConnections_.clear();
  AgentUpdater* u = updater_ ? updater_.data() : &AgentUpdater::shared();
  connectedUpdater_ = u;
  self->updaterConnections_ << connect(u, &AgentUpdater::stateChanged, self, &AgentScreen::stateChanged);
  self->updaterConnections_ << connect(u, &AgentUpdater::progressChanged, self, &AgentScreen::measure);
}

AgentSessionStore* AgentScreen::store() const { return store_ ? store_.data() : &AgentSessionStore::shared(); }

void AgentScreen::setViewModel(AgentViewModel* viewModel) {
  if (viewModel_ == viewModel) return;
  for (const auto& c : std::as_const(connections_)) disconnect(c);
  connections_.clear();
  // The old view model loses its callbacks before the new one gets them, so two view models never
  // share this composer's files.
  if (viewModel_) viewModel_->setAttachmentSource({}, {});
  viewModel_ = viewModel;
  if (viewModel_) {
    AgentMessageListModel* messages = viewModel_->messageModel();
    connections_ << connect(messages, &AgentMessageListModel::countChanged, this, &AgentScreen::stateChanged);
    // A reset from one list to another of equal length raises no countChanged, so the reset is
    // followed as well.
    connections_ << connect(messages, &QAbstractItemModel::modelReset, this, &AgentScreen::stateChanged);
    connections_ << connect(viewModel_, &AgentViewModel::runsChanged, this, &AgentScreen::refreshBackgroundTasks);
    // Which runs count as background depends on the session being shown, so a switch of session
    // rebuilds the chips even when no run changed.
    connections_ << connect(viewModel_, &AgentViewModel::sessionIdChanged, this, &AgentScreen::refreshBackgroundTasks);
    for (auto signal : {&AgentViewModel::currentInputChanged, &AgentViewModel::generatingChanged})
      connections_ << connect(viewModel_, signal, this, &AgentScreen::composerChanged);
    // This composer's files are what a send hands to the agent.
    std::weak_ptr<bool> alive = alive_;
    // Both callbacks capture `this` but test the shared flag first, so a call that comes after the
    // screen's end returns an empty list or does nothing.
    viewModel_->setAttachmentSource(
        [this, alive] { return alive.lock() && *alive.lock() ? files_ : QList<AgentAttachment>(); },
        [this, alive] {
          if (!alive.lock() || !*alive.lock()) return;
          files_.clear();
          refreshAttachments();
        });
  }
  refreshBackgroundTasks();
  Q_EMIT viewModelChanged();
  Q_EMIT stateChanged();
  Q_EMIT composerChanged();
}

// ---- state ------------------------------------------------------------------

AgentScreen::State AgentScreen::state() const {
  // An update in progress wins over missing files, so a first install shows Installing rather than
  // Setup, and so does an update over an existing install.
  const AgentUpdater& u = updater();
  if (!u.hasBinaries() && !u.isUpdating()) return State::Setup;
  if (u.isUpdating()) return State::Installing;
  return State::Conversation;
}

bool AgentScreen::showBanner() const { return state() == State::Conversation && updater().updateAvailable(); }

bool AgentScreen::showWelcome() const { return !viewModel_ || viewModel_->messages().isEmpty(); }

QString AgentScreen::versionSummary() const {
  const AgentUpdater& u = updater();
  const QString local = u.localVersion() ? u.localVersion()->zudovada : QStringLiteral("неизвестно");
  const QString remote = u.remoteVersion() ? u.remoteVersion()->zudovada : QStringLiteral("новая версия");
  return QStringLiteral("ZudoVada ") + local + QStringLiteral(" -> ") + remote;
}

QString AgentScreen::updateError() const { return updater().installError(); }

// A negative progress marks a phase without a download to measure; 0 already counts as
// downloading.
bool AgentScreen::installPhase() const { return updater().downloadProgress() < 0; }

QString AgentScreen::installText() const {
  const QString& status = updater().statusText();
  return status.isEmpty() ? QStringLiteral("Установка...") : status;
}

std::optional<DownloadFigures> DownloadFigures::measure(qint64 size, qint64 total) {
  // Without a known total or any bytes there is nothing to show, and measure() on the screen then
  // keeps its earlier figures.
  if (total < 1 || size <= 0) return std::nullopt;
  // For 50,000,000 of 200,000,000 bytes this gives 50, 200 and 0.25, shown as "50 / 200 МБ" and
  // "25%". The fraction stops at 0.99, so a full or overshooting size reads "99%".
  return DownloadFigures{double(size) / kBytesPerMB, double(total) / kBytesPerMB,
                         std::min(0.99, double(size) / double(total))};
}

QString DownloadFigures::text() const {
  if (downloadedMB <= 0) return QStringLiteral("Подготовка...");
  return QStringLiteral("Скачивание... ") + QString::number(downloadedMB, 'f', 0) + QStringLiteral(" / ") +
         QString::number(totalMB, 'f', 0) + QStringLiteral(" МБ");
}

QString DownloadFigures::percentText() const { return QString::number(fraction * 100, 'f', 0) + QLatin1Char('%'); }

QString AgentScreen::downloadText() const { return figures_.text(); }

QString AgentScreen::percentText() const { return figures_.percentText(); }

void AgentScreen::measure() {
  // The updater looks at the archive's size as curl writes it; the screen
  // takes its figures from there while a download runs.
  const AgentUpdater& u = updater();
  if (u.isUpdating() && u.downloadingFilePath())
    if (const auto figures = DownloadFigures::measure(u.downloadedBytes(), u.downloadTotalBytes())) figures_ = *figures;
  // Sent even when the figures stay the same, because the install phase and status text are read
  // straight from the updater.
  Q_EMIT progressChanged();
}

// ---- actions ----------------------------------------------------------------

void AgentScreen::appear() {
  // The store is watched before the session is ensured, so a notice raised during that call is not
  // missed.
  watchStore();
  if (viewModel_) viewModel_->ensureActiveSession();
  checkAfterReading();
}

QCoro::Task<void> AgentScreen::checkAfterReading() {
  QPointer<AgentScreen> self(this);
  QPointer<AgentUpdater> u(&updater());
  // version.json and the runtime's files are read off the window's thread.
  co_await u->refreshLocalVersion();
  if (!self || !u || !u->hasBinaries()) co_return;
  co_await u->checkForUpdates();
}

void AgentScreen::install() {
  AgentUpdater& u = updater();
  // A second request during a running install is dropped here, before prepareForInstall() can
  // disturb it.
  if (u.isUpdating()) return;
  u.prepareForInstall();
  runInstall();
}

QCoro::Task<void> AgentScreen::runInstall() {
  // No member is used after the wait, only this guarded pointer, so the screen may close while the
  // install goes on.
  QPointer<AgentUpdater> u(&updater());
  try {
    co_await u->downloadAndInstall();
  } catch (const std::exception& e) {
    // The updater keeps why, in Russian, for every screen that shows it.
    if (!u) co_return;
    logLine(u"❌ [AgentView] Agent install/update failed: %1", QString::fromUtf8(e.what()));
  }
}

void AgentScreen::openSession(const QString& sessionId) {
  if (AgentSessionStore* s = store()) s->setActiveSessionId(sessionId);
}

void AgentScreen::refreshBackgroundTasks() {
  QList<QVariantMap> rows;
  if (viewModel_)
    for (const BackgroundTaskInfo& info : viewModel_->backgroundGeneratingSessions())
      rows.append({{QStringLiteral("key"), info.sessionId},
                   {QStringLiteral("symbol"), agentdisplay::chipIcon(info.toolName)},
                   {QStringLiteral("label"), agentdisplay::chipLabel(info.toolName)},
                   {QStringLiteral("clock"), agentformat::clockText(info.elapsed)}});
  backgroundTasks_.setRows(rows);
  // A running timer is left alone, since start() would restart its interval and frequent run
  // changes could keep delaying the next tick.
  if (rows.isEmpty()) chipClock_.stop();
  else if (!chipClock_.isActive()) chipClock_.start();
}

// ---- composer ---------------------------------------------------------------

bool AgentScreen::isGenerating() const { return viewModel_ && viewModel_->isGenerating(); }

bool AgentScreen::canSend() const {
  if (!viewModel_ || viewModel_->isGenerating()) return false;
  // Files alone are enough to send; text made only of whitespace is not.
  return !viewModel_->currentInput().trimmed().isEmpty() || !files_.isEmpty();
}

void AgentScreen::send() {
  if (!canSend()) return;
  // The task holds a guarded pointer to the view model and not the screen, so it can outlive the
  // screen.
  QPointer<AgentViewModel> vm(viewModel_);
  detached([vm]() -> QCoro::Task<void> {
    if (vm) co_await vm->sendMessage();
  }, QStringLiteral("Send"));
}

void AgentScreen::stop() {
  QPointer<AgentViewModel> vm(viewModel_);
  detached([vm]() -> QCoro::Task<void> {
    if (vm) co_await vm->stop();
  }, QStringLiteral("Stop"));
}

void AgentScreen::addFiles(const QList<QUrl>& urls) { importFiles(urls); }

QCoro::Task<void> AgentScreen::importFiles(QList<QUrl> urls) {
  QPointer<AgentScreen> self(this);
  // `urls` is taken by value because the caller's list may be gone once this coroutine suspends.
  // URLs that are not local files are left out.
  QStringList paths;
  for (const QUrl& url : urls)
    if (url.isLocalFile()) paths.append(url.toLocalFile());
  // The file system is queried off the window's thread, so a slow disk does not freeze the screen;
  // the lambda copies `paths` and touches no member.
  auto looking = runInBackground([paths] {
    QList<AgentAttachment> found;
    QMimeDatabase mimes;
    for (const QString& path : paths) {
      const QFileInfo info(path);
      // Folders and paths that do not exist are dropped here without a message.
      if (!info.isFile()) continue;
      // MatchExtension takes the type from the file name alone, so no file contents are read.
      found.append(AgentAttachment::make(info.fileName(), info.absoluteFilePath(),
                                         mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension).name(),
                                         info.size()));
    }
    return found;
  });
  const QList<AgentAttachment> found = co_await std::move(looking);
  if (!self) co_return;
  for (const AgentAttachment& a : found) {
    // Compared after the wait, against the list as it is now and including files added by earlier
    // turns of this loop: the same path twice in one drop is attached once.
    const bool already = std::any_of(files_.cbegin(), files_.cend(),
                                     [&](const AgentAttachment& f) { return f.localPath == a.localPath; });
    if (!already) files_.append(a);
  }
  refreshAttachments();
}

void AgentScreen::removeFile(const QString& id) {
  files_.removeIf([&](const AgentAttachment& a) { return a.id == id; });
  refreshAttachments();
}

void AgentScreen::refreshAttachments() {
  QList<QVariantMap> rows;
  for (const AgentAttachment& a : std::as_const(files_))
    rows.append({{QStringLiteral("key"), a.id},
                 {QStringLiteral("filename"), a.filename},
                 {QStringLiteral("iconName"), a.iconName()}});
  attachments_.setRows(rows);
  // canSend() depends on whether files are attached, so adding, removing or clearing them must
  // reach the composer as well as the rows.
  Q_EMIT composerChanged();
}

}  // namespace zorva
