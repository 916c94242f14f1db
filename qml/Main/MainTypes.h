#pragma once

#include "app/AppShell.h"
#include "mainwindow/MainWindowController.h"
#include "mainwindow/SidebarSection.h"
#include "mainwindow/WindowSeams.h"

#include <QObject>
#include <QQmlEngine>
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
    // The session adapter goes after the window that uses it.
    session->setParent(controller);
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    return controller;
  }
};

}  // namespace zorva::mainviews
