#pragma once

#include "json/Json.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace zorva {

class Clock;
class UserDefaults;

// A folder on the user's disk in which the agent works.
struct AgentProject {
  QString id;
  QString path;
  QString displayName;
  // Seconds since 2001-01-01 00:00:00 UTC, as stored.
  double createdAt = 0;

  static AgentProject fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const AgentProject&) const = default;
};

// The user's agent folders, in the order they were added, kept in the
// settings store. Each folder also keeps a bookmark: on this platform the
// folder's absolute path as it was when added, checked on every read, so a
// folder that is gone falls back to the listed path. When the list is empty
// at start, the default folder (Documents/DedavUR) is created and added.
// Lives on the UI thread.
class AgentProjectStore : public QObject {
  Q_OBJECT
 public:
  static inline const QString storageKey = QStringLiteral("agent.projects");
  static inline const QString bookmarkKeyPrefix = QStringLiteral("agentProjectBookmark_");

  static AgentProjectStore& shared();
  // `documentsFolder` gives the user's documents folder.
  AgentProjectStore(UserDefaults& defaults, Clock& clock, std::function<QString()> documentsFolder,
                    QObject* parent = nullptr);

  const QList<AgentProject>& projects() const { return projects_; }
  void addProject(const QString& folder);
  // The id is taken by value: a caller may name it from projects() itself.
  void removeProject(QString id);
  // The folder to work in: the bookmarked folder when it is still there,
  // else the listed path.
  QString resolveBookmark(const AgentProject& project);

  static QString defaultDocumentsFolder();

 Q_SIGNALS:
  void projectsChanged();

 private:
  void load();
  void ensureDefaultProject();
  void save();
  static std::optional<QByteArray> makeBookmark(const QString& folder);

  UserDefaults& defaults_;
  Clock& clock_;
  std::function<QString()> documentsFolder_;
  QList<AgentProject> projects_;
};

}  // namespace zorva
