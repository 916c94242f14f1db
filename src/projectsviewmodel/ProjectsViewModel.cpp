/*
 * Keeps the projects, the selected project and the chats of each project in step with the service,
 * the cache and the app's notifications. Cached lists show first and the service's replies then
 * replace them. Requests for projects and chats take a scope (epoch, organization, base path)
 * before they are sent, and the reply is checked against it, so that data of a previous
 * organization stays out of the lists. The coroutines hold a QPointer to the view model and test
 * it after each wait, since the object may be destroyed while they are suspended.
 */
#include "projectsviewmodel/ProjectsViewModel.h"

#include "api/APIClient.h"
#include "cache/DataCacheManager.h"
#include "chat/ErrorText.h"
#include "platform/Clock.h"
#include "platform/Background.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "projects/ProjectCalls.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <stdexcept>

namespace zorva {

namespace {

// Text for the log only.
QString orgText(const std::optional<QString>& id) { return id.value_or(QStringLiteral("personal")); }

// Accepts integer types alone. A chat id sent as a string or a double is refused, although
// QVariant could convert it, and handleProjectChatDeleted then ignores the message.
bool holdsInteger(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return true;
    default:
      return false;
  }
}

}  // namespace

ProjectsViewModel::ProjectsViewModel(QObject* parent) : ProjectsViewModel(Dependencies{}, parent) {}

// A dependency left null falls back to its shared instance. The pointers are not owned, so an
// object passed in must outlive the view model and the calls it has started.
ProjectsViewModel::ProjectsViewModel(Dependencies deps, QObject* parent)
    : QObject(parent),
      api_(deps.api ? deps.api : &APIClient::shared()),
      cache_(deps.cache ? deps.cache : &DataCacheManager::shared()),
      defaults_(deps.defaults ? deps.defaults : &UserDefaults::standard()),
      clock_(deps.clock ? deps.clock : &Clock::system()) {
  // Observation can start first because the handlers are queued: they run from the event loop,
  // after the constructor has returned.
  observeNotifications();
  loadCachedData();
}

ProjectsViewModel::~ProjectsViewModel() {
  for (const auto& c : observers_) QObject::disconnect(c);
}

// ---- construction ----

void ProjectsViewModel::observeNotifications() {
  // The lambdas hold this pointer instead of `this` and test it twice, at the post and in the
  // queued turn, as the view model may go away in between. The notification is copied into the
  // queued call because the reference is only good during the post.
  QPointer<ProjectsViewModel> self(this);
  auto later = [self](void (ProjectsViewModel::*handler)(const Notification&)) {
    return [self, handler](const Notification& n) {
      if (!self) return;
      // The work runs in a later turn of the main thread, never inside the post.
      QMetaObject::invokeMethod(
          self.data(), [self, handler, n] { if (self) (self.data()->*handler)(n); }, Qt::QueuedConnection);
    };
  };
  auto& center = NotificationCenter::defaultCenter();
  // Only the clearing and reloading are queued. The epoch goes up inside the post itself, so a
  // reply handled before that later turn already counts as stale.
  observers_.append(center.observe(notifications::organizationDidChange, this, [self](const Notification&) {
    if (!self) return;
    // Replies still on their way belong to the old organization.
    ++self->orgEpoch_;
    QMetaObject::invokeMethod(
        self.data(), [self] { if (self) self->handleOrganizationChange(); }, Qt::QueuedConnection);
  }));
  observers_.append(
      center.observe(notifications::projectChatCreated, this, later(&ProjectsViewModel::handleProjectChatCreated)));
  observers_.append(
      center.observe(notifications::projectChatDeleted, this, later(&ProjectsViewModel::handleProjectChatDeleted)));
}

