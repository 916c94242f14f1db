#include "sidebar/SidebarController.h"

#include "agent/AgentProjectStore.h"
#include "agent/AgentSessionStore.h"
#include "app/AppUpdater.h"
#include "chatviewmodel/ChatViewModel.h"
#include "mainwindow/MainWindowController.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "sidebar/RelativeDate.h"

namespace zorva {

namespace {

QVariantMap entry(const QString& text, const QString& icon, const QString& action, bool destructive = false) {
  return {{QStringLiteral("text"), text},
          {QStringLiteral("icon"), icon},
          {QStringLiteral("action"), action},
          {QStringLiteral("destructive"), destructive},
          {QStringLiteral("divider"), false}};
}
QVariantMap divider() { return {{QStringLiteral("divider"), true}}; }
QVariantMap pinEntry(bool isFavorite) {
  return isFavorite ? entry(QStringLiteral("Открепить"), QStringLiteral("pin.slash"), QStringLiteral("pin"))
                    : entry(QStringLiteral("Закрепить"), QStringLiteral("pin"), QStringLiteral("pin"));
}

SidebarRow headerRow(const QString& key, const QString& header, const QString& title) {
  SidebarRow r;
  r.kind = SidebarRow::Kind::Header;
  r.key = key;
  r.header = header;
  r.title = title;
  return r;
}

SidebarRow emptyRow(const QString& key, const QString& text) {
  SidebarRow r;
  r.kind = SidebarRow::Kind::Empty;
  r.key = key;
  r.title = text;
  return r;
}

// Runs a main-thread task that nobody awaits; it must not throw.
void detach(QCoro::Task<void> task) { Q_UNUSED(task); }

}  // namespace

SidebarController::SidebarController(Dependencies deps, QObject* parent)
    : QObject(parent),
      window_(deps.window),
      chat_(deps.window->chat()),
      sessions_(deps.sessions),
      folders_(deps.folders),
      projects_(deps.projects),
      folderPicker_(deps.folderPicker),
      updater_(deps.updater),
      clock_(deps.clock ? deps.clock : &Clock::system()),
      openSettings_(std::move(deps.openSettings)),
      cloneSheetDeps_(std::move(deps.cloneSheets)) {
  if (!cloneSheetDeps_.folderPicker) cloneSheetDeps_.folderPicker = folderPicker_;
  if (!cloneSheetDeps_.network) cloneSheetDeps_.network = new QNetworkAccessManager(this);
  wasAgentMode_ = isAgentMode();
  const auto refresh = [this] { rebuild(); };
  ChatListModel* chats = chat_->chatsModel();
  connect(chats, &QAbstractItemModel::modelReset, this, refresh);
  connect(chats, &QAbstractItemModel::rowsInserted, this, refresh);
  connect(chats, &QAbstractItemModel::rowsRemoved, this, refresh);
  connect(chats, &QAbstractItemModel::rowsMoved, this, refresh);
  connect(chats, &QAbstractItemModel::dataChanged, this, refresh);
  connect(chat_, &ChatViewModel::activeChatChanged, this, refresh);
  connect(window_, &MainWindowController::selectedSectionChanged, this, [this] {
    if (isAgentMode() != wasAgentMode_) {
      wasAgentMode_ = isAgentMode();
      Q_EMIT modeChanged();
    }
    rebuild();
  });
  connect(sessions_, &AgentSessionStore::sessionsChanged, this, refresh);
  connect(sessions_, &AgentSessionStore::activeSessionIdChanged, this, refresh);
  connect(sessions_, &AgentSessionStore::loadedChanged, this, refresh);
  connect(folders_, &AgentProjectStore::projectsChanged, this, refresh);
  if (projects_) connect(projects_, &ProjectsSource::changed, this, refresh);
  if (updater_) connect(updater_, &AppUpdater::updateAvailableChanged, this, &SidebarController::updateAvailableChanged);
  rebuild();
}

bool SidebarController::isAgentMode() const {
  const SidebarSection s = window_->selectedSection();
  return s == SidebarSection::Agent || s == SidebarSection::AgentSkills;
}

bool SidebarController::updateAvailable() const { return updater_ && updater_->updateAvailable(); }

// ---- rows ----

QString SidebarController::dateText(const QString& serviceDate) const {
  return relativedate::rowText(serviceDate,
                               QDateTime::fromMSecsSinceEpoch(qint64(clock_->now() * 1000.0), Qt::UTC));
}

QString SidebarController::dateText(const QDateTime& date) const {
  return relativedate::relativeText(date,
                                    QDateTime::fromMSecsSinceEpoch(qint64(clock_->now() * 1000.0), Qt::UTC));
}

void SidebarController::rebuild() {
  QList<SidebarRow> out;
  targets_.clear();
  const bool agentMode = isAgentMode();

  SidebarRow newChat;
  newChat.kind = SidebarRow::Kind::Nav;
  newChat.key = QStringLiteral("nav-new");
  newChat.icon = QStringLiteral("plus.message");
  newChat.title = QStringLiteral("Новый чат");
  out << newChat;
  targets_.insert(newChat.key, Target::of(Target::Kind::NewChat));

  SidebarRow second;
  second.kind = SidebarRow::Kind::Nav;
  if (agentMode) {
    second.key = QStringLiteral("nav-skills");
    second.icon = QStringLiteral("puzzlepiece.extension");
    second.title = QStringLiteral("Навыки");
    second.selected = window_->selectedSection() == SidebarSection::AgentSkills;
  } else {
    second.key = QStringLiteral("nav-media");
    second.icon = QStringLiteral("photo.on.rectangle.angled");
    second.title = QStringLiteral("Медиа");
    second.selected = window_->selectedSection() == SidebarSection::Media;
  }
  out << second;
  targets_.insert(second.key, Target::of(Target::Kind::MediaOrSkills));

  if (agentMode) addAgentRows(out);
  else addChatRows(out);
  rows_.setRows(std::move(out));
}

void SidebarController::addChatRows(QList<SidebarRow>& out) {
  const QList<Chat>& chats = chat_->chats();
  const std::optional<Chat>& active = chat_->activeChat();
  const bool inChats = window_->selectedSection() == SidebarSection::Chats;
  const auto isSelected = [&](const Chat& c) { return inChats && active && active->id == c.id; };

  // Both lists draw a chat alike, but for the row kind, the pin and the first menu entry.
  const auto chatRow = [&](const Chat& c, bool pinned) {
    SidebarRow r;
    r.kind = pinned ? SidebarRow::Kind::Item : SidebarRow::Kind::Chat;
    r.key = (pinned ? QStringLiteral("pinned-%1") : QStringLiteral("chat-%1")).arg(c.id);
    r.title = c.name;
    r.subtitle = dateText(c.updatedAt);
    r.hasSubtitle = true;
    r.selected = isSelected(c);
    r.pinned = pinned;
    r.canTogglePin = pinned;
    r.menu = {pinEntry(pinned), entry(QStringLiteral("Переименовать"), QStringLiteral("pencil"), QStringLiteral("rename")),
              entry(QStringLiteral("Удалить"), QString(), QStringLiteral("delete"), true)};
    targets_.insert(r.key, Target::of(Target::Kind::Chat, c.id));
    return r;
  };

  bool anyFavourite = false;
  for (const Chat& c : chats) {
    if (!c.isFavorite) continue;
    if (!anyFavourite) out << headerRow(QStringLiteral("header-favorites"), QStringLiteral("favorites"),
                                        QStringLiteral("Избранное"));
    anyFavourite = true;
    out << chatRow(c, true);
  }

  addProjectRows(out);

  out << headerRow(QStringLiteral("header-chats"), QStringLiteral("chats"), QStringLiteral("Беседы"));
  for (const Chat& c : chats)
    if (!c.isFavorite) out << chatRow(c, false);
}

void SidebarController::addProjectRows(QList<SidebarRow>& out) {
  out << headerRow(QStringLiteral("header-projects"), QStringLiteral("projects"), QStringLiteral("Проекты"));
  if (!projects_) return;
  const std::optional<Chat>& active = chat_->activeChat();
  const bool inChats = window_->selectedSection() == SidebarSection::Chats;
  for (const Project& p : projects_->projects()) {
    SidebarRow folder;
    folder.kind = SidebarRow::Kind::Folder;
    folder.key = QStringLiteral("project-%1").arg(p.id);
    folder.title = p.name;
    folder.expanded = expandedProjectIds_.contains(p.id);
    folder.menu = {entry(QStringLiteral("Новый чат"), QStringLiteral("plus.message"), QStringLiteral("newChat")),
                   entry(QStringLiteral("Открыть проект"), QStringLiteral("folder"), QStringLiteral("openProject")),
                   entry(QStringLiteral("Переименовать"), QStringLiteral("pencil"), QStringLiteral("rename")),
                   divider(),
                   entry(QStringLiteral("Удалить"), QStringLiteral("trash"), QStringLiteral("delete"), true)};
    out << folder;
    Target ft = Target::of(Target::Kind::ProjectFolder, 0, p.id);
    targets_.insert(folder.key, ft);
    if (!folder.expanded) continue;

    const QList<Chat> chats = projects_->chats(p.id).value_or(QList<Chat>());
    if (chats.isEmpty()) {
      out << emptyRow(folder.key + QStringLiteral("-empty"), QStringLiteral("Нет чатов"));
      continue;
    }
    for (const Chat& c : chats) {
      SidebarRow r;
      r.kind = SidebarRow::Kind::Item;
      r.key = QStringLiteral("project-%1-chat-%2").arg(p.id).arg(c.id);
      r.title = c.name.isEmpty() ? QStringLiteral("Новый чат") : c.name;
      r.selected = inChats && active && active->id == c.id;
      r.canTogglePin = true;
      r.menu = {pinEntry(c.isFavorite), entry(QStringLiteral("Удалить"), QStringLiteral("trash"), QStringLiteral("delete"), true)};
      out << r;
      Target t = Target::of(Target::Kind::ProjectChat, c.id, p.id);
      targets_.insert(r.key, t);
    }
  }
}

SidebarRow SidebarController::sessionRow(const AgentSession& s, SidebarRow::Kind kind, const QString& key, bool pinned) {
  SidebarRow r;
  r.kind = kind;
  r.key = key;
  r.title = s.title;
  r.subtitle = dateText(s.updatedAt);
  r.hasSubtitle = true;
  r.selected = !sessions_->activeSessionId().isEmpty() && sessions_->activeSessionId() == s.id;
  r.pinned = pinned;
  r.canTogglePin = kind == SidebarRow::Kind::Item;
  Target t = Target::of(Target::Kind::Session);
  t.sessionId = s.id;
  targets_.insert(key, t);
  return r;
}

void SidebarController::addAgentRows(QList<SidebarRow>& out) {
  bool anyFavourite = false;
  for (const AgentSession& s : sessions_->sessions()) {
    if (!s.isFavorite) continue;
    if (!anyFavourite) out << headerRow(QStringLiteral("header-favorites"), QStringLiteral("favorites"),
                                        QStringLiteral("Избранное"));
    anyFavourite = true;
    SidebarRow r = sessionRow(s, SidebarRow::Kind::Item, QStringLiteral("pinned-session-") + s.id, true);
    r.menu = {pinEntry(true), entry(QStringLiteral("Удалить"), QString(), QStringLiteral("delete"), true)};
    out << r;
  }

  out << headerRow(QStringLiteral("header-folders"), QStringLiteral("folders"), QStringLiteral("Папки"));
  for (const AgentProject& f : folders_->projects()) {
    SidebarRow folder;
    folder.kind = SidebarRow::Kind::Folder;
    folder.key = QStringLiteral("folder-") + f.id;
    folder.title = f.displayName;
    folder.expanded = expandedAgentProjectIds_.contains(f.id);
    folder.canClone = true;
    folder.menu = {entry(QStringLiteral("Новая сессия"), QStringLiteral("plus.message"), QStringLiteral("newSession")),
                   divider(),
                   entry(QStringLiteral("Убрать проект"), QStringLiteral("folder.badge.minus"),
                         QStringLiteral("removeFolder"), true)};
    out << folder;
    Target ft = Target::of(Target::Kind::AgentFolder);
    ft.folderId = f.id;
    targets_.insert(folder.key, ft);
    if (!folder.expanded) continue;

    bool any = false;
    for (const AgentSession& s : sessions_->sessions(f.id)) {
      if (s.isFavorite) continue;  // listed under the favourites
      any = true;
      SidebarRow r = sessionRow(s, SidebarRow::Kind::Item, folder.key + QStringLiteral("-session-") + s.id, false);
      r.menu = {pinEntry(false), entry(QStringLiteral("Удалить"), QString(), QStringLiteral("delete"), true)};
      out << r;
    }
    if (!any) out << emptyRow(folder.key + QStringLiteral("-empty"), QStringLiteral("Нет бесед"));
  }

  for (const AgentSession& s : sessions_->generalSessions()) {
    SidebarRow r = sessionRow(s, SidebarRow::Kind::Chat, QStringLiteral("session-") + s.id, false);
    r.menu = {entry(QStringLiteral("Удалить"), QString(), QStringLiteral("delete"), true)};
    out << r;
  }
}

SidebarController::Target SidebarController::target(const QString& key) const { return targets_.value(key); }

std::optional<Chat> SidebarController::chatById(qint64 id) const {
  for (const Chat& c : chat_->chats())
    if (c.id == id) return c;
  return std::nullopt;
}

std::optional<Project> SidebarController::projectById(qint64 id) const {
  if (!projects_) return std::nullopt;
  for (const Project& p : projects_->projects())
    if (p.id == id) return p;
  return std::nullopt;
}

std::optional<Chat> SidebarController::projectChat(qint64 projectId, qint64 chatId) const {
  if (!projects_) return std::nullopt;
  for (const Chat& c : projects_->chats(projectId).value_or(QList<Chat>()))
    if (c.id == chatId) return c;
  return std::nullopt;
}

// ---- actions ----

void SidebarController::activate(const QString& key) {
  const Target t = target(key);
  switch (t.kind) {
    case Target::Kind::NewChat: newChatRow(); break;
    case Target::Kind::MediaOrSkills:
      window_->setSelectedSection(isAgentMode() ? SidebarSection::AgentSkills : SidebarSection::Media);
      break;
    case Target::Kind::Chat: chooseChat(t.chatId); break;
    case Target::Kind::ProjectFolder: projectFolderClicked(t.projectId); break;
    case Target::Kind::ProjectChat: chooseProjectChat(t.projectId, t.chatId); break;
    case Target::Kind::Session: chooseSession(t.sessionId); break;
    case Target::Kind::AgentFolder:
      if (expandedAgentProjectIds_.contains(t.folderId)) expandedAgentProjectIds_.remove(t.folderId);
      else expandedAgentProjectIds_.insert(t.folderId);
      rebuild();
      break;
    case Target::Kind::None: break;
  }
}

void SidebarController::togglePin(const QString& key) {
  const Target t = target(key);
  if (t.kind == Target::Kind::Chat) toggleChatFavorite(t.chatId, std::nullopt);
  else if (t.kind == Target::Kind::ProjectChat) toggleChatFavorite(t.chatId, t.projectId);
  else if (t.kind == Target::Kind::Session) sessions_->toggleFavorite(t.sessionId);
}

void SidebarController::newItem(const QString& key) {
  const Target t = target(key);
  if (t.kind == Target::Kind::ProjectFolder) newChatInProject(t.projectId);
  else if (t.kind == Target::Kind::AgentFolder) newSessionInFolder(t.folderId);
}

void SidebarController::cloneInto(const QString& key) {
  const Target t = target(key);
  if (t.kind != Target::Kind::AgentFolder) return;
  for (const AgentProject& f : folders_->projects()) {
    if (f.id != t.folderId) continue;
    cloneTargetFolderId_ = f.id;
    cloneTargetPath_ = f.path;
    setShowingCloneRepo(true);
    return;
  }
}

void SidebarController::menuAction(const QString& key, const QString& action) {
  const Target t = target(key);
  switch (t.kind) {
    case Target::Kind::Chat: {
      const std::optional<Chat> chat = chatById(t.chatId);
      if (!chat) return;
      if (action == QLatin1String("pin")) {
        toggleChatFavorite(chat->id, std::nullopt);
      } else if (action == QLatin1String("rename")) {
        chatRenameText_ = chat->name;
        chatToRename_ = chat;
        Q_EMIT dialogsChanged();
      } else if (action == QLatin1String("delete")) {
        detach([](QPointer<ChatViewModel> vm, Chat c) -> QCoro::Task<void> {
          if (vm) co_await vm->deleteChat(c);
        }(chat_, *chat));
      }
      break;
    }
    case Target::Kind::ProjectFolder: {
      const std::optional<Project> project = projectById(t.projectId);
      if (!project) return;
      if (action == QLatin1String("newChat")) {
        newChatInProject(project->id);
      } else if (action == QLatin1String("openProject")) {
        openProjectPage(project->id);
      } else if (action == QLatin1String("rename")) {
        projectRenameText_ = project->name;
        projectToRename_ = project;
        Q_EMIT dialogsChanged();
      } else if (action == QLatin1String("delete")) {
        detach([](QPointer<ProjectsSource> source, Project p) -> QCoro::Task<void> {
          try {
            if (source) co_await source->deleteProject(p);
          } catch (const std::exception& e) {
            logLine(QStringLiteral("❌ [Sidebar] Error deleting project: ") + QString::fromUtf8(e.what()));
          }
        }(projects_, *project));
      }
      break;
    }
    case Target::Kind::ProjectChat:
      if (action == QLatin1String("pin")) toggleChatFavorite(t.chatId, t.projectId);
      else if (action == QLatin1String("delete")) detach(deleteProjectChat(t.projectId, t.chatId));
      break;
    case Target::Kind::Session:
      if (action == QLatin1String("pin")) sessions_->toggleFavorite(t.sessionId);
      else if (action == QLatin1String("delete")) sessions_->deleteSession(t.sessionId);
      break;
    case Target::Kind::AgentFolder:
      if (action == QLatin1String("newSession")) newSessionInFolder(t.folderId);
      else if (action == QLatin1String("removeFolder")) folders_->removeProject(t.folderId);
      break;
    default: break;
  }
}

void SidebarController::newChatRow() {
  if (window_->selectedSection() != SidebarSection::Agent) {
    window_->setSelectedSection(SidebarSection::Chats);
    chat_->createChat();
    return;
  }
  std::optional<QString> folderId;
  if (const std::optional<AgentSession> active = sessions_->activeSession(); active && active->projectId)
    folderId = active->projectId;
  else if (!folders_->projects().isEmpty())
    folderId = folders_->projects().first().id;
  const AgentSession session = sessions_->createSession(folderId);
  sessions_->setActiveSessionId(session.id);
  if (!folderId) return;
  for (const AgentProject& f : folders_->projects()) {
    if (f.id != *folderId) continue;
    expandedAgentProjectIds_.insert(f.id);
    rebuild();
    window_->agentProjectSessionCreated(session.id, f.path);
    return;
  }
}

void SidebarController::chooseChat(qint64 chatId) {
  const std::optional<Chat> chat = chatById(chatId);
  if (!chat) return;
  window_->setSelectedSection(SidebarSection::Chats);
  detach([](QPointer<ChatViewModel> vm, Chat c) -> QCoro::Task<void> {
    if (vm) co_await vm->selectChat(c);
  }(chat_, *chat));
}

void SidebarController::toggleChatFavorite(qint64 chatId, std::optional<qint64> projectId) {
  std::optional<Chat> chat = projectId ? projectChat(*projectId, chatId) : chatById(chatId);
  if (!chat) return;
  detach([](QPointer<ChatViewModel> vm, Chat c) -> QCoro::Task<void> {
    if (vm) co_await vm->toggleFavorite(c);
  }(chat_, *chat));
}

void SidebarController::projectFolderClicked(qint64 projectId) {
  const std::optional<Project> project = projectById(projectId);
  if (!project) return;
  const bool expanded = expandedProjectIds_.contains(projectId);
  if (expanded && window_->selectedProjectId() == projectId) {
    expandedProjectIds_.remove(projectId);
    window_->closeProject();
    window_->setSelectedSection(SidebarSection::Chats);
    rebuild();
    return;
  }
  expandedProjectIds_.insert(projectId);
  window_->openProject(project->id, project->name);
  window_->setSelectedSection(SidebarSection::Projects);
  rebuild();
  detach([](QPointer<ProjectsSource> source, qint64 id) -> QCoro::Task<void> {
    try {
      if (source) co_await source->loadProjectChats(id);
    } catch (...) {
      // The projects view model reports its own failures.
    }
  }(projects_, projectId));
}

void SidebarController::newChatInProject(qint64 projectId) {
  const std::optional<Project> project = projectById(projectId);
  if (!project) return;
  chat_->createChatInProject(project->id, project->name);
  window_->setSelectedSection(SidebarSection::Chats);
}

void SidebarController::openProjectPage(qint64 projectId) {
  const std::optional<Project> project = projectById(projectId);
  if (!project) return;
  window_->openProject(project->id, project->name);
  window_->setSelectedSection(SidebarSection::Projects);
}

void SidebarController::chooseProjectChat(qint64 projectId, qint64 chatId) {
  const std::optional<Project> project = projectById(projectId);
  const std::optional<Chat> chat = projectChat(projectId, chatId);
  if (!project || !chat) return;
  chat_->setActiveProject(project->id, project->name);
  window_->closeProject();
  window_->setSelectedSection(SidebarSection::Chats);
  detach([](QPointer<ChatViewModel> vm, Chat c) -> QCoro::Task<void> {
    if (vm) co_await vm->selectChat(c);
  }(chat_, *chat));
}

void SidebarController::chooseSession(const QString& sessionId) {
  std::optional<AgentSession> session;
  for (const AgentSession& s : sessions_->sessions())
    if (s.id == sessionId) session = s;
  if (!session) return;
  window_->setSelectedSection(SidebarSection::Agent);
  sessions_->setActiveSessionId(session->id);
  if (!session->projectId) return;
  for (const AgentProject& f : folders_->projects()) {
    if (f.id != *session->projectId) continue;
    window_->agentProjectSessionCreated(session->id, f.path);
    return;
  }
}

void SidebarController::newSessionInFolder(const QString& folderId) {
  for (const AgentProject& f : folders_->projects()) {
    if (f.id != folderId) continue;
    startSessionInFolder(f.id, f.path, false);
    return;
  }
}

void SidebarController::startSessionInFolder(const QString& folderId, const QString& path, bool expand) {
  if (expand) expandedAgentProjectIds_.insert(folderId);
  const AgentSession session = sessions_->createSession(folderId);
  sessions_->setActiveSessionId(session.id);
  window_->setSelectedSection(SidebarSection::Agent);
  rebuild();
  window_->agentProjectSessionCreated(session.id, path);
}

void SidebarController::openFolderPicker() {
  if (!folderPicker_) return;
  QPointer<SidebarController> self(this);
  folderPicker_->choose(folderPickerTitle, folderPickerAccept, [self](std::optional<QString> folder) {
    if (self) self->pickedFolder(folder);
  });
}

void SidebarController::pickedFolder(const std::optional<QString>& folder) {
  if (!folder || folder->isEmpty()) return;
  folders_->addProject(*folder);
  if (folders_->projects().isEmpty()) return;
  // Adding always appends, also for a folder already listed.
  const AgentProject added = folders_->projects().last();
  startSessionInFolder(added.id, *folder, true);
}

void SidebarController::openSettings() {
  if (openSettings_) openSettings_();
}

void SidebarController::checkForUpdates() {
  if (updater_) updater_->checkForUpdates();
}

// ---- dialogs ----

void SidebarController::setChatRenameText(const QString& text) {
  if (chatRenameText_ == text) return;
  chatRenameText_ = text;
  Q_EMIT dialogsChanged();
}

void SidebarController::setProjectRenameText(const QString& text) {
  if (projectRenameText_ == text) return;
  projectRenameText_ = text;
  Q_EMIT dialogsChanged();
}

void SidebarController::cancelChatRename() {
  chatToRename_.reset();
  Q_EMIT dialogsChanged();
}

void SidebarController::cancelProjectRename() {
  projectToRename_.reset();
  Q_EMIT dialogsChanged();
}

void SidebarController::saveChatRename() { detach(saveChatRenameTask()); }
void SidebarController::saveProjectRename() { detach(saveProjectRenameTask()); }

QCoro::Task<void> SidebarController::saveChatRenameTask() {
  if (!chatToRename_) co_return;
  const qint64 id = chatToRename_->id;
  const QString name = chatRenameText_;  // as typed: an empty or unchanged name is sent too
  // The dialog closes at once; the list follows once the service answered.
  chatToRename_.reset();
  Q_EMIT dialogsChanged();
  QPointer<ChatViewModel> vm(chat_);
  try {
    co_await vm->backend().renameChat(id, name);
  } catch (const std::exception& e) {
    // The reload below shows the service's current name.
    logLine(QStringLiteral("⚠️ [Sidebar] Chat rename failed: ") + QString::fromUtf8(e.what()));
  }
  if (vm) co_await vm->loadChats();
}

QCoro::Task<void> SidebarController::saveProjectRenameTask() {
  if (!projectToRename_) co_return;
  const Project project = *projectToRename_;
  const QString name = projectRenameText_;
  projectToRename_.reset();
  Q_EMIT dialogsChanged();
  QPointer<ProjectsSource> source(projects_);
  if (!source) co_return;
  try {
    co_await source->renameProject(project, name);
  } catch (const std::exception& e) {
    logLine(QStringLiteral("❌ [Sidebar] Error renaming project: ") + QString::fromUtf8(e.what()));
  }
}

QCoro::Task<void> SidebarController::deleteProjectChat(qint64 projectId, qint64 chatId) {
  QPointer<SidebarController> self(this);
  QPointer<ChatViewModel> vm(chat_);
  QPointer<ProjectsSource> source(projects_);
  Chat chat = projectChat(projectId, chatId).value_or(Chat{});
  chat.id = chatId;
  // Through the chat view model, so the chat also leaves the conversation
  // list (and the screen, when it is open); a failure is logged there.
  if (vm) co_await vm->deleteChat(chat);
  if (!source) co_return;
  try {
    co_await source->loadProjectChats(projectId);
  } catch (...) {
    // The projects view model reports its own failures.
  }
}

// ---- sheets ----

void SidebarController::setShowingCreateProject(bool on) {
  if (showingCreateProject_ == on) return;
  showingCreateProject_ = on;
  Q_EMIT sheetsChanged();
}

void SidebarController::setShowingCloneRepo(bool on) {
  if (showingCloneRepo_ == on) return;
  showingCloneRepo_ = on;
  if (on) {
    // Each presentation starts from an empty form. The last one's form stays
    // until then, so the closing sheet never sees it go.
    if (cloneSheet_) cloneSheet_->release();
    cloneSheet_ = new CloneRepoSheetModel(cloneSheetDeps_, this);
    connect(cloneSheet_, &CloneForm::completed, this, &SidebarController::cloneFinished);
    cloneSheet_->present(cloneDestination());
  }
  Q_EMIT sheetsChanged();
}

void SidebarController::setShowingImportProject(bool on) {
  if (showingImportProject_ == on) return;
  showingImportProject_ = on;
  if (on) {
    if (importSheet_) importSheet_->release();
    importSheet_ = new ImportProjectSheetModel(cloneSheetDeps_, this);
    connect(importSheet_, &CloneForm::completed, this, &SidebarController::importReady);
    importSheet_->present();
  }
  Q_EMIT sheetsChanged();
}

QString SidebarController::cloneDestination() const { return cloneTargetFolderId_ ? cloneTargetPath_ : QString(); }

void SidebarController::cloneFinished(const QString& folder) {
  if (!cloneTargetFolderId_) return;
  const QString targetId = *cloneTargetFolderId_;
  // The session belongs to the target folder; the agent works in the clone.
  startSessionInFolder(targetId, folder, true);
  cloneTargetFolderId_.reset();
  cloneTargetPath_.clear();
  Q_EMIT sheetsChanged();
}

void SidebarController::importReady(const QString& folder) {
  if (folder.isEmpty()) return;
  folders_->addProject(folder);
  if (folders_->projects().isEmpty()) return;
  const AgentProject added = folders_->projects().last();
  startSessionInFolder(added.id, folder, true);
}

// ---- on screen ----

void SidebarController::appear() { detach(appearTask()); }

QCoro::Task<void> SidebarController::appearTask() {
  QPointer<SidebarController> self(this);
  QPointer<ProjectsSource> source(projects_);
  if (source) {
    try {
      co_await source->loadProjects(false);
    } catch (...) {
      // The projects view model reports its own failures.
    }
  }
  if (!self) co_return;
  if (const std::optional<AgentSession> active = sessions_->activeSession(); active && active->projectId) {
    expandedAgentProjectIds_.insert(*active->projectId);
    rebuild();
  }
}

}  // namespace zorva
