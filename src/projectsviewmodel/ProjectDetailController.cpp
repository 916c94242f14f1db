/*
 * Holds the state behind the project page and the forms that create a project and edit its
 * instructions. The page keeps its own copy of the project; uploads and removals go out through
 * ProjectsViewModel, and its change signals bring the new content back into that copy. The
 * coroutines guard themselves with a QPointer, since the object may be destroyed while they are
 * suspended, and test it before touching members again. The forms count running saves, refuse a
 * second one meanwhile, and announce the resulting project by signal.
 */
#include "projectsviewmodel/ProjectDetailController.h"

#include "chat/ChatService.h"
#include "chat/ErrorText.h"
#include "chatviewmodel/ChatViewModel.h"
#include "platform/LinkOpener.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "projectsviewmodel/ProjectPresentation.h"
#include "projectsviewmodel/ProjectsViewModel.h"

#include <QFileInfo>

#include <limits>

namespace zorva {

// ---- ProjectDetailController ----

ProjectDetailController::ProjectDetailController(QObject* parent) : QObject(parent) {
  // The file list and token totals derive from the current project, so replaceCurrent() need only
  // emit currentProjectChanged().
  connect(this, &ProjectDetailController::currentProjectChanged, this, &ProjectDetailController::filesStateChanged);
}

// May be called with null to detach; the current project then stays as it is.
void ProjectDetailController::setViewModel(ProjectsViewModel* viewModel) {
  if (viewModel_ == viewModel) return;
  // Only the links to the previous view model are cut. The constructor's own connection is not in
  // this list and must survive the switch.
  for (const auto& c : connections_) disconnect(c);
  connections_.clear();
  viewModel_ = viewModel;
  if (viewModel_) {
    connections_.append(connect(viewModel_, &ProjectsViewModel::projectsChanged, this, [this] { followList(); }));
    connections_.append(
        connect(viewModel_, &ProjectsViewModel::selectedProjectChanged, this, [this] { followSelected(); }));
    connections_.append(connect(viewModel_, &ProjectsViewModel::uploadingFileNameChanged, this,
                                &ProjectDetailController::filesStateChanged));
  }
  Q_EMIT viewModelChanged();
  // showsNoFilesText() also reads the view model's uploading file, so its answer may change with
  // the new one.
  Q_EMIT filesStateChanged();
}

void ProjectDetailController::setProjectVariant(const QVariantMap& map) {
  // A map that does not yield a project is ignored, and the page keeps what it shows.
  if (auto project = ProjectsViewModel::projectFromVariant(map)) setProject(*project);
}

void ProjectDetailController::setProject(const Project& project) {
  // Compared by content, not with ==, which looks at the id alone and would drop a renamed project
  // or a new document list.
  if (currentProject_ && currentProject_->sameContent(project)) return;
  replaceCurrent(project);
}

void ProjectDetailController::replaceCurrent(const Project& project) {
  currentProject_ = project;
  // The document model is filled before the signal, so slots that ask for counts or totals already
  // see the new list.
  documents_.setDocuments(project.documents.value_or(QList<ProjectDocument>()));
  Q_EMIT currentProjectChanged();
}

// Picks up changes to the shown project from the view model's list. If the project is no longer in
// the list, the page keeps its last copy.
void ProjectDetailController::followList() {
  if (!currentProject_ || !viewModel_) return;
  for (const Project& p : viewModel_->projects()) {
    if (p.id != currentProject_->id) continue;
    if (!p.sameContent(*currentProject_)) replaceCurrent(p);
    return;
  }
}

void ProjectDetailController::followSelected() {
  // The project refreshed after an upload or a removal carries the new
  // document list: the page shows it.
  if (!currentProject_ || !viewModel_) return;
  const auto& selected = viewModel_->selectedProject();
  // The id test keeps the page on its own project when another one gets selected.
  if (selected && selected->id == currentProject_->id && !selected->sameContent(*currentProject_))
    replaceCurrent(*selected);
}

QVariantMap ProjectDetailController::currentProjectVariant() const {
  return currentProject_ ? ProjectListModel::projectToVariant(*currentProject_) : QVariantMap();
}

bool ProjectDetailController::hasInstructions() const {
  return currentProject_ && currentProject_->instructions && !currentProject_->instructions->isEmpty();
}

bool ProjectDetailController::showsNoFilesText() const {
  // A running upload hides the text even while the list is still empty.
  return documents_.count() == 0 && !(viewModel_ && viewModel_->uploadingFileName());
}

qint64 ProjectDetailController::totalTokens() const {
  // Counts come from the service: a sum past the 64-bit range stays at its end
  // instead of wrapping round to a negative total.
  qint64 total = 0;
  for (const ProjectDocument& d : documents_.documents()) {
    // On overflow the builtin leaves the wrapped sum in `total`, which the next line replaces. Two
    // numbers overflow only when their signs agree, so the sign of d.tokens tells which end was
    // passed: maximum - 5 plus 10 gives the maximum.
    if (__builtin_add_overflow(total, d.tokens, &total))
      total = d.tokens > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
  }
  return total;
}

double ProjectDetailController::tokenBarFraction() const { return projectview::tokenBarFraction(totalTokens()); }
bool ProjectDetailController::tokenBarWarning() const { return projectview::tokenBarWarning(totalTokens()); }
QString ProjectDetailController::tokenBarText() const { return projectview::tokenBarText(totalTokens()); }

void ProjectDetailController::appeared() {
  if (!viewModel_ || !currentProject_) return;
  viewModel_->loadProjectChatsById(currentProject_->id);
}

// Searches only the chats the view model has loaded. For any other id the callers below do
// nothing.
std::optional<Chat> ProjectDetailController::chatById(qint64 chatId) const {
  if (!viewModel_) return std::nullopt;
  for (const Chat& c : viewModel_->projectChats())
    if (c.id == chatId) return c;
  return std::nullopt;
}

// Chat and name are taken by value, so they stay valid after the caller returns and the coroutine
// is still waiting.
QCoro::Task<void> ProjectDetailController::renameChat(Chat chat, QString newName) {
  QPointer<ProjectDetailController> self(this);
  ChatService* service = chatService_ ? chatService_ : &ChatService::shared();
  try {
    co_await service->renameChat(chat.id, newName);
  } catch (const std::exception& e) {
    logLine(u"❌ [ProjectDetailView] Error renaming chat: %1", errorText(e));
    co_return;
  }
  // The page may have closed or lost its project during the call. The reload uses the project that
  // is current now.
  if (!self || !self->viewModel_ || !self->currentProject_) co_return;
  co_await self->viewModel_->loadProjectChats(self->currentProject_->id);
}

QCoro::Task<void> ProjectDetailController::deleteChat(Chat chat) {
  QPointer<ProjectDetailController> self(this);
  ChatService* service = chatService_ ? chatService_ : &ChatService::shared();
  try {
    co_await service->deleteChat(chat.id);
  } catch (const std::exception& e) {
    logLine(u"❌ [ProjectDetailView] Error deleting chat: %1", errorText(e));
    co_return;
  }
  // Posted before the check of `self`, so observers hear of the deletion even when the page has
  // closed meanwhile.
  NotificationCenter::defaultCenter().post(notifications::projectChatDeleted, {},
                                           {{QStringLiteral("chatId"), QVariant::fromValue(chat.id)}});
  if (!self || !self->viewModel_ || !self->currentProject_) co_return;
  co_await self->viewModel_->loadProjectChats(self->currentProject_->id);
}

void ProjectDetailController::renameChatById(qint64 chatId, const QString& newName) {
  // Dropping the task does not cancel it: a QCoro task starts at once and runs on without its
  // handle. The other discarded tasks here rely on this too.
  if (const auto chat = chatById(chatId)) [[maybe_unused]] auto task = renameChat(*chat, newName);
}

void ProjectDetailController::deleteChatById(qint64 chatId) {
  if (const auto chat = chatById(chatId)) [[maybe_unused]] auto task = deleteChat(*chat);
}

// Counts overlapping upload runs, and signals only when the first begins and the last ends. With
// two runs the count goes 0, 1, 2, 1, 0 and the signal comes twice.
void ProjectDetailController::beginUpload() {
  if (uploadTasks_++ == 0) Q_EMIT isUploadingFileChanged();
}

void ProjectDetailController::endUpload() {
  if (--uploadTasks_ == 0) Q_EMIT isUploadingFileChanged();
}

// Sends the files one after another, each awaited before the next.
QCoro::Task<void> ProjectDetailController::uploadFiles(QList<QUrl> urls) {
  QPointer<ProjectDetailController> self(this);
  beginUpload();
  for (const QUrl& url : urls) {
    if (!self) co_return;
    // Leaves by break, not co_return, so that endUpload() still balances the count.
    if (!self->viewModel_ || !self->currentProject_) break;
    // A copy, because currentProject_ can be replaced while the upload is suspended, for instance
    // by followSelected() when a finished upload refreshes the project.
    const Project project = *self->currentProject_;
    const std::optional<QString> name = url.fileName();
    co_await self->viewModel_->uploadDocument(project, url, name);
  }
  if (self) self->endUpload();
}

void ProjectDetailController::uploadPickedFiles(const QList<QUrl>& urls) {
  [[maybe_unused]] auto task = uploadFiles(urls);
}

// Returns how many uploads were started, not how many succeeded: a file, a folder and a web link
// dropped together give 1.
int ProjectDetailController::uploadDroppedFiles(const QList<QUrl>& urls) {
  int started = 0;
  for (const QUrl& url : urls) {
    // Only a file of this computer is sent, never a web link dragged in.
    if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile()) continue;
    // One task per file, so dropped files upload side by side, unlike picked files, which share
    // one task.
    [[maybe_unused]] auto task = uploadFiles({url});
    ++started;
  }
  return started;
}

