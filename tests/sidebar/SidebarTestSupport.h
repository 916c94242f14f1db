/*
 * Builds a working sidebar for one test case and takes it down again. start() goes from the window
 * and its server to the stores in a temporary folder, then the window's controller, and last the
 * sidebar, which is handed raw pointers to the rest; stop() lets go of them in reverse. Project
 * data comes from the server's replies into the projects source, which emits changed() after each
 * successful load. A case acts on the sidebar and then reads the rows, the shared call log or the
 * requests the server recorded.
 */
#pragma once

// The sidebar over a main window against the loopback stand-in: the real
// chat view model and chat service, real agent stores in a temporary folder,
// a projects source that asks the stand-in over HTTP, and a folder picker
// that answers what the test tells it.

#include "../mainwindow/MainWindowTestSupport.h"
#include "agent/AgentProjectStore.h"
#include "agent/AgentSessionStore.h"
#include "sidebar/SidebarController.h"

#include <QJsonArray>
#include <QTemporaryDir>

namespace zorva::test {

// The timestamp is the machine's real time, not the fixture's settable clock.
inline StoredAgentMessage userMessage(const QString& id, const QString& text) {
  StoredAgentMessage m;
  m.id = id;
  m.role = QStringLiteral("user");
  m.text = text;
  m.timestamp = QDateTime::currentDateTimeUtc();
  return m;
}

// The projects view model's part the sidebar uses, over the stand-in's
// project endpoints; every call is logged.
class StandInProjects : public ProjectsSource {
 public:
  StandInProjects(APIClient& api, CallLog& log) : api_(api), log_(log) {}

  QList<Project> projects() const override { return projects_; }
  // No value means the project's chats were never loaded; an empty list means they were loaded and
  // there are none.
  std::optional<QList<Chat>> chats(qint64 projectId) const override {
    if (!chats_.contains(projectId)) return std::nullopt;
    return chats_.value(projectId);
  }
  // Asks the server whether forced or not; `force` only changes the log entry. The entry is
  // written before the request, so it is there even when the load fails.
  QCoro::Task<void> loadProjects(bool force) override {
    log_ << QStringLiteral("loadProjects(%1)").arg(force ? QStringLiteral("force") : QStringLiteral("cached"));
    try {
      const QByteArray bytes = co_await api_.requestData(QStringLiteral("/projects"), QStringLiteral("GET"));
      // A failed request or decode throws before the assignment, so the old list stays and
      // changed() is not emitted.
      projects_ = json::decodeBytes<QList<Project>>(bytes);
      Q_EMIT changed();
    } catch (const std::exception&) {
    }
  }
  QCoro::Task<void> loadProjectChats(qint64 projectId) override {
    log_ << QStringLiteral("loadProjectChats(%1)").arg(projectId);
    try {
      const QByteArray bytes =
          co_await api_.requestData(QStringLiteral("/projects/%1/chats").arg(projectId), QStringLiteral("GET"));
      chats_.insert(projectId, json::decodeBytes<QList<Chat>>(bytes));
      Q_EMIT changed();
    } catch (const std::exception&) {
    }
  }
  // Only logged: the list keeps the old name and no request goes out. The name is filled in last,
  // so a "%1" inside it stays as typed; an empty one logs as "renameProject(8,)".
  QCoro::Task<void> renameProject(Project project, QString name) override {
    log_ << QStringLiteral("renameProject(%1,%2)").arg(project.id).arg(name);
    co_return;
  }
  QCoro::Task<void> deleteProject(Project project) override {
    log_ << QStringLiteral("deleteProject(%1)").arg(project.id);
    co_return;
  }
  // Puts chats in place without a request or a log entry; even an empty list then counts as
  // loaded.
  void setChats(qint64 projectId, const QList<Chat>& chats) {
    chats_.insert(projectId, chats);
    Q_EMIT changed();
  }

 private:
  APIClient& api_;
  CallLog& log_;
  QList<Project> projects_;
  QHash<qint64, QList<Chat>> chats_;
};

class FakeFolderPicker : public FolderPicker {
 public:
  // No value plays a cancelled dialog. The answer is not used up, so repeated picks give the same
  // folder.
  std::optional<QString> answer;
  QStringList titles;
  // Calls `done` before returning, so a case can check the outcome right after the click.
  void choose(const QString& title, const QString& acceptLabel,
              std::function<void(std::optional<QString>)> done) override {
    titles << title + QStringLiteral(" / ") + acceptLabel;
    done(answer);
  }
};

struct SidebarFixture {
  // Declared first, so it is destroyed last: members below hold references to its clock, client
  // and log.
  WindowFixture window;
  std::unique_ptr<QTemporaryDir> dir;
  std::unique_ptr<UserDefaults> defaults;
  std::unique_ptr<AgentProjectStore> folders;
  std::unique_ptr<AgentSessionStore> sessions;
  std::unique_ptr<StandInProjects> projects;
  FakeFolderPicker picker;
  std::unique_ptr<MainWindowController> controller;
  std::unique_ptr<SidebarController> sidebar;
  int settingsOpened = 0;
  // What the clone and import sheets get; the home folder is the case's own
  // unless set (no case reads the developer's SSH configuration).
  CloneSheetDependencies cloneSheets;

