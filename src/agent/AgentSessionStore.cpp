#include "agent/AgentSessionStore.h"

#include "agent/AgentPaths.h"
#include "agent/AgentProjectStore.h"
#include "designsystem/TextGraphemes.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTimeZone>
#include <QUuid>

#include <utility>

namespace zorva {

namespace {

QDateTime nowFrom(const Clock& clock) {
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(clock.now() * 1000.0), QTimeZone::utc());
}

using LoadResult = AgentSessionStore::LoadResult;

LoadResult readSessions(const QString& path) {
  LoadResult result;
  QFile file(path);
  if (!file.exists()) {
    result.missing = true;
    return result;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    result.error = file.errorString();
    return result;
  }
  try {
    result.sessions = json::decodeBytes<QList<AgentSession>>(file.readAll());
  } catch (const json::DecodeError& e) {
    result.error = e.message();
  }
  return result;
}

// The temporary files of writes that never finished (the process ended in the
// middle of one): ".sessions.json." followed by six characters.
void removeUnfinishedWrites(const QString& path) {
  const QFileInfo info(path);
  const QString prefix = QStringLiteral(".") + info.fileName() + QStringLiteral(".");
  QDir folder = info.absoluteDir();
  const QStringList names =
      folder.entryList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : names) {
    if (folder.remove(name)) logLine(u"[AgentSessionStore] Removed an unfinished write: %1", name);
  }
}

// Beside the store: where its unreadable file was kept, while the user has
// not closed the notice, so a start that did not show it tells it again.
QString noticePath(const QString& storePath) { return storePath + QStringLiteral(".notice"); }

// On the writer thread.
void rememberNotice(const QString& storePath, const QString& keptAs) {
  try {
    writeFileAtomically(noticePath(storePath), keptAs.toUtf8(), ownerOnlyFile);
  } catch (const FileError& error) {
    logLine(u"[AgentSessionStore] Cannot keep the notice for the next start: %1", error.description());
  }
}

// The kept file an earlier run told of and the user has not yet seen; the
// record is dropped once that file is gone.
QString untoldNotice(const QString& storePath) {
  QFile file(noticePath(storePath));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QString keptAs = QString::fromUtf8(file.read(4096)).trimmed();
  file.close();
  // Only a file the store itself kept beside it.
  const bool ours = QFileInfo(keptAs).absolutePath() == QFileInfo(storePath).absolutePath() &&
                    QFileInfo(keptAs).fileName().startsWith(QFileInfo(storePath).fileName() + QStringLiteral(".unreadable-"));
  if (ours && QFileInfo(keptAs).isFile()) return keptAs;
  QFile::remove(noticePath(storePath));
  return {};
}

}  // namespace

AgentSessionStore& AgentSessionStore::shared() {
  static AgentSessionStore* store = [] {
    auto* made = new AgentSessionStore(AgentPaths::agentDirectory() + QStringLiteral("/sessions.json"),
                                       AgentProjectStore::shared(), Clock::system());
    // The store lives as long as the process: the last change must reach
    // the disk before the process ends, not be cut off in the middle.
    if (QCoreApplication* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, made, [made] { made->waitForPendingWrites(); });
    return made;
  }();
  return *store;
}