// Calls the view model directly, one task per file, and so leaves uploadTasks_ untouched. No
// display name is passed, whereas uploadFiles() passes the file's name.
void ProjectDetailController::uploadFilesFromSheet(const QList<QUrl>& urls) {
  if (!viewModel_ || !currentProject_) return;
  for (const QUrl& url : urls) {
    logLine(u"📄 [ProjectFilesSheet] Uploading file: %1", url.fileName());
    [[maybe_unused]] auto task = viewModel_->uploadDocument(*currentProject_, url, std::nullopt);
  }
}

void ProjectDetailController::deleteDocument(qint64 documentId) {
  if (!viewModel_ || !currentProject_) return;
  [[maybe_unused]] auto task = viewModel_->deleteDocument(*currentProject_, documentId);
}

bool ProjectDetailController::mayOpenDocument(const QUrl& url) {
  return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
         !url.host().isEmpty();
}

bool ProjectDetailController::openDocument(const QString& url) {
  // Strict parsing makes a malformed link invalid instead of repairing it, so mayOpenDocument()
  // turns it down.
  const QUrl link(url, QUrl::StrictMode);
  if (!mayOpenDocument(link)) {
    logLine(u"⚠️ [ProjectDetailView] Refused to open a document link with scheme \"%1\"", link.scheme());
    return false;
  }
  return LinkOpener::open(link);
}

