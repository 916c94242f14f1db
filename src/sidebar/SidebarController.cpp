/*
 * Turns chats, projects, agent sessions and folders into one flat list of sidebar rows, and turns
 * clicks on row keys into calls on the stores behind them. rebuild() lists everything anew; in
 * chat mode smaller changes edit single rows, whose places are computed from favoriteRows_ and
 * projectRows_, so both counts must match the rows whenever such an edit starts. Actions arrive as
 * a row key, which target() resolves to a kind and ids. One timer on the clock keeps the relative
 * dates current.
 */
#include "sidebar/SidebarController.h"

#include "agent/AgentProjectStore.h"
#include "agent/AgentSessionStore.h"
#include "app/AppUpdater.h"
#include "chatviewmodel/ChatViewModel.h"
#include "mainwindow/MainWindowController.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "sidebar/RelativeDate.h"
#include "sidebar/SidebarRowBuilder.h"

#include <cmath>

namespace zorva {

namespace {

// Runs a main-thread task that nobody awaits; it must not throw.
void detach(QCoro::Task<void> task) { Q_UNUSED(task); }

// The sheets' folder buttons go through the sidebar's picker and their
// requests through its own network access when not given others.
CloneSheetDependencies sheetDependencies(CloneSheetDependencies deps, FolderPicker* picker, QObject* owner) {
  if (!deps.folderPicker) deps.folderPicker = picker;
  // The owner is the controller itself, so Qt deletes this manager along with it. Its QObject base
  // is already constructed when the members are initialised, so it can take children here.
  if (!deps.network) deps.network = new QNetworkAccessManager(owner);
  return deps;
}

}  // namespace

// The window, sessions and folders are required. Projects and updater may be null and are checked
// before use; a missing clock falls back to the system's.
SidebarController::SidebarController(Dependencies deps, QObject* parent)
    : QObject(parent),
      window_(deps.window),
      navigation_(deps.window->navigation()),
      chat_(deps.window->chat()),
      sessions_(deps.sessions),
      folders_(deps.folders),
      projects_(deps.projects),
      folderPicker_(deps.folderPicker),
      updater_(deps.updater),
      clock_(deps.clock ? deps.clock : &Clock::system()),
      openSettings_(std::move(deps.openSettings)),
      renames_(chat_, deps.projects),
      sheets_(sheetDependencies(std::move(deps.cloneSheets), deps.folderPicker, this), deps.folders,
              [this](const QString& folderId, const QString& path) { startSessionInFolder(folderId, path, true); }) {
  wasAgentMode_ = isAgentMode();
  const auto refresh = [this] { rebuild(); };
  // The chat list's changes touch the rows of the chats they change; a
  // whole new list (a load) is listed anew.
  ChatListModel* chats = chat_->chatsModel();
  connect(chats, &QAbstractItemModel::modelReset, this, refresh);
  connect(chats, &QAbstractItemModel::layoutChanged, this, refresh);
  // A move is done as a removal before it and an insertion after it. Places are found by counting
  // favourites in list order, so the old rows must go while the list still has its old order.
  connect(chats, &QAbstractItemModel::rowsAboutToBeMoved, this,
          [this](const QModelIndex&, int first, int last) { chatsAboutToBeRemoved(first, last); });
  connect(chats, &QAbstractItemModel::rowsMoved, this,
          [this](const QModelIndex&, int first, int last, const QModelIndex&, int destination) {
            // Where the moved chats stand now.
            const int count = last - first + 1;
            // Qt gives the destination in positions from before the move. Moving rows 1 to 2 in
            // front of row 5 makes count 2 and `at` 3, so they now stand at 3 to 4. Moving up
            // needs no correction: row 4 moved to 1 stands at 1.
            const int at = destination > first ? destination - count : destination;
            chatsInserted(at, at + count - 1);
          });
  connect(chats, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { chatsInserted(first, last); });
  // Handled before the removal, because finding a row needs the chat's id and the favourites above
  // it, both read from the list.
  connect(chats, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          [this](const QModelIndex&, int first, int last) { chatsAboutToBeRemoved(first, last); });
  connect(chats, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& from, const QModelIndex& to) { chatsChanged(from.row(), to.row()); });
  connect(chat_, &ChatViewModel::activeChatChanged, this, [this] { refreshSelection(); });
  connect(navigation_, &WindowNavigation::selectedSectionChanged, this, [this] {
    // Entering or leaving agent mode swaps everything below the navigation rows, so it needs a
    // full rebuild. A change of section within one mode only alters the navigation rows and which
    // chat is drawn selected.
    if (isAgentMode() != wasAgentMode_) {
      wasAgentMode_ = isAgentMode();
      rebuild();
      return;
    }
    refreshNavigation();
    refreshSelection();
  });
  const auto refreshAgent = [this] {
    // Agent changes that arrive in chat mode can be dropped, since entering agent mode rebuilds
    // from the stores' current state.
    if (isAgentMode()) rebuild();
  };
  connect(sessions_, &AgentSessionStore::sessionsChanged, this, refreshAgent);
  connect(sessions_, &AgentSessionStore::activeSessionIdChanged, this, refreshAgent);
  connect(sessions_, &AgentSessionStore::loadedChanged, this, refreshAgent);
  connect(folders_, &AgentProjectStore::projectsChanged, this, refreshAgent);
  if (projects_) connect(projects_, &ProjectsSource::changed, this, [this] { refreshProjects(); });
  if (updater_) connect(updater_, &AppUpdater::updateAvailableChanged, this, &SidebarController::updateAvailableChanged);
  rebuild();
}

