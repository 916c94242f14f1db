#pragma once

#include "cache/DataCacheManager.h"
#include "chatviewmodel/ChatListModel.h"
#include "projects/ProjectRecords.h"
#include "projectsviewmodel/ProjectListModel.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class APIClient;
class Clock;
class UserDefaults;
struct Notification;

// The projects of one window: the list of the current account or
// organization, the project last fetched in full, the chats of projects, and
// the progress, error and upload state the screens show. Cached lists show at
// once; loads refresh them. An organization switch empties everything and
// reloads; a reply that was asked for under another organization is dropped.
//
// Every operation runs on the main thread, catches its own failures (a log
// line and the fixed text in `error`) and re-checks after each await that the
// view model still exists.
class ProjectsViewModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(zorva::ProjectListModel* projects READ projectsModel CONSTANT)
  Q_PROPERTY(QVariantMap selectedProject READ selectedProjectVariant NOTIFY selectedProjectChanged)
  Q_PROPERTY(zorva::ChatListModel* projectChats READ projectChatsModel CONSTANT)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
  Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
  Q_PROPERTY(QString uploadingFileName READ uploadingFileNameText NOTIFY uploadingFileNameChanged)

 public:
  static constexpr double reuseWindowSeconds = 30;

  struct Dependencies {
    APIClient* api = nullptr;             // default: the shared API client
    DataCacheManager* cache = nullptr;    // default: the shared data cache
    UserDefaults* defaults = nullptr;     // default: the standard settings
    Clock* clock = nullptr;               // default: the system clock
  };

  explicit ProjectsViewModel(QObject* parent = nullptr);
  ProjectsViewModel(Dependencies deps, QObject* parent = nullptr);
  ~ProjectsViewModel() override;

  // ---- state ----
  ProjectListModel* projectsModel() { return &projects_; }
  const QList<Project>& projects() const { return projects_.projects(); }
  const std::optional<Project>& selectedProject() const { return selectedProject_; }
  QVariantMap selectedProjectVariant() const;
  ChatListModel* projectChatsModel() { return &projectChats_; }
  const QList<Chat>& projectChats() const { return projectChats_.chats(); }
  // The project whose chats `projectChats` holds (the last one loaded).
  std::optional<qint64> projectChatsProjectId() const { return projectChatsProjectId_; }
  const QHash<qint64, QList<Chat>>& chatsByProjectId() const { return chatsByProjectId_; }
  bool isLoading() const { return isLoading_; }
  const std::optional<QString>& error() const { return error_; }
  QString errorText() const { return error_.value_or(QString()); }
  const std::optional<QString>& uploadingFileName() const { return uploadingFileName_; }
  QString uploadingFileNameText() const { return uploadingFileName_.value_or(QString()); }
  std::optional<double> lastProjectsLoadTime() const { return lastProjectsLoadTime_; }

  // ---- operations (none throws) ----
  QCoro::Task<void> loadProjects(bool force);
  QCoro::Task<std::optional<Project>> createProject(QString name, std::optional<QString> description,
                                                    std::optional<QString> instructions);
  // Absent arguments leave the field unchanged.
  QCoro::Task<std::optional<Project>> updateProject(Project project, std::optional<QString> name,
                                                    std::optional<QString> description,
                                                    std::optional<QString> instructions);
  QCoro::Task<void> deleteProject(Project project);
  QCoro::Task<void> loadProject(qint64 projectId);
  QCoro::Task<void> loadProjectChats(qint64 projectId);
  // Only a local file is read and sent; the document is filed under
  // `originalName` when given, else the file's own name.
  QCoro::Task<void> uploadDocument(Project project, QUrl fileURL, std::optional<QString> originalName);
  QCoro::Task<void> deleteDocument(Project project, qint64 documentId);

  // ---- starters for views ----
  Q_INVOKABLE void refreshProjects(bool force);
  Q_INVOKABLE void renameProject(qint64 projectId, const QString& name);
  Q_INVOKABLE void deleteProjectById(qint64 projectId);
  Q_INVOKABLE void loadProjectChatsById(qint64 projectId);
  Q_INVOKABLE QVariantMap projectById(qint64 projectId) const;
  Q_INVOKABLE QVariantList chatsOfProject(qint64 projectId) const;

  std::optional<Project> findProject(qint64 projectId) const;

  static std::optional<Project> projectFromVariant(const QVariantMap& map);

 Q_SIGNALS:
  // The list changed in any way (load, create, update, delete, clearing).
  void projectsChanged();
  void selectedProjectChanged();
  void projectChatsChanged();
  void chatsByProjectIdChanged();
  void isLoadingChanged();
  void errorChanged();
  void uploadingFileNameChanged();

 private:
  void loadCachedData();
  void showStoredLists(const DataCacheManager::StoredLists& stored);
  void observeNotifications();
  void handleOrganizationChange();
  void handleProjectChatCreated(const Notification& n);
  void handleProjectChatDeleted(const Notification& n);

  std::optional<QString> currentOrgId() const;
  QString basePath() const;
  // What a request remembers of the moment it started: the organization in
  // force (and how many switches came before) and the path it was sent to.
  struct RequestScope {
    quint64 epoch = 0;
    std::optional<QString> orgId;
    QString base;
  };
  RequestScope requestScope() const;
  // Whether the organization in force is still the one a request started under.
  bool isStale(const RequestScope& scope) const;
  // An operation with the shared progress starts (isLoading on, error cleared)
  // and, when it fails, ends with its log line and fixed text.
  RequestScope beginTracked();
  void failTracked(const QString& what, const std::exception& e, const QString& text);

  void setProjectsList(const QList<Project>& projects);
  void setSelectedProject(const std::optional<Project>& project);
  void setProjectChats(const QList<Chat>& chats, std::optional<qint64> projectId);
  void setChatsOfProject(qint64 projectId, const QList<Chat>& chats);
  void clearChatsByProjectId();
  void setIsLoading(bool on);
  void setError(const std::optional<QString>& text);
  void setUploadingFileName(const std::optional<QString>& name);

  APIClient* api_ = nullptr;
  DataCacheManager* cache_ = nullptr;
  UserDefaults* defaults_ = nullptr;
  Clock* clock_ = nullptr;

  ProjectListModel projects_;
  std::optional<Project> selectedProject_;
  ChatListModel projectChats_;
  std::optional<qint64> projectChatsProjectId_;
  QHash<qint64, QList<Chat>> chatsByProjectId_;
  bool isLoading_ = false;
  std::optional<QString> error_;
  std::optional<QString> uploadingFileName_;

  std::optional<double> lastProjectsLoadTime_;
  std::optional<QString> lastFetchOrgId_;
  QSet<qint64> loadingProjectChatsIds_;
  QSet<qint64> deletingDocumentIds_;
  quint64 orgEpoch_ = 0;
  int listLoadsInFlight_ = 0;
  QList<QMetaObject::Connection> observers_;
};

}  // namespace zorva
