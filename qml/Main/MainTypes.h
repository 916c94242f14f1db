#pragma once

#include "app/AppShell.h"
#include "mainwindow/MainWindowController.h"
#include "agentviewmodel/AgentSeams.h"
#include "agentviewmodel/AgentSidebarTab.h"
#include "mainwindow/SidebarSection.h"
#include "mainwindow/WindowSeams.h"
#include "agent/AgentProjectStore.h"
#include "agent/AgentSessionStore.h"
#include "app/AppUpdater.h"
#include "app/ReviewManager.h"
#include "git/GitHubAuthService.h"
#include "projects/ProjectsViewModel.h"
#include "sidebar/ProjectsViewModelSource.h"
#include "sidebar/SidebarController.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include "projects/ProjectsViewModel.h"
#include "sidebar/ProjectsViewModelSource.h"

#include <QtQml/qqml.h>

// The main window's state as its views use it.
namespace zorva::mainviews {

struct MainWindowControllerForeign {
  Q_GADGET
  QML_FOREIGN(zorva::MainWindowController)
  QML_NAMED_ELEMENT(MainWindowController)
  QML_UNCREATABLE("made per window by MainWindows.make")
};

// The enumerations, as SidebarSection.Chats and AgentSidebarTab.Git.
namespace SidebarSectionForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(zorva::SidebarSections)
QML_NAMED_ELEMENT(SidebarSection)
}  // namespace SidebarSectionForeign

namespace AgentSidebarTabForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(zorva::AgentSidebarTabs)
QML_NAMED_ELEMENT(AgentSidebarTab)
}  // namespace AgentSidebarTabForeign

struct AgentWorkspaceForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AgentWorkspace)
  QML_NAMED_ELEMENT(AgentWorkspace)
  QML_UNCREATABLE("the window's agent")
};

// Makes the state of one main window from the application object: the
// session view model and the shared notification link; destroyed with `owner`.
class MainWindows : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  Q_INVOKABLE zorva::MainWindowController* make(QObject* shell, QObject* owner) {
    auto* app = qobject_cast<AppShell*>(shell);
    if (!app) return nullptr;
    auto* session = new AuthWindowSession(*app->auth(), owner);
    MainWindowController::Dependencies deps;
    deps.session = session;
    deps.deepLinks = app->deepLinks();
    auto* controller = new MainWindowController(std::move(deps), owner);
    QObject::connect(controller->chat(), &ChatViewModel::answerFinished, app->reviews(), &ReviewManager::answerFinished);
    // The session adapter goes after the window that uses it.
    session->setParent(controller);
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    return controller;
  }
};

struct SidebarControllerForeign {
  Q_GADGET
  QML_FOREIGN(zorva::SidebarController)
  QML_NAMED_ELEMENT(SidebarController)
  QML_UNCREATABLE("made per window by Sidebars.make")
};

struct SidebarRowsModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::SidebarRowsModel)
  QML_NAMED_ELEMENT(SidebarRowsModel)
  QML_UNCREATABLE("the sidebar's lines")
};

// Makes the sidebar of one main window over the app's shared agent stores,
// the window's projects (once the window has them), the app's updater and
// the platform's folder dialog; one per window, owned by the window's state.
class Sidebars : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  // `projects`: the window's projects view model, when the window has one.
  Q_INVOKABLE zorva::SidebarController* make(zorva::MainWindowController* window, QObject* shell,
                                             QObject* projects = nullptr) {
    if (!window) return nullptr;
    if (auto* made = window->findChild<SidebarController*>(QString(), Qt::FindDirectChildrenOnly)) return made;
    auto* picker = new ViewFolderPicker(window);
    SidebarController::Dependencies deps;
    deps.window = window;
    deps.sessions = &AgentSessionStore::shared();
    deps.folders = &AgentProjectStore::shared();
    deps.projects = qobject_cast<ProjectsSource*>(window->projects());
    if (auto* viewModel = qobject_cast<ProjectsViewModel*>(projects); viewModel && !deps.projects)
      deps.projects = new ProjectsViewModelSource(*viewModel, window);
    deps.folderPicker = picker;
    deps.updater = &AppUpdater::shared();
    deps.cloneSheets.github = &GitHubAuthService::shared();
    QPointer<QObject> app(shell);
    deps.openSettings = [app] {
      if (auto* s = qobject_cast<AppShell*>(app.data())) s->openSettings();
    };
    auto* sidebar = new SidebarController(std::move(deps), window);
    picker->setParent(sidebar);
    QQmlEngine::setObjectOwnership(sidebar, QQmlEngine::CppOwnership);
    return sidebar;
  }
};

}  // namespace zorva::mainviews