AgentSessionStore::AgentSessionStore(QString storePath, AgentProjectStore& projects, Clock& clock, QObject* parent)
    : QObject(parent), storePath_(std::move(storePath)), projects_(projects), clock_(clock) {
  writer_.setMaxThreadCount(1);
  try {
    ensurePrivateDirectory(QFileInfo(storePath_).absolutePath(),
                           QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
  } catch (const FileError&) {
    // The read then finds no file, and the first write says why it failed.
  }
  load();
}

AgentSessionStore::~AgentSessionStore() { writer_.waitForDone(); }

void AgentSessionStore::setActiveSessionId(const QString& id) {
  if (activeSessionId_ == id) return;
  activeSessionId_ = id;
  Q_EMIT activeSessionIdChanged();
}

std::optional<AgentSession> AgentSessionStore::activeSession() const {
  if (activeSessionId_.isEmpty()) return std::nullopt;
  for (const AgentSession& s : sessions_)
    if (s.id == activeSessionId_) return s;
  return std::nullopt;
}

void AgentSessionStore::load() {
  const QString path = storePath_;
  const QString aside = path + QStringLiteral(".unreadable-") +
                        nowFrom(clock_).toString(QStringLiteral("yyyyMMdd-HHmmss"));
  auto result = std::make_shared<std::optional<LoadResult>>();
  loadResult_ = result;
  // The writer's first job: every save queues behind it, so the read always
  // sees the file as the previous run left it. The store outlives the job
  // (its destructor waits for the writer), and a call queued to a store that
  // is gone is dropped.
  writer_.start([this, path, aside, result] {
    removeUnfinishedWrites(path);
    // An earlier version wrote it readable by all.
    makeFilePrivate(path);
    *result = readSessions(path);
    // Kept beside the new file from the start: the user is told where until
    // the notice is closed, at this start or a later one.
    if ((*result)->error && QFile::rename(path, aside)) {
      (*result)->keptAs = aside;
      rememberNotice(path, aside);
    } else if (!(*result)->error) {
      (*result)->keptAs = untoldNotice(path);
    }
    QMetaObject::invokeMethod(this, [this] { applyLoadResult(); }, Qt::QueuedConnection);
  });
}

void AgentSessionStore::dismissUnreadableFile() {
  if (keptUnreadableFile_.isEmpty()) return;
  keptUnreadableFile_.clear();
  Q_EMIT keptUnreadableFileChanged();
  writer_.start([path = storePath_] { QFile::remove(noticePath(path)); });
}

void AgentSessionStore::applyLoadResult() {
  if (loaded_ || !loadResult_ || !loadResult_->has_value()) return;
  LoadResult result = std::move(**loadResult_);
  loadResult_.reset();
  loaded_ = true;
  if (!result.error && !result.keptAs.isEmpty()) {
    keptUnreadableFile_ = result.keptAs;
    Q_EMIT keptUnreadableFileChanged();
  }
  if (result.error) {
    logLine(u"[AgentSessionStore] Failed to load: %1", *result.error);
    if (result.keptAs.isEmpty()) {
      moveAsideBeforeWrite_->store(true);
    } else {
      logLine(u"[AgentSessionStore] Unreadable file kept as %1", result.keptAs);
      keptUnreadableFile_ = result.keptAs;
      Q_EMIT keptUnreadableFileChanged();
    }
  } else if (!result.missing) {
    // Sessions made while the file was read stay in front.
    QList<AgentSession> merged = sessions_;
    for (const AgentSession& stored : std::as_const(result.sessions)) {
      const bool known = std::any_of(merged.cbegin(), merged.cend(), [&](const AgentSession& s) { return s.id == stored.id; });
      if (!known) merged.append(stored);
    }
    // One empty session is kept (the first); later empty ones are dropped.
    bool metEmpty = false, removed = false;
    QList<AgentSession> kept;
    for (const AgentSession& s : std::as_const(merged)) {
      if (s.messages.isEmpty()) {
        if (metEmpty) {
          removed = true;
          continue;
        }
        metEmpty = true;
      }
      kept.append(s);
    }
    sessions_ = kept;
    if (metEmpty || removed) saveAfterLoad_ = true;
    Q_EMIT sessionsChanged();
    migrateOrphanSessions();
  }
  if (std::exchange(saveAfterLoad_, false)) save();
  Q_EMIT loadedChanged();
}

void AgentSessionStore::migrateOrphanSessions() {
  const QList<AgentProject>& folders = projects_.projects();
  if (folders.isEmpty() || sessions_.isEmpty()) return;
  bool changed = false;
  for (AgentSession& s : sessions_) {
    if (s.projectId) continue;
    s.projectId = folders.first().id;
    changed = true;
  }
  if (!changed) return;
  saveAfterLoad_ = true;
  Q_EMIT sessionsChanged();
}

AgentSession AgentSessionStore::createSession(const std::optional<QString>& projectId) {
  const QString wanted = projectId.value_or(QString());
  for (const AgentSession& s : std::as_const(sessions_)) {
    if (s.messages.isEmpty() && s.projectId.value_or(QString()) == wanted) {
      setActiveSessionId(s.id);
      return s;
    }
  }
  AgentSession session;
  session.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  session.title = defaultTitle;
  session.createdAt = session.updatedAt = nowFrom(clock_);
  if (!wanted.isEmpty()) session.projectId = wanted;
  sessions_.prepend(session);
  setActiveSessionId(session.id);
  save();
  Q_EMIT sessionsChanged();
  return session;
}

QList<AgentSession> AgentSessionStore::sessions(const QString& projectId) const {
  QList<AgentSession> out;
  for (const AgentSession& s : sessions_)
    if (s.projectId == projectId) out.append(s);
  return out;
}

QList<AgentSession> AgentSessionStore::generalSessions() const {
  QList<AgentSession> out;
  for (const AgentSession& s : sessions_)
    if (!s.projectId) out.append(s);
  return out;
}

void AgentSessionStore::addMessage(const QString& sessionId, const StoredAgentMessage& message) {
  const auto it = std::find_if(sessions_.begin(), sessions_.end(), [&](const AgentSession& s) { return s.id == sessionId; });
  if (it == sessions_.end()) return;
  AgentSession session = *it;
  sessions_.erase(it);
  session.messages.append(message);
  session.lastMessage = design::truncateGraphemes(message.text, 100);
  session.updatedAt = nowFrom(clock_);
  if (session.title == defaultTitle && message.role == QLatin1String("user"))
    session.title = design::truncateGraphemes(message.text, 40);
  sessions_.prepend(session);
  save();
  Q_EMIT sessionsChanged();
}

void AgentSessionStore::toggleFavorite(const QString& sessionId) {
  for (AgentSession& s : sessions_) {
    if (s.id != sessionId) continue;
    s.isFavorite = !s.isFavorite;
    save();
    Q_EMIT sessionsChanged();
    return;
  }
}

void AgentSessionStore::deleteSession(const QString& id) {
  sessions_.removeIf([&](const AgentSession& s) { return s.id == id; });
  if (activeSessionId_ == id) setActiveSessionId(sessions_.isEmpty() ? QString() : sessions_.first().id);
  save();
  Q_EMIT sessionsChanged();
}

void AgentSessionStore::save() {
  // Before the stored sessions are merged in, a write would replace them.
  if (!loaded_) {
    saveAfterLoad_ = true;
    return;
  }
  const QByteArray bytes = QJsonDocument(json::encode(sessions_).toArray()).toJson(QJsonDocument::Indented);
  const QString path = storePath_;
  const auto moveAside = moveAsideBeforeWrite_;
  const QString aside = path + QStringLiteral(".unreadable-") +
                        nowFrom(clock_).toString(QStringLiteral("yyyyMMdd-HHmmss"));
  writer_.start([this, bytes, path, moveAside, aside] {
    try {
      // One bad record must not wipe the user's history: keep the file that
      // could not be read (nor moved when it was read) beside the new one.
      if (moveAside->load() && QFile::exists(path)) {
        if (!QFile::rename(path, aside)) throw FileError(QStringLiteral("Cannot move %1 aside").arg(path));
        logLine(u"[AgentSessionStore] Unreadable file kept as %1", aside);
        rememberNotice(path, aside);
        QMetaObject::invokeMethod(this, [this, aside] {
          keptUnreadableFile_ = aside;
          Q_EMIT keptUnreadableFileChanged();
        }, Qt::QueuedConnection);
      }
      moveAside->store(false);
      writeFileAtomically(path, bytes, ownerOnlyFile);
    } catch (const FileError& error) {
      logLine(u"[AgentSessionStore] Failed to save: %1", error.description());
    }
  });
}

void AgentSessionStore::waitForPendingWrites() {
  writer_.waitForDone();
  // The read is done: merge it now (and queue what that saves) rather than
  // wait for the event loop, which may not run again.
  applyLoadResult();
  writer_.waitForDone();
}

}  // namespace zorva
