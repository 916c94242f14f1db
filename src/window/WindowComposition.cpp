#include "window/WindowComposition.h"

#include "agent/AgentProjectStore.h"
#include "agent/AgentSessionStore.h"
#include "agent/AgentUpdater.h"
#include "agentviewmodel/AgentCompletionNotifier.h"
#include "agentviewmodel/AgentUpdaterRuntime.h"
#include "agentviewmodel/AgentWindowWorkspace.h"
#include "app/AppShell.h"
#include "app/AppUpdater.h"
#include "app/ReviewManager.h"
#include "git/GitHubAuthService.h"
#include "mainwindow/MainWindowController.h"
#include "projectsviewmodel/ProjectsViewModel.h"
#include "sidebar/ProjectsViewModelSource.h"
#include "sidebar/SidebarController.h"

namespace zorva {

WindowComposition::WindowComposition(AppShell& app, QObject* owner) : QObject(owner) {
  auto* session = new AuthWindowSession(*app.auth(), owner);
  MainWindowController::Dependencies deps;
  deps.session = session;
  deps.deepLinks = app.deepLinks();
  // The window's own agent workspace over the app's shared agent services.
  auto* agent = new AgentWindowWorkspace(AgentViewModel::sharedDependencies(), new AgentCompletionNotifier(), owner);
  deps.agent.workspace = agent;
  deps.agent.sessions = agent;
  // Whether the runtime is there and being installed, from the shared updater.
  auto* runtime = new AgentUpdaterRuntime(AgentUpdater::shared(), owner);
  deps.agent.runtime = runtime;
  window_ = new MainWindowController(std::move(deps), owner);
  // The session adapter and the agent go after the window that uses them.
  session->setParent(window_);
  agent->setParent(window_);
  runtime->setParent(window_);
  QObject::connect(agent, &AgentWindowWorkspace::sessionOpenedFromNotification, window_->navigation(),
                   &WindowNavigation::switchToAgent);
  QObject::connect(window_->chat(), &ChatViewModel::answerFinished, app.reviews(), &ReviewManager::answerFinished);

  // The projects go after the sidebar that shows them: adopted by the window
  // once the sidebar is its child.
  projects_ = new ProjectsViewModel();
  auto* picker = new ViewFolderPicker(window_);
  SidebarController::Dependencies sidebar;
  sidebar.window = window_;
  sidebar.sessions = &AgentSessionStore::shared();
  sidebar.folders = &AgentProjectStore::shared();
  sidebar.projects = new ProjectsViewModelSource(*projects_, window_);
  sidebar.folderPicker = picker;
  sidebar.updater = app.updater();
  sidebar.cloneSheets.github = &GitHubAuthService::shared();
  QPointer<AppShell> shell(&app);
  sidebar.openSettings = [shell] {
    if (shell) shell->openSettings();
  };
  sidebar_ = new SidebarController(std::move(sidebar), window_);
  picker->setParent(sidebar_);
  projects_->setParent(window_);
}

MainWindowController* WindowComposition::window() const { return window_; }
ProjectsViewModel* WindowComposition::projects() const { return projects_; }
SidebarController* WindowComposition::sidebar() const { return sidebar_; }

}  // namespace zorva