bool SidebarController::isAgentMode() const { return sidebarrows::isAgentSection(navigation_->selectedSection()); }

bool SidebarController::updateAvailable() const { return updater_ && updater_->updateAvailable(); }

// ---- rows ----

QDateTime SidebarController::now() const { return QDateTime::fromMSecsSinceEpoch(qint64(clock_->now() * 1000.0), Qt::UTC); }

// Resets the rows, the targets and, in chat mode, the counts that single-row edits depend on.
// Ordinary chat rows get no entry in targets_; target() reads their id from the key instead.
void SidebarController::rebuild() {
  targets_.clear();
  QList<SidebarRow> out = sidebarrows::navigationRows(navigation_->selectedSection());
  targets_.insert(out.at(0).key, Target::of(Target::Kind::NewChat));
  targets_.insert(out.at(1).key, Target::of(Target::Kind::MediaOrSkills));

  if (isAgentMode()) {
    sidebarrows::AgentInput in;
    in.sessions = sessions_->sessions();
    in.folders = folders_->projects();
    in.sessionsInFolder = [this](const QString& folderId) { return sessions_->sessions(folderId); };
    in.generalSessions = sessions_->generalSessions();
    in.activeSessionId = sessions_->activeSessionId();
    in.expanded = expandedAgentProjectIds_;
    in.now = now();
    sidebarrows::Lines agent = sidebarrows::agentRows(in);
    out << agent.rows;
    // favoriteRows_ and projectRows_ keep their old values in agent mode. The functions that edit
    // chat or project rows return early there, and going back to chat mode passes through this
    // function again.
    targets_.insert(agent.targets);
  } else {
    // Must be set before projectRows(), which reads it to draw a project's chat as selected.
    // projectRows() also adds to targets_, so it has to run after the clear above.
    selectedChatId_ = chatToDrawSelected();
    const QList<SidebarRow> projects = projectRows();
    projectRows_ = static_cast<int>(projects.size());
    sidebarrows::ChatModeLines chats = sidebarrows::chatModeRows(chat_->chats(), selectedChatId_, projects, now());
    favoriteRows_ = chats.favoriteRows;
    out << chats.rows;
  }
  rows_.setRows(std::move(out));
  scheduleDateTick();
}

// Keeps at most one tick pending, set for the row whose text changes soonest. With rows dated 130
// seconds and 3 hours ago, the first turns over in 50 seconds, so that is the wait. Without a
// dated row no tick is set.
void SidebarController::scheduleDateTick() {
  if (dateTick_) clock_->cancel(*dateTick_);
  dateTick_.reset();
  const QDateTime at = now();
  std::optional<double> soonest;
  for (int i = 0; i < rows_.count(); ++i) {
    const QDateTime& date = rows_.at(i).date;
    if (!date.isValid()) continue;
    const double wait = relativedate::secondsUntilTextChanges(date, at);
    if (!soonest || wait < *soonest) soonest = wait;
  }
  if (!soonest) return;
  // A few milliseconds past the turn, so "now" is then surely beyond it.
  const auto delay = std::chrono::milliseconds(static_cast<qint64>(std::ceil(*soonest * 1000.0)) + 5);
  dateTick_ = clock_->schedule(delay, this, [this] {
    // This tick has already fired, so its handle is dropped before refreshDates() schedules the
    // next one; otherwise scheduleDateTick() would try to cancel it.
    dateTick_.reset();
    refreshDates();
  });
}