void ProjectsViewModel::loadCachedData() {
  // What the cache has in memory shows at once, without a wait. Chats are gathered for all
  // projects first and signalled once, not once per project.
  if (const auto cached = cache_->memoryCachedProjects()) {
    setProjectsList(*cached);
    bool allInMemory = true;
    for (const Project& p : *cached) {
      if (auto chats = cache_->memoryCachedProjectChats(p.id)) chatsByProjectId_.insert(p.id, *chats);
      else allInMemory = false;
    }
    if (!chatsByProjectId_.isEmpty()) Q_EMIT chatsByProjectIdChanged();
    // The stored read is skipped only when the project list and the chats of each project were in
    // memory. One missing chat list is enough to start it, and it then covers all of them.
    if (allInMemory) return;
  }
  // Thousands of projects' lists are read off the window's thread, in one go.
  [](QPointer<ProjectsViewModel> self, DataCacheManager* cache) -> QCoro::Task<void> {
    // `self` and `cache` are parameters, not captures: the lambda object is gone after the first
    // suspension, while parameters are copied into the coroutine's frame.
    const DataCacheManager::StoredLists stored = co_await cache->loadStoredLists(DataCacheManager::StoredKind::projects);
    if (self) self->showStoredLists(stored);
  }(this, cache_);
}

// What the service sent meanwhile is newer: only what is still missing shows.
void ProjectsViewModel::showStoredLists(const DataCacheManager::StoredLists& stored) {
  // The load time is tested besides emptiness because the service may have answered with no
  // projects at all, and the stored list must not fill that in again.
  if (stored.projects && !lastProjectsLoadTime_ && projects().isEmpty()) setProjectsList(*stored.projects);
  bool added = false;
  for (auto it = stored.projectChats.cbegin(); it != stored.projectChats.cend(); ++it) {
    if (chatsByProjectId_.contains(it.key())) continue;
    chatsByProjectId_.insert(it.key(), it.value());
    added = true;
  }
  if (added) Q_EMIT chatsByProjectIdChanged();
}

// ---- small state setters ----

std::optional<QString> ProjectsViewModel::currentOrgId() const {
  auto id = defaults_->string(APIClient::currentOrganizationKey);
  // An empty stored id counts as no organization, so the comparisons in isStale and loadProjects
  // see a single form of it.
  if (id && id->isEmpty()) return std::nullopt;
  return id;
}

QString ProjectsViewModel::basePath() const { return projectcalls::basePath(*defaults_); }

// Snapshot for one request. Take it before the co_await of that request, or a switch during the
// wait goes unnoticed.
ProjectsViewModel::RequestScope ProjectsViewModel::requestScope() const { return {orgEpoch_, currentOrgId(), basePath()}; }

bool ProjectsViewModel::isStale(const RequestScope& scope) const {
  // Both parts are needed. The epoch catches a switch from A to B and back to A, where the ids
  // match again; the id catches a changed setting whose notification has not been posted yet.
  return scope.epoch != orgEpoch_ || scope.orgId != currentOrgId();
}

// Common start of creating, updating, deleting and loading a single project. Whoever calls it must
// lower the loading flag again, directly on success or through failTracked on an error.
ProjectsViewModel::RequestScope ProjectsViewModel::beginTracked() {
  setIsLoading(true);
  setError(std::nullopt);
  return requestScope();
}

// The log gets the exception's own text, while the page shows the fixed `text`.
void ProjectsViewModel::failTracked(const QString& what, const std::exception& e, const QString& text) {
  logLine(u"❌ [ProjectsViewModel] %1: %2", what, zorva::errorText(e));
  setError(text);
  setIsLoading(false);
}

void ProjectsViewModel::setProjectsList(const QList<Project>& projects) {
  projects_.setProjects(projects);
  Q_EMIT projectsChanged();
}

void ProjectsViewModel::setSelectedProject(const std::optional<Project>& project) {
  // Compared before the assignment, after which there would be no old value left. Two empty values
  // are equal, and the has_value test makes sure both sides exist before sameContent dereferences
  // them.
  const bool same = project.has_value() == selectedProject_.has_value() &&
                    (!project || project->sameContent(*selectedProject_));
  selectedProject_ = project;
  if (!same) Q_EMIT selectedProjectChanged();
}

QVariantMap ProjectsViewModel::selectedProjectVariant() const {
  return selectedProject_ ? ProjectListModel::projectToVariant(*selectedProject_) : QVariantMap();
}

