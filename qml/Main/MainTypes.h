/*
 * Registers the main window's C++ classes and enumerations with QML, and builds a window's objects
 * on request. The classes bound here by foreign structs cannot be created in QML; views get
 * instances that C++ made. The way in is the MainWindows singleton: QML hands make() the
 * application object and an owner, and gets back one WindowComposition.
 */
#pragma once

#include "agentviewmodel/AgentSeams.h"
#include "agentviewmodel/AgentSidebarTab.h"
#include "app/AppShell.h"
#include "window/WindowComposition.h"
#include "mainwindow/MainWindowController.h"
#include "mainwindow/SidebarSection.h"
#include "mainwindow/WindowSeams.h"
#include "sidebar/SidebarController.h"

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
// An enumeration holder has no instances, so a namespace is registered here instead of a gadget
// struct; the QML name comes from this block, not from the C++ namespace, which has a plural name.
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

struct WindowSheetsForeign {
  Q_GADGET
  QML_FOREIGN(zorva::WindowSheets)
  QML_NAMED_ELEMENT(WindowSheets)
  QML_UNCREATABLE("the window's sheets and tours")
};

struct WindowNavigationForeign {
  Q_GADGET
  QML_FOREIGN(zorva::WindowNavigation)
  QML_NAMED_ELEMENT(WindowNavigation)
  QML_UNCREATABLE("the window's section and open project")
};

struct WindowCompositionForeign {
  Q_GADGET
  QML_FOREIGN(zorva::WindowComposition)
  QML_NAMED_ELEMENT(WindowComposition)
  QML_UNCREATABLE("made per window by MainWindows.make")
};

// Makes the objects of one main window from the application object (the
// window's state, projects and sidebar); destroyed with `owner`.
class MainWindows : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  // The shell comes in as a plain QObject because QML passes it. A null pointer or an object of
  // another class fails the cast, and the caller then receives null, so it has to check before
  // using the result.
  Q_INVOKABLE zorva::WindowComposition* make(QObject* shell, QObject* owner) {
    auto* app = qobject_cast<AppShell*>(shell);
    if (!app) return nullptr;
    auto* parts = new WindowComposition(*app, owner);
    // An object returned from an invokable without a parent would pass to the QML engine, which
    // may collect it. Setting C++ ownership leaves its lifetime to the owner, whatever QML still
    // refers to.
    QQmlEngine::setObjectOwnership(parts, QQmlEngine::CppOwnership);
    return parts;
  }
};

struct SidebarControllerForeign {
  Q_GADGET
  QML_FOREIGN(zorva::SidebarController)
  QML_NAMED_ELEMENT(SidebarController)
  QML_UNCREATABLE("made per window by MainWindows.make")
};

struct SidebarRenameDialogsForeign {
  Q_GADGET
  QML_FOREIGN(zorva::SidebarRenameDialogs)
  QML_NAMED_ELEMENT(SidebarRenameDialogs)
  QML_UNCREATABLE("the sidebar's rename dialogs")
};

struct SidebarSheetsForeign {
  Q_GADGET
  QML_FOREIGN(zorva::SidebarSheets)
  QML_NAMED_ELEMENT(SidebarSheets)
  QML_UNCREATABLE("the sheets the sidebar presents")
};

struct SidebarRowsModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::SidebarRowsModel)
  QML_NAMED_ELEMENT(SidebarRowsModel)
  QML_UNCREATABLE("the sidebar's lines")
};

}  // namespace zorva::mainviews