  standin::StandInServer& server() { return *window.screen.server; }
  standin::ChatServiceStandIn& chatService() { return *window.screen.chat; }

  // Returns false when the window does not start or the sessions do not load in time; the members
  // not yet made then stay null.
  bool start() {
    if (!window.start()) return false;
    dir = std::make_unique<QTemporaryDir>();
    defaults = std::make_unique<UserDefaults>(dir->path() + QStringLiteral("/defaults.conf"));
    const QString documents = dir->path() + QStringLiteral("/Documents");
    // The lambda keeps its own copy of the path, as the store may call it after start() has
    // returned.
    folders = std::make_unique<AgentProjectStore>(*defaults, window.screen.clock, [documents] { return documents; });
    // Every case starts without folders (the store adds a default one at first start).
    while (!folders->projects().isEmpty()) folders->removeProject(folders->projects().first().id);
    sessions = std::make_unique<AgentSessionStore>(dir->path() + QStringLiteral("/agent/sessions.json"), *folders,
                                                   window.screen.clock);
    // Loading finishes later than construction; cases create sessions at once, so they must not
    // begin before it is done.
    if (!spinUntil([&] { return sessions->isLoaded(); })) return false;
    projects = std::make_unique<StandInProjects>(*window.screen.client, window.log);
    // Before the sidebar exists, so that its first request for projects already finds a reply.
    installProjectRoutes();
    controller = window.makeWindow(true);
    SidebarController::Dependencies deps;
    deps.window = controller.get();
    deps.sessions = sessions.get();
    deps.folders = folders.get();
    deps.projects = projects.get();
    deps.folderPicker = &picker;
    deps.clock = &window.screen.clock;
    // Captures the fixture itself, which therefore must stay in place while the sidebar lives.
    deps.openSettings = [this] { ++settingsOpened; };
    deps.cloneSheets = cloneSheets;
    // A case that wants another home sets `cloneSheets` before start(); later changes do not reach
    // the sidebar.
    if (deps.cloneSheets.home.isEmpty()) deps.cloneSheets.home = dir->path() + QStringLiteral("/home");
    sidebar = std::make_unique<SidebarController>(deps);
    return true;
  }
  // The sidebar goes first, since it points to nearly everything else, and the folder goes only
  // after the stores that keep files in it.
  void stop() {
    sidebar.reset();
    cloneSheets = {};
    controller.reset();
    projects.reset();
    // Writes still under way need the folder, which is deleted with `dir` below. The check covers
    // a start() that failed before the store was made.
    if (sessions) sessions->waitForPendingWrites();
    sessions.reset();
    folders.reset();
    defaults.reset();
    dir.reset();
    window.stop();
  }

  // Projects 7 "Отчёты" and 8 "Дом"; a project's chats are the chat
  // stand-in's chats that carry its id.
  void installProjectRoutes() {
    server().setReply("GET", QStringLiteral("/projects"),
                      standin::Reply::json(R"([{"id":7,"name":"Отчёты","createdAt":"2025-01-01T00:00:00Z"},)"
                                           R"({"id":8,"name":"Дом","createdAt":"2025-01-01T00:00:00Z"}])"));
    server().routePattern("GET", QStringLiteral("/projects/(\\d+)/chats"), [this](const standin::RecordedRequest& r) {
      // "/projects/7/chats" splits at the slashes into "", "projects", "7", "chats", so part 2 is
      // the id.
      const qint64 id = r.endpoint.section(QLatin1Char('/'), 2, 2).toLongLong();
      // Built anew for each request, so a chat deleted meanwhile is gone from the next reply. A
      // chat without a project counts as -1, which no id in the route can equal.
      QJsonArray out;
      for (const QJsonValue& chat : chatService().chats())
        if (chat.toObject().value(QStringLiteral("projectId")).toInteger(-1) == id) out.append(chat);
      return standin::Reply::json(QJsonDocument(out).toJson(QJsonDocument::Compact));
    });
  }

  QStringList keys() const {
    QStringList out;
    for (const SidebarRow& r : sidebar->rows()->rows()) out << r.key;
    return out;
  }
  // The lines as "key:title", for tables of what shows.
  QStringList lines() const {
    QStringList out;
    for (const SidebarRow& r : sidebar->rows()->rows()) out << r.key + QLatin1Char(':') + r.title;
    return out;
  }
  // Null when no such row is listed, which cases use to check that a row is gone.
  const SidebarRow* row(const QString& key) const { return sidebar->rows()->find(key); }
  // Chat and project requests in the order received, as "PATCH /chats/5"; message requests are
  // left out. Clear the server's record first to see a single action's requests.
  QStringList requestLine() const {
    QStringList out;
    for (const auto& r : window.screen.server->requests())
      if ((r.endpoint.startsWith(QStringLiteral("/chats")) || r.endpoint.startsWith(QStringLiteral("/projects"))) &&
          !r.endpoint.endsWith(QStringLiteral("/messages")))
        out << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.endpoint;
    return out;
  }
};

}  // namespace zorva::test