void ProjectsViewModel::setProjectChats(const QList<Chat>& chats, std::optional<qint64> projectId) {
  // Recorded before the early return: two projects can both have an empty chat list, and the
  // notification handlers must still know which of them is on show.
  projectChatsProjectId_ = projectId;
  if (chats == projectChats_.chats()) return;
  projectChats_.setChats(chats);
  Q_EMIT projectChatsChanged();
}

void ProjectsViewModel::setChatsOfProject(qint64 projectId, const QList<Chat>& chats) {
  chatsByProjectId_.insert(projectId, chats);
  Q_EMIT chatsByProjectIdChanged();
}

void ProjectsViewModel::clearChatsByProjectId() {
  if (chatsByProjectId_.isEmpty()) return;
  chatsByProjectId_.clear();
  Q_EMIT chatsByProjectIdChanged();
}

void ProjectsViewModel::setIsLoading(bool on) {
  if (isLoading_ == on) return;
  isLoading_ = on;
  Q_EMIT isLoadingChanged();
}

void ProjectsViewModel::setError(const std::optional<QString>& text) {
  if (error_ == text) return;
  error_ = text;
  Q_EMIT errorChanged();
}

void ProjectsViewModel::setUploadingFileName(const std::optional<QString>& name) {
  if (uploadingFileName_ == name) return;
  uploadingFileName_ = name;
  Q_EMIT uploadingFileNameChanged();
}

// The selected project is the second choice because it can be open without being in the list. The
// result is a copy, so it stays valid when the list is replaced.
std::optional<Project> ProjectsViewModel::findProject(qint64 projectId) const {
  const int row = projects_.indexOfId(projectId);
  if (row >= 0) return projects_.projects().at(row);
  if (selectedProject_ && selectedProject_->id == projectId) return selectedProject_;
  return std::nullopt;
}

// Goes the opposite way to ProjectListModel::projectToVariant. An empty map or one that does not
// decode gives nullopt instead of an exception.
std::optional<Project> ProjectsViewModel::projectFromVariant(const QVariantMap& map) {
  if (map.isEmpty()) return std::nullopt;
  try {
    return Project::fromJson(json::Object(QJsonObject::fromVariantMap(map)));
  } catch (const json::DecodeError&) {
    return std::nullopt;
  }
}

// ---- the project list ----

QCoro::Task<void> ProjectsViewModel::loadProjects(bool force) {
  QPointer<ProjectsViewModel> self(this);
  const std::optional<QString> orgId = currentOrgId();
  // lastFetchOrgId_ moves only after a successful load, so when the first load in a new
  // organization fails, the next call comes through here again.
  if (orgId != lastFetchOrgId_) {
    logLine(u"🏢 [ProjectsViewModel] Org context changed (%1 → %2), invalidating", orgText(lastFetchOrgId_),
            orgText(orgId));
    lastProjectsLoadTime_.reset();
    setProjectsList({});
    setProjectChats({}, std::nullopt);
    clearChatsByProjectId();
  }
  // An empty list is fetched again even within the window, so a project made elsewhere is not held
  // back by an earlier empty answer.
  if (!force && lastProjectsLoadTime_ && clock_->now() - *lastProjectsLoadTime_ < reuseWindowSeconds &&
      !projects().isEmpty())
    co_return;
  // With projects already on screen the refresh runs without the loading state.
  if (projects().isEmpty()) setIsLoading(true);
  setError(std::nullopt);

  const RequestScope scope = requestScope();
  APIClient* api = api_;
  const QString base = scope.base;
  // Counts overlapping list loads, so that a reply dropped as stale can tell whether another one
  // is still under way.
  ++listLoadsInFlight_;
  try {
    const QList<Project> fetched = co_await projectcalls::listProjects(*api, base);
    if (!self) co_return;
    --listLoadsInFlight_;
    if (isStale(scope)) {
      logLine(u"⚠️ [ProjectsViewModel] Dropped a project list of %1 after an organization switch", orgText(orgId));
      // When the old organization's reply comes in while the new one's load runs, the count falls
      // from 2 to 1 and the loading state stays on for the second.
      if (listLoadsInFlight_ == 0) setIsLoading(false);
      co_return;
    }
    // Compared field by field: a renamed project must show its new name.
    if (!sameContent(fetched, projects())) setProjectsList(fetched);
    // Cached and timed even when the shown list was already equal, since the answer confirms it as
    // current.
    cache_->cacheProjects(fetched);
    // Read after the reply, so the reuse window runs from the arrival and not from the sending.
    lastProjectsLoadTime_ = clock_->now();
    lastFetchOrgId_ = orgId;
    logLine(u"📁 [ProjectsViewModel] Loaded %1 projects", projects().size());
    setIsLoading(false);
  } catch (const std::exception& e) {
    if (!self) co_return;
    --listLoadsInFlight_;
    logLine(u"❌ [ProjectsViewModel] Error loading projects: %1", zorva::errorText(e));
    // A failure from the old organization is logged but not shown, because it says nothing about
    // the list now on screen.
    if (isStale(scope)) {
      if (listLoadsInFlight_ == 0) setIsLoading(false);
      co_return;
    }
    setError(QStringLiteral("Failed to load projects"));
    setIsLoading(false);
  }
}