void SidebarController::refreshDates() {
  const QDateTime at = now();
  for (int i = 0; i < rows_.count(); ++i) {
    const SidebarRow& row = rows_.at(i);
    if (!row.date.isValid()) continue;
    const QString text = relativedate::relativeText(row.date, at);
    // Rows whose text still reads the same are left alone, so a tick touches only the rows that
    // turned over.
    if (text == row.subtitle) continue;
    SidebarRow told = row;
    told.subtitle = text;
    rows_.setRow(i, told);
  }
  // Needed even when no text changed, since each tick fires once and the chain would end here.
  scheduleDateTick();
}

// Overwrites the first rows in place and leaves targets_ alone, so the navigation rows must keep
// their number and keys within one mode.
void SidebarController::refreshNavigation() {
  const QList<SidebarRow> nav = sidebarrows::navigationRows(navigation_->selectedSection());
  for (int i = 0; i < nav.size() && i < rows_.count(); ++i) rows_.setRow(i, nav.at(i));
}

// A chat can stay active while another section is open. No chat row is drawn selected then, so
// moving from Chats to Media clears the highlight without changing the active chat.
std::optional<qint64> SidebarController::chatToDrawSelected() const {
  const std::optional<Chat>& active = chat_->activeChat();
  if (!active || navigation_->selectedSection() != SidebarSection::Chats) return std::nullopt;
  return active->id;
}

SidebarRow SidebarController::chatRow(const Chat& c, bool pinned) const {
  // An empty selectedChatId_ compares unequal to any id, so no row is selected then.
  return sidebarrows::chatRow(c, pinned, selectedChatId_ == c.id, now());
}

// ---- the chat rows, kept in step with the chat list ----
//
// In chat mode the lines are: the two navigation rows, the favourites (a
// header and one row per favourite, or nothing), the projects section, the
// header "Беседы" and one row per other chat, both lists in the chat list's
// order. A chat's row is found from its place in the chat list by counting
// the favourites before it, which costs the rows above it, never the list.

int SidebarController::favoritesBefore(int listRow) const {
  const QList<Chat>& chats = chat_->chats();
  // Counts strictly above `listRow`, leaving out the chat itself. `listRow` must not exceed the
  // size of the list.
  int n = 0;
  for (int i = 0; i < listRow; ++i)
    if (chats.at(i).isFavorite) ++n;
  return n;
}

// favoriteRows_ includes the favourites' header, and the final 1 is the header "Беседы". With
// three favourites and two project rows this is 2 + 4 + 2 + 1 = 9.
int SidebarController::chatsStart() const { return navigationRowCount + favoriteRows_ + projectRows_ + 1; }

int SidebarController::rowOfChat(int listRow, bool favorite) const {
  const int before = favoritesBefore(listRow);
  // Take the list A (favourite), B, C (favourite), D and one project row. favoriteRows_ is 3, so
  // chatsStart() is 7. C has one favourite before it and gets 2 + 1 + 1 = 4; D has two and gets 7
  // + (3 - 2) = 8.
  return favorite ? navigationRowCount + 1 + before : chatsStart() + (listRow - before);
}

// The chat must already be in the chat list, and the chats above it must already have their rows,
// because its place is counted from them.
void SidebarController::insertChatRow(int listRow) {
  const Chat& c = chat_->chats().at(listRow);
  // The place of a favourite already allows for the header, so it stays right when the header is
  // inserted just below. The first favourite gets row 3, with its header at row 2.
  const int at = rowOfChat(listRow, c.isFavorite);
  if (c.isFavorite && favoriteRows_ == 0) {
    rows_.insertRow(navigationRowCount, sidebarrows::favoritesHeader());
    favoriteRows_ = 1;
  }
  if (c.isFavorite) {
    rows_.insertRow(at, chatRow(c, true));
    ++favoriteRows_;
  } else {
    rows_.insertRow(at, chatRow(c, false));
  }
}

void SidebarController::removeChatRowAt(int row, bool favorite) {
  rows_.removeRow(row);
  if (!favorite) return;
  // A count of 1 means only the header is left. Rows of other chats are not counted anywhere, so
  // removing one changes no count.
  if (--favoriteRows_ == 1) {
    rows_.removeRow(navigationRowCount);  // the last favourite took its header along
    favoriteRows_ = 0;
  }
}

