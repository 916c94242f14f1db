#pragma once

#include "agent/AgentSessionRecords.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <optional>

namespace zorva {

class AgentProjectStore;
class Clock;

// The local agent's conversations, kept in sessions.json in the agent folder.
// Lives on the UI thread; the file is read once at start and every change is
// written behind, in order, on a writer thread of its own. The read is that
// thread's first job and changes made before it has been merged are saved
// only after it, so nothing written early can replace the stored history.
// A file that cannot be read (one bad field makes the whole file unreadable)
// is moved aside with a time stamp as it is found, never overwritten, and the
// store tells where it was kept until the user has closed the notice, at the
// starts that follow too (a record beside the file). The file, and the
// folder it is in, are the owner's alone. The shared store writes out what is
// pending when the application quits.
class AgentSessionStore : public QObject {
  Q_OBJECT
  // Where the history that could not be read was kept; empty when nothing
  // is to be told (or once it was).
  Q_PROPERTY(QString keptUnreadableFile READ keptUnreadableFile NOTIFY keptUnreadableFileChanged)
 public:
  // What the read of the file found.
  struct LoadResult {
    bool missing = false;
    std::optional<QString> error;
    QList<AgentSession> sessions;
    // The unreadable file's new path, once moved aside; or, when the file
    // was read, the one an earlier start kept and the user has not seen yet.
    QString keptAs;
  };

  static inline const QString defaultTitle = QStringLiteral("Новая сессия");

  static AgentSessionStore& shared();
  // `storePath` is sessions.json; `projects` receives sessions without a folder.
  AgentSessionStore(QString storePath, AgentProjectStore& projects, Clock& clock, QObject* parent = nullptr);
  ~AgentSessionStore() override;

  const QList<AgentSession>& sessions() const { return sessions_; }
  const QString& activeSessionId() const { return activeSessionId_; }
  void setActiveSessionId(const QString& id);
  std::optional<AgentSession> activeSession() const;
  bool isLoaded() const { return loaded_; }
  QString keptUnreadableFile() const { return keptUnreadableFile_; }
  // The user has seen where the unreadable history was kept.
  Q_INVOKABLE void dismissUnreadableFile();

  AgentSession createSession(const std::optional<QString>& projectId);
  QList<AgentSession> sessions(const QString& projectId) const;
  QList<AgentSession> generalSessions() const;
  void addMessage(const QString& sessionId, const StoredAgentMessage& message);
  void toggleFavorite(const QString& sessionId);
  void deleteSession(const QString& id);

  void save();
  // Blocks until the file has been read and merged and every write has
  // reached the disk: for tests and the end of the process only.
  void waitForPendingWrites();

 Q_SIGNALS:
  void sessionsChanged();
  void activeSessionIdChanged();
  void loadedChanged();
  void keptUnreadableFileChanged();

 private:
  // Reads the file on the writer thread; sessions made before the read has
  // been merged stay in front of the stored ones.
  void load();
  void applyLoadResult();
  void migrateOrphanSessions();

  QString storePath_;
  AgentProjectStore& projects_;
  Clock& clock_;
  QList<AgentSession> sessions_;
  QString activeSessionId_;
  bool loaded_ = false;
  QString keptUnreadableFile_;
  // A change was made before the read was merged: saved right after the merge.
  bool saveAfterLoad_ = false;
  // Handed from the writer thread to the UI thread (queued, or after a wait).
  std::shared_ptr<std::optional<LoadResult>> loadResult_;
  // Set when the file could not be read; the writer moves that file aside
  // before its next write and clears it once the move worked.
  std::shared_ptr<std::atomic<bool>> moveAsideBeforeWrite_ = std::make_shared<std::atomic<bool>>(false);
  QThreadPool writer_;
};

}  // namespace zorva