// Gives the project as the service returned it, or nullopt when the call failed or the view model
// is gone. The parameters are taken by value because the coroutine can outlive the caller's
// variables; references would dangle after the first suspension.
QCoro::Task<std::optional<Project>> ProjectsViewModel::createProject(QString name, std::optional<QString> description,
                                                                     std::optional<QString> instructions) {
  QPointer<ProjectsViewModel> self(this);
  const RequestScope scope = beginTracked();
  APIClient* api = api_;
  const QString base = scope.base;
  try {
    const ProjectCreateDto dto{name, description, instructions};
    const Project created = co_await projectcalls::createProject(*api, base, dto);
    if (!self) co_return std::nullopt;
    // After an organization switch the project exists all the same, so it is logged and returned,
    // but it stays out of the other organization's list.
    if (!isStale(scope)) {
      projects_.insertAt(0, created);
      Q_EMIT projectsChanged();
    }
    logLine(u"✅ [ProjectsViewModel] Created project: %1", logSnippet(created.name));
    setIsLoading(false);
    co_return created;
  } catch (const std::exception& e) {
    if (!self) co_return std::nullopt;
    failTracked(QStringLiteral("Error creating project"), e, QStringLiteral("Failed to create project"));
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<Project>> ProjectsViewModel::updateProject(Project project, std::optional<QString> name,
                                                                     std::optional<QString> description,
                                                                     std::optional<QString> instructions) {
  QPointer<ProjectsViewModel> self(this);
  const RequestScope scope = beginTracked();
  APIClient* api = api_;
  const QString base = scope.base;
  try {
    const ProjectUpdateDto dto{name, description, instructions};
    const Project updated = co_await projectcalls::updateProject(*api, base, project.id, dto);
    if (!self) co_return std::nullopt;
    if (!isStale(scope)) {
      // The row is looked up after the reply, as rows may have moved or gone while the request
      // ran.
      const int row = projects_.indexOfId(project.id);
      if (row >= 0) {
        projects_.replaceAt(row, updated);
        Q_EMIT projectsChanged();
      }
      // Handled apart from the row, because the selected project is a separate copy and need not
      // be in the list.
      if (selectedProject_ && selectedProject_->id == project.id) setSelectedProject(updated);
    }
    logLine(u"✅ [ProjectsViewModel] Updated project: %1", logSnippet(updated.name));
    setIsLoading(false);
    co_return updated;
  } catch (const std::exception& e) {
    if (!self) co_return std::nullopt;
    failTracked(QStringLiteral("Error updating project"), e, QStringLiteral("Failed to update project"));
    co_return std::nullopt;
  }
}

QCoro::Task<void> ProjectsViewModel::deleteProject(Project project) {
  QPointer<ProjectsViewModel> self(this);
  const RequestScope scope = beginTracked();
  APIClient* api = api_;
  const QString base = scope.base;
  try {
    co_await projectcalls::deleteProject(*api, base, project.id);
    if (!self) co_return;
    if (!isStale(scope)) {
      // The row goes only after the service has confirmed, so a failed deletion leaves the list as
      // it was. A count of 0 from removeId means nothing was shown and no signal is due.
      if (projects_.removeId(project.id)) Q_EMIT projectsChanged();
      if (selectedProject_ && selectedProject_->id == project.id) setSelectedProject(std::nullopt);
    }
    logLine(u"🗑️ [ProjectsViewModel] Deleted project: %1", logSnippet(project.name));
    setIsLoading(false);
  } catch (const std::exception& e) {
    if (!self) co_return;
    failTracked(QStringLiteral("Error deleting project"), e, QStringLiteral("Failed to delete project"));
  }
}

QCoro::Task<void> ProjectsViewModel::loadProject(qint64 projectId) {
  QPointer<ProjectsViewModel> self(this);
  const RequestScope scope = beginTracked();
  APIClient* api = api_;
  const QString base = scope.base;
  try {
    const Project loaded = co_await projectcalls::getProject(*api, base, projectId);
    if (!self) co_return;
    if (!isStale(scope)) {
      // Loading also selects, whichever project was selected before. uploadDocument and
      // deleteDocument end in this method and so select their project too.
      setSelectedProject(loaded);
      // The list's copy too: a page opened again later is built from it, and
      // must show the documents just added or removed.
      const int row = projects_.indexOfId(loaded.id);
      // A project missing from the list gives row -1: it is selected but not added. An equal copy
      // is left alone to spare the views an update.
      if (row >= 0 && !projects_.projects().at(row).sameContent(loaded)) {
        projects_.replaceAt(row, loaded);
        Q_EMIT projectsChanged();
      }
    }
    logLine(u"📁 [ProjectsViewModel] Loaded project: %1", logSnippet(loaded.name));
    setIsLoading(false);
  } catch (const std::exception& e) {
    if (!self) co_return;
    failTracked(QStringLiteral("Error loading project"), e, QStringLiteral("Failed to load project"));
  }
}

QCoro::Task<void> ProjectsViewModel::loadProjectChats(qint64 projectId) {
  QPointer<ProjectsViewModel> self(this);
  // One load per project at a time; a second call returns at once, without waiting for the first
  // to finish.
  if (loadingProjectChatsIds_.contains(projectId)) co_return;
  loadingProjectChatsIds_.insert(projectId);
  // Cached chats show before the request goes out. If the request fails they stay on screen, and
  // the failure is only logged.
  if (auto cached = cache_->getCachedProjectChats(projectId)) {
    setProjectChats(*cached, projectId);
    setChatsOfProject(projectId, *cached);
  }
  const RequestScope scope = requestScope();
  APIClient* api = api_;
  const QString base = scope.base;
  try {
    const QList<Chat> chats = co_await projectcalls::projectChats(*api, base, projectId);
    if (!self) co_return;
    // Released before the stale check, whose early return would otherwise leave the id in the set
    // and block later loads of this project.
    loadingProjectChatsIds_.remove(projectId);
    // Filed under the organization in force now, the list would land in the wrong one.
    if (isStale(scope)) co_return;
    cache_->cacheProjectChats(chats, projectId);
    setProjectChats(chats, projectId);
    setChatsOfProject(projectId, chats);
  } catch (const std::exception& e) {
    if (!self) co_return;
    logLine(u"❌ [ProjectsViewModel] Error loading project chats: %1", zorva::errorText(e));
    loadingProjectChatsIds_.remove(projectId);
  }
}

// ---- documents ----

QCoro::Task<void> ProjectsViewModel::uploadDocument(Project project, QUrl fileURL, std::optional<QString> originalName) {
  // Runs in a fixed order: inspect the file, send it to storage, file the returned url as a
  // document, reload the project. A failure in the first three ends in the catch and skips the
  // reload.
  QPointer<ProjectsViewModel> self(this);
  // Only the user's own files are sent: never a link that merely looks like one.
  if (!fileURL.isLocalFile()) {
    logLine(u"❌ [ProjectsViewModel] Cannot access security-scoped resource: %1", fileURL.toDisplayString());
    co_return;
  }
  const QString path = fileURL.toLocalFile();
  APIClient* api = api_;
  try {
    // Only the size is looked at first: the file itself is read from disk
    // as it is sent, so its size never costs memory.
    auto inspect = [path]() -> std::optional<qint64> {
      // Works on its own copy of the path and touches no member, as it runs away from the view
      // model's thread. A folder or an unreadable file gives nullopt.
      const QFileInfo info(path);
      if (!info.isFile() || !info.isReadable()) return std::nullopt;
      return info.size();
    };
    const std::optional<qint64> size = co_await runInBackground(std::move(inspect));
    if (!self) co_return;
    const QString fileName = originalName.value_or(QFileInfo(path).fileName());
    // Thrown, not returned, so that unreadable and oversized files end in the same catch as a
    // failed request and their text reaches the page's error.
    if (!size) throw std::runtime_error("не удалось прочитать файл");
    // A file of exactly the limit still passes.
    if (*size > projectcalls::maxDocumentBytes)
      throw std::runtime_error(QStringLiteral("файл больше %1 МБ").arg(projectcalls::maxDocumentBytes / (1024 * 1024)).toStdString());
    const QString mimeType = projectcalls::mimeTypeForPath(path);
    // Set only after the checks, so a refused file is not shown as uploading.
    setUploadingFileName(fileName);
    logLine(u"📤 [ProjectsViewModel] Uploading %1 (%2 bytes, %3)", fileName, *size, mimeType);
    const QString url = co_await projectcalls::uploadFileToStorage(*api, path, fileName, mimeType);
    if (!self) co_return;
    logLine(u"✅ [ProjectsViewModel] Uploaded to: %1", url);
    const DocumentCreateBody body{fileName, url};
    // Storage only hands back a url; this second call makes it a document of the project.
    co_await projectcalls::createDocument(*api, project.id, body);
    if (!self) co_return;
    logLine(u"✅ [ProjectsViewModel] Document created in project %1", project.id);
  } catch (const std::exception& e) {
    if (!self) co_return;
    logLine(u"❌ [ProjectsViewModel] Upload error: %1", zorva::errorText(e));
    setError(QStringLiteral("Не удалось загрузить файл: ") + zorva::errorText(e));
    setUploadingFileName(std::nullopt);
    co_return;
  }
  // The file name stays set during the reload, so the upload counts as running until the refreshed
  // project is in. loadProject catches its own errors, so the name is cleared below even when the
  // reload fails.
  co_await loadProject(project.id);
  if (!self) co_return;
  setUploadingFileName(std::nullopt);
}

QCoro::Task<void> ProjectsViewModel::deleteDocument(Project project, qint64 documentId) {
  QPointer<ProjectsViewModel> self(this);
  // A second click while the first removal runs must not send it again.
  if (deletingDocumentIds_.contains(documentId)) co_return;
  deletingDocumentIds_.insert(documentId);
  APIClient* api = api_;
  const QString base = basePath();
  try {
    co_await projectcalls::deleteDocument(*api, base, project.id, documentId);
    if (!self) co_return;
  } catch (const std::exception& e) {
    if (!self) co_return;
    // Released at once on failure, so the user can try the same document again.
    deletingDocumentIds_.remove(documentId);
    logLine(u"❌ [ProjectsViewModel] Error deleting document: %1", zorva::errorText(e));
    setError(QStringLiteral("Failed to delete document"));
    co_return;
  }
  // The id stays marked through the reload: until that ends the page can still list the document,
  // and a click would send the removal again.
  co_await loadProject(project.id);
  if (!self) co_return;
  deletingDocumentIds_.remove(documentId);
  logLine(u"🗑️ [ProjectsViewModel] Deleted document: %1", documentId);
}

// ---- notifications ----

void ProjectsViewModel::handleOrganizationChange() {
  logLine(QStringLiteral("🏢 [ProjectsViewModel] Organization changed — clearing and reloading projects"));
  // The lists are emptied before the reload, so the old organization's projects are not on show
  // while it runs.
  setProjectsList({});
  setProjectChats({}, std::nullopt);
  clearChatsByProjectId();
  lastProjectsLoadTime_.reset();
  // The task is dropped, not awaited. A QCoro task starts running at the call and carries on
  // without its handle; the starters below rely on the same.
  [[maybe_unused]] auto task = loadProjects(true);
}

void ProjectsViewModel::handleProjectChatCreated(const Notification& n) {
  const QVariant value = n.userInfo.value(QStringLiteral("chat"));
  // A message without a chat map is ignored, and so are a chat that does not decode and one that
  // belongs to no project.
  if (value.typeId() != QMetaType::QVariantMap) return;
  Chat chat;
  try {
    chat = Chat::fromJson(json::Object(QJsonObject::fromVariantMap(value.toMap())));
  } catch (const json::DecodeError&) {
    return;
  }
  if (!chat.projectId) return;
  const qint64 projectId = *chat.projectId;
  // The cache is changed first and then read back, so the shown lists match what it holds.
  cache_->addProjectChat(chat, projectId);
  const QList<Chat> chats = cache_->getCachedProjectChats(projectId).value_or(QList<Chat>());
  // The open list follows only when it shows that project's chats; the
  // sidebar's folder of the project lists the new chat at once.
  if (projectChatsProjectId_ == projectId) setProjectChats(chats, projectId);
  setChatsOfProject(projectId, chats);
  logLine(u"📦 [ProjectsViewModel] Added chat %1 to cache for project %2", chat.id, projectId);
}

void ProjectsViewModel::handleProjectChatDeleted(const Notification& n) {
  const QVariant value = n.userInfo.value(QStringLiteral("chatId"));
  if (!holdsInteger(value)) return;
  const qint64 chatId = value.toLongLong();
  // The message names only the chat, so the projects are searched until one holds it. A chat
  // carries a single project id, and the search ends at the first hit.
  for (const Project& project : projects()) {
    // The chats this view model holds for the project (every stored and
    // fetched list), else the cache's memory copy: with thousands of projects
    // a deletion reads none of their lists from disk on the window's thread.
    std::optional<QList<Chat>> cached;
    if (const auto held = chatsByProjectId_.constFind(project.id); held != chatsByProjectId_.cend())
      cached = *held;
    else
      cached = cache_->memoryCachedProjectChats(project.id);
    if (!cached) continue;
    const bool holds = std::any_of(cached->begin(), cached->end(), [&](const Chat& c) { return c.id == chatId; });
    if (!holds) continue;
    cache_->removeProjectChat(chatId, project.id);
    const QList<Chat> chats = cache_->getCachedProjectChats(project.id).value_or(QList<Chat>());
    if (projectChatsProjectId_ == project.id) setProjectChats(chats, project.id);
    // Only a list already filed here is updated; a project found through the cache's memory copy
    // alone gets no new entry.
    if (chatsByProjectId_.contains(project.id)) setChatsOfProject(project.id, chats);
    logLine(u"📦 [ProjectsViewModel] Removed chat %1 from cache for project %2", chatId, project.id);
    return;
  }
}

// ---- starters ----

void ProjectsViewModel::refreshProjects(bool force) { [[maybe_unused]] auto task = loadProjects(force); }

// An unknown id is ignored without an error. Only the name is passed on; description and
// instructions stay unset.
void ProjectsViewModel::renameProject(qint64 projectId, const QString& name) {
  const auto project = findProject(projectId);
  if (!project) return;
  [[maybe_unused]] auto task = updateProject(*project, name, std::nullopt, std::nullopt);
}

void ProjectsViewModel::deleteProjectById(qint64 projectId) {
  const auto project = findProject(projectId);
  if (!project) return;
  [[maybe_unused]] auto task = deleteProject(*project);
}

void ProjectsViewModel::loadProjectChatsById(qint64 projectId) {
  [[maybe_unused]] auto task = loadProjectChats(projectId);
}

// Gives an empty map for an id found neither in the list nor as the selected project.
QVariantMap ProjectsViewModel::projectById(qint64 projectId) const {
  const auto project = findProject(projectId);
  return project ? ProjectListModel::projectToVariant(*project) : QVariantMap();
}

QVariantList ProjectsViewModel::chatsOfProject(qint64 projectId) const {
  QVariantList list;
  // value() yields an empty list for a project without filed chats and adds no entry. Nothing is
  // loaded from here; loadProjectChatsById does that.
  for (const Chat& chat : chatsByProjectId_.value(projectId)) list.append(ChatListModel::chatToVariant(chat));
  return list;
}

}  // namespace zorva