void ProjectDetailController::applyUpdatedProject(const QVariantMap& project) {
  if (auto p = ProjectsViewModel::projectFromVariant(project)) setProject(*p);
}

// False when the object is no ChatViewModel, the chat is not loaded or no project is shown. True
// means the selection was started, not that it has finished.
bool ProjectDetailController::openChat(QObject* chatViewModel, qint64 chatId) {
  auto* chats = qobject_cast<ChatViewModel*>(chatViewModel);
  const auto chat = chatById(chatId);
  if (!chats || !chat || !currentProject_) return false;
  chats->setActiveProject(currentProject_->id, currentProject_->name);
  [[maybe_unused]] auto task = chats->selectChat(*chat);
  return true;
}

bool ProjectDetailController::startChat(QObject* chatViewModel) {
  auto* chats = qobject_cast<ChatViewModel*>(chatViewModel);
  if (!chats || !currentProject_) return false;
  chats->createChatInProject(currentProject_->id, currentProject_->name);
  return true;
}

// ---- CreateProjectForm ----

CreateProjectForm::CreateProjectForm(QObject* parent) : QObject(parent) {}

void CreateProjectForm::setName(const QString& name) {
  // The signal comes only on a real change, which keeps a two-way binding from echoing.
  if (name_ == name) return;
  name_ = name;
  Q_EMIT nameChanged();
}