// Where the row of the chat at `listRow` stands now, and whether it is a
// favourite's row; nothing when the lines are not in step with the list.
std::optional<std::pair<int, bool>> SidebarController::shownRowOfChat(int listRow) const {
  const Chat& c = chat_->chats().at(listRow);
  // Counts by the current flags, which may be newer than the rows. chatsChanged() therefore works
  // from the top, so the chats above are already in the right list when this one is looked up.
  const int before = favoritesBefore(listRow);
  const int favourite = navigationRowCount + 1 + before;
  // The chat's own flag may just have changed, so both possible places are tried and the row's key
  // decides. A chat unpinned a moment ago is still found among the favourites. The bounds come
  // first because the computed place may lie past the section.
  if (favoriteRows_ > 0 && favourite < navigationRowCount + favoriteRows_ && rows_.at(favourite).key == sidebarrows::chatKey(c.id, true))
    return std::pair{favourite, true};
  const int plain = chatsStart() + (listRow - before);
  if (plain < rows_.count() && rows_.at(plain).key == sidebarrows::chatKey(c.id, false)) return std::pair{plain, false};
  return std::nullopt;
}

void SidebarController::chatsInserted(int first, int last) {
  if (isAgentMode()) return;
  // In ascending order, since each place counts the chats above it, including those inserted
  // earlier in this loop.
  for (int r = first; r <= last; ++r) insertChatRow(r);
}

void SidebarController::chatsAboutToBeRemoved(int first, int last) {
  if (isAgentMode()) return;
  // From the end, so the places of the rows above stay as they are.
  for (int r = last; r >= first; --r) {
    const auto shown = shownRowOfChat(r);
    if (!shown) {
      // Out of step: the list is listed anew once it has changed.
      QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
      return;
    }
    removeChatRowAt(shown->first, shown->second);
  }
}

void SidebarController::chatsChanged(int first, int last) {
  if (isAgentMode()) return;
  // The second bound stops at the end of the list if the reported range reaches beyond it.
  for (int r = first; r <= last && r < chat_->chats().size(); ++r) {
    const auto shown = shownRowOfChat(r);
    if (!shown) {
      // The rebuild lists all chats from their current state, so the rest of the range needs no
      // work.
      rebuild();
      return;
    }
    const Chat& c = chat_->chats().at(r);
    if (shown->second == c.isFavorite) {
      rows_.setRow(shown->first, chatRow(c, c.isFavorite));
      continue;
    }
    // Pinned or unpinned: the row moves to the other list.
    removeChatRowAt(shown->first, shown->second);
    // Removal comes first so the counts are right for the new place. Take no favourites, one
    // project row and the chat at list position 3: its row 7 goes, a header is inserted at 2 and
    // the chat at 3, and favoriteRows_ becomes 2.
    insertChatRow(r);
  }
}

// Redraws at most two chat rows, the one that loses the highlight and the one that gains it,
// instead of the whole list.
void SidebarController::refreshSelection() {
  if (isAgentMode()) return;
  const std::optional<qint64> was = selectedChatId_;
  const std::optional<qint64> now = chatToDrawSelected();
  if (was == now) return;
  // Stored before the loop because chatRow() compares against it; otherwise both rows would be
  // drawn as they were.
  selectedChatId_ = now;
  for (const std::optional<qint64>& id : {was, now}) {
    if (!id) continue;
    const int r = chat_->chatsModel()->indexOfId(*id);
    // A chat that is not in the chat list has no row of its own here, so there is nothing to
    // redraw.
    if (r < 0) continue;
    const auto shown = shownRowOfChat(r);
    if (!shown) continue;
    rows_.setRow(shown->first, chatRow(chat_->chats().at(r), shown->second));
  }
  // A project's chat rows are drawn selected by the same rule.
  if (!expandedProjectIds_.isEmpty()) refreshProjects();
}

void SidebarController::refreshProjects() {
  if (isAgentMode()) return;
  const QList<SidebarRow> projects = projectRows();
  // projectRows_ must still hold the old length here, as it says how many rows to replace. It
  // takes the new length only afterwards; changing it earlier would cut into the chats below or
  // leave old project rows behind.
  rows_.replaceRange(navigationRowCount + favoriteRows_, projectRows_, projects);
  projectRows_ = static_cast<int>(projects.size());
}

