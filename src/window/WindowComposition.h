#pragma once

#include <QObject>
#include <QPointer>

namespace zorva {

class AgentGitFeed;
class AppShell;
class MainWindowController;
class ProjectsViewModel;
class SidebarController;

// One main window's objects, made together where the app is wired: the
// window's state over the session, its projects, its sidebar over the app's
// agent stores, updater and GitHub account, and the review prompt following
// the window's finished answers. The window's views bind to the parts.
class WindowComposition : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("mainwindow/MainWindowController.h")
  Q_MOC_INCLUDE("projectsviewmodel/ProjectsViewModel.h")
  Q_MOC_INCLUDE("sidebar/SidebarController.h")
  Q_MOC_INCLUDE("agentviewmodel/AgentGitFeed.h")
  Q_PROPERTY(zorva::MainWindowController* window READ window CONSTANT)
  Q_PROPERTY(zorva::ProjectsViewModel* projects READ projects CONSTANT)
  Q_PROPERTY(zorva::SidebarController* sidebar READ sidebar CONSTANT)
  // The agent's folder and finished tool calls, for the git panel.
  Q_PROPERTY(zorva::AgentGitFeed* agentGit READ agentGit CONSTANT)
 public:
  // Everything lives as long as `owner` (the window's root view).
  WindowComposition(AppShell& app, QObject* owner);

  MainWindowController* window() const;
  ProjectsViewModel* projects() const;
  SidebarController* sidebar() const;
  AgentGitFeed* agentGit() const;

 private:
  QPointer<MainWindowController> window_;
  QPointer<ProjectsViewModel> projects_;
  QPointer<SidebarController> sidebar_;
  QPointer<AgentGitFeed> agentGit_;
};

}  // namespace zorva