void CreateProjectForm::setDescription(const QString& description) {
  if (description_ == description) return;
  description_ = description;
  Q_EMIT descriptionChanged();
}

bool CreateProjectForm::canSave() const { return projectview::canCreateProject(name_); }

QCoro::Task<std::optional<Project>> CreateProjectForm::create() {
  QPointer<CreateProjectForm> self(this);
  QPointer<ProjectsViewModel> vm = viewModel_;
  // saving_ stays above zero until the reply arrives, so a second submit meanwhile creates no
  // second project.
  if (!vm || !canSave() || saving_ > 0) co_return std::nullopt;
  const std::optional<QString> description = description_.isEmpty() ? std::nullopt : std::optional(description_);
  // Name and description are copied before the wait, so edits made during the call do not affect
  // it.
  const QString name = projectview::trimmedProjectName(name_);
  ++saving_;
  Q_EMIT isSavingChanged();
  const std::optional<Project> result = co_await vm->createProject(name, description, std::nullopt);
  // With the form gone the caller still gets the result, but no signal is sent.
  if (!self) co_return result;
  // Lowered before created() is emitted, so its slots find the form idle again.
  --saving_;
  Q_EMIT isSavingChanged();
  if (result) Q_EMIT created(ProjectListModel::projectToVariant(*result));
  co_return result;
}

void CreateProjectForm::submit() { [[maybe_unused]] auto task = create(); }

// ---- ProjectInstructionsForm ----

ProjectInstructionsForm::ProjectInstructionsForm(QObject* parent) : QObject(parent) {}

QVariantMap ProjectInstructionsForm::projectVariant() const {
  return project_ ? ProjectListModel::projectToVariant(*project_) : QVariantMap();
}

void ProjectInstructionsForm::setProjectVariant(const QVariantMap& map) {
  if (auto project = ProjectsViewModel::projectFromVariant(map)) setProject(*project);
}

void ProjectInstructionsForm::setProject(const Project& project) {
  project_ = project;
  Q_EMIT projectChanged();
  // Runs after project_ is replaced, so slots of textChanged() compare the text with the new
  // project in hasChanges().
  setText(project.instructions.value_or(QString()));
  // setText() is silent when the text is the same, yet hasChanges() may differ under the new
  // project; this emission comes either way.
  Q_EMIT textChanged();
}

void ProjectInstructionsForm::setText(const QString& text) {
  if (text_ == text) return;
  text_ = text;
  Q_EMIT textChanged();
}

bool ProjectInstructionsForm::hasChanges() const {
  // Missing instructions count as empty text, so an untouched form for such a project reports no
  // changes.
  return project_ && text_ != project_->instructions.value_or(QString());
}

qint64 ProjectInstructionsForm::tokenEstimate() const { return projectview::instructionsTokenEstimate(text_); }

QCoro::Task<std::optional<Project>> ProjectInstructionsForm::save() {
  QPointer<ProjectInstructionsForm> self(this);
  QPointer<ProjectsViewModel> vm = viewModel_;
  if (!vm || !project_ || saving_ > 0) co_return std::nullopt;
  // An emptied text is sent as an empty value: leaving the field out would
  // keep the old instructions on the service.
  const std::optional<QString> instructions = text_;
  // Copied because setProject() may replace project_ while the call is under way.
  const Project project = *project_;
  ++saving_;
  Q_EMIT isSavingChanged();
  const std::optional<Project> updated = co_await vm->updateProject(project, std::nullopt, std::nullopt, instructions);
  if (!self) co_return updated;
  --saving_;
  Q_EMIT isSavingChanged();
  // project_ itself is not updated here: until setProject() is called with the result,
  // hasChanges() goes on comparing with the old instructions.
  if (updated) Q_EMIT saved(ProjectListModel::projectToVariant(*updated));
  co_return updated;
}

void ProjectInstructionsForm::submit() { [[maybe_unused]] auto task = save(); }

}  // namespace zorva