QList<SidebarRow> SidebarController::projectRows() {
  const QList<Project> projects = projects_ ? projects_->projects() : QList<Project>();
  QPointer<ProjectsSource> source = projects_;
  sidebarrows::Lines lines = sidebarrows::projectRows(
      projects, [source](qint64 id) { return source ? source->chats(id).value_or(QList<Chat>()) : QList<Chat>(); },
      expandedProjectIds_, selectedChatId_);
  // Adds to targets_ without clearing it, so entries of rows that a collapsed project no longer
  // shows remain until the next rebuild().
  targets_.insert(lines.targets);
  return lines.rows;
}

SidebarController::Target SidebarController::target(const QString& key) const {
  if (const auto it = targets_.constFind(key); it != targets_.constEnd()) return *it;
  // Chat rows come and go one at a time: their key names their chat.
  if (const std::optional<qint64> id = sidebarrows::chatOfKey(key)) return Target::of(Target::Kind::Chat, *id);
  return {};
}

// Gives a copy, so an action can go on using the chat while the list it came from changes.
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
  // Chats that have not been loaded count as an empty list, so the chat is simply not found.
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
      // The second navigation row serves both modes, so its meaning is decided at the click.
      navigation_->setSelectedSection(isAgentMode() ? SidebarSection::AgentSkills : SidebarSection::Media);
      break;
    case Target::Kind::Chat: chooseChat(t.chatId); break;
    case Target::Kind::ProjectFolder: projectFolderClicked(t.projectId); break;
    case Target::Kind::ProjectChat: chooseProjectChat(t.projectId, t.chatId); break;
    case Target::Kind::Session: chooseSession(t.sessionId); break;
    case Target::Kind::AgentFolder:
      if (expandedAgentProjectIds_.contains(t.folderId)) expandedAgentProjectIds_.remove(t.folderId);
      else expandedAgentProjectIds_.insert(t.folderId);
      // Expansion is the sidebar's own state and no store signals it, so the rows are listed anew
      // by hand.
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
  // The key holds only the folder's id, so its path is read from the store now. A folder removed
  // in the meantime opens no sheet.
  for (const AgentProject& f : folders_->projects()) {
    if (f.id != t.folderId) continue;
    sheets_.cloneInto(f.id, f.path);
    return;
  }
}

void SidebarController::menuAction(const QString& key, const QString& action) {
  const Target t = target(key);
  switch (t.kind) {
    case Target::Kind::Chat: {
      const std::optional<Chat> chat = chatById(t.chatId);
      // The key may outlive its chat, for instance when the chat is deleted while the menu is
      // open. The action is then dropped.
      if (!chat) return;
      if (action == QLatin1String("pin")) {
        toggleChatFavorite(chat->id, std::nullopt);
      } else if (action == QLatin1String("rename")) {
        renames_.openForChat(*chat);
      } else if (action == QLatin1String("delete")) {
        // The lambda captures nothing and takes its data as parameters, because a coroutine copies
        // its parameters into its frame while captures would die with this temporary lambda at its
        // first suspension. The QPointer covers a view model destroyed before the call. The other
        // detached lambdas here follow the same rule.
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
        renames_.openForProject(*project);
      } else if (action == QLatin1String("delete")) {
        detach([](QPointer<ProjectsSource> source, Project p) -> QCoro::Task<void> {
          try {
            if (source) co_await source->deleteProject(p);
          } catch (const std::exception& e) {
            logLine(u"❌ [Sidebar] Error deleting project: %1", e.what());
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
  if (navigation_->selectedSection() != SidebarSection::Agent) {
    navigation_->setSelectedSection(SidebarSection::Chats);
    chat_->createChat();
    return;
  }
  // The new session goes to the active session's folder, else to the first folder listed, else to
  // none.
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
    // Store signals may already have rebuilt the rows, but before this folder was marked as
    // expanded. The explicit rebuild makes the new session visible inside it.
    expandedAgentProjectIds_.insert(f.id);
    rebuild();
    window_->agentProjectSessionCreated(session.id, f.path);
    return;
  }
}

void SidebarController::chooseChat(qint64 chatId) {
  const std::optional<Chat> chat = chatById(chatId);
  if (!chat) return;
  navigation_->setSelectedSection(SidebarSection::Chats);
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
  // A click collapses a folder only when it is expanded and its project is the one open. If
  // another project is open, the click opens this one and the folder stays expanded.
  if (expanded && navigation_->selectedProjectId() == projectId) {
    expandedProjectIds_.remove(projectId);
    navigation_->closeProject();
    navigation_->setSelectedSection(SidebarSection::Chats);
    refreshProjects();
    return;
  }
  expandedProjectIds_.insert(projectId);
  navigation_->openProject(project->id, project->name);
  navigation_->setSelectedSection(SidebarSection::Projects);
  // Shows the folder expanded at once with the chats known so far. The load below then runs on
  // each such click, also for a project whose chats are already there.
  refreshProjects();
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
  navigation_->setSelectedSection(SidebarSection::Chats);
}

void SidebarController::openProjectPage(qint64 projectId) {
  const std::optional<Project> project = projectById(projectId);
  if (!project) return;
  navigation_->openProject(project->id, project->name);
  navigation_->setSelectedSection(SidebarSection::Projects);
}

void SidebarController::chooseProjectChat(qint64 projectId, qint64 chatId) {
  const std::optional<Project> project = projectById(projectId);
  const std::optional<Chat> chat = projectChat(projectId, chatId);
  // Both must be found before anything changes, so a stale key leaves the page and the active
  // project as they were.
  if (!project || !chat) return;
  chat_->setActiveProject(project->id, project->name);
  navigation_->closeProject();
  navigation_->setSelectedSection(SidebarSection::Chats);
  detach([](QPointer<ChatViewModel> vm, Chat c) -> QCoro::Task<void> {
    if (vm) co_await vm->selectChat(c);
  }(chat_, *chat));
}

void SidebarController::chooseSession(const QString& sessionId) {
  std::optional<AgentSession> session;
  for (const AgentSession& s : sessions_->sessions())
    if (s.id == sessionId) session = s;
  if (!session) return;
  navigation_->setSelectedSection(SidebarSection::Agent);
  sessions_->setActiveSessionId(session->id);
  // A session without a folder is only made active. The window is told of a session only together
  // with its folder's path, so a folder no longer listed also ends here quietly.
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
    // Passing false leaves the folder's expansion alone: a collapsed folder stays collapsed
    // although it has gained a session.
    startSessionInFolder(f.id, f.path, false);
    return;
  }
}

void SidebarController::startSessionInFolder(const QString& folderId, const QString& path, bool expand) {
  if (expand) expandedAgentProjectIds_.insert(folderId);
  const AgentSession session = sessions_->createSession(folderId);
  sessions_->setActiveSessionId(session.id);
  navigation_->setSelectedSection(SidebarSection::Agent);
  // Runs after the expansion, the new session and the section are all set, so the rows show the
  // final state. The window is told last, when the session is already active.
  rebuild();
  window_->agentProjectSessionCreated(session.id, path);
}

void SidebarController::openFolderPicker() {
  if (!folderPicker_) return;
  // The picker may answer after the controller is gone, so the callback holds a guarded pointer
  // instead of `this`.
  QPointer<SidebarController> self(this);
  folderPicker_->choose(folderPickerTitle, folderPickerAccept, [self](std::optional<QString> folder) {
    if (self) self->pickedFolder(folder);
  });
}

void SidebarController::pickedFolder(const std::optional<QString>& folder) {
  // No folder or an empty path leaves the folders and sessions unchanged.
  if (!folder || folder->isEmpty()) return;
  folders_->addProject(*folder);
  // last() needs a list that is not empty, so this check must stay before it.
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

QCoro::Task<void> SidebarController::deleteProjectChat(qint64 projectId, qint64 chatId) {
  QPointer<SidebarController> self(this);
  // Copied to locals before the first co_await, since the controller and its members may be gone
  // when the task resumes.
  QPointer<ChatViewModel> vm(chat_);
  QPointer<ProjectsSource> source(projects_);
  // If the project's chats are no longer known, a blank Chat carrying only the id is passed, so
  // the deletion can still be requested.
  Chat chat = projectChat(projectId, chatId).value_or(Chat{});
  chat.id = chatId;
  // Through the chat view model, so the chat also leaves the conversation
  // list (and the screen, when it is open); a failure is logged there.
  if (vm) co_await vm->deleteChat(chat);
  if (!source) co_return;
  try {
    // Reloaded only once the deletion has been awaited; an earlier load could still list the chat.
    co_await source->loadProjectChats(projectId);
  } catch (...) {
    // The projects view model reports its own failures.
  }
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
  // The controller can be destroyed while the projects load, so members may be used only after
  // this check. A failed load does not stop the step below.
  if (!self) co_return;
  if (const std::optional<AgentSession> active = sessions_->activeSession(); active && active->projectId) {
    // Opens the active session's folder so its row can be seen. The expansion is remembered even
    // in chat mode, where the rebuild does not show it.
    expandedAgentProjectIds_.insert(*active->projectId);
    rebuild();
  }
}

}  // namespace zorva
