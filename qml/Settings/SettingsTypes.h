#pragma once

#include "app/AppShell.h"
#include "app/AppUpdater.h"
#include "app/ThemeManager.h"
#include "settingsviewmodel/AccountRowsModel.h"
#include "settingsviewmodel/AccountSettingsModel.h"
#include "settingsviewmodel/ModelsSettingsModel.h"
#include "settingsviewmodel/OrganizationAdmin.h"
#include "settingsviewmodel/OrganizationMembersModel.h"
#include "settingsviewmodel/SettingsSidebarModel.h"
#include "settingsviewmodel/SettingsWindowModel.h"

#include <QObject>
#include <QWindow>
#include <QtQml/qqml.h>

namespace zorva {
class ChatViewModel;
}

// The settings screens' C++ parts as their views use them, and the factory
// that makes a window's (or a sheet's) models over the application's session.
namespace zorva::settingsviews {

struct SettingsWindowModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::SettingsWindowModel)
  QML_NAMED_ELEMENT(SettingsWindowModel)
  QML_UNCREATABLE("made by Settings.makeWindowModel")
};

struct OrganizationAdminForeign {
  Q_GADGET
  QML_FOREIGN(zorva::OrganizationAdmin)
  QML_NAMED_ELEMENT(OrganizationAdmin)
  QML_UNCREATABLE("owned by the settings window's model")
};

struct SettingsSidebarModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::SettingsSidebarModel)
  QML_NAMED_ELEMENT(SettingsSidebarModel)
  QML_UNCREATABLE("owned by the settings window's model")
};

struct AccountRowsModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AccountRowsModel)
  QML_NAMED_ELEMENT(AccountRowsModel)
  QML_UNCREATABLE("owned by the settings window's model")
};

struct MemberSearchModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::MemberSearchModel)
  QML_NAMED_ELEMENT(MemberSearchModel)
  QML_UNCREATABLE("owned by the settings window's model")
};

struct AccountSettingsModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AccountSettingsModel)
  QML_NAMED_ELEMENT(AccountSettingsModel)
  QML_UNCREATABLE("made by Settings.makeAccountModel")
};

// The application object and the parts of it the settings show (the theme,
// the update check), named here too, so the settings' views are checked
// against them; Zorva.App, above this module, names them for its own views.
struct AppShellForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AppShell)
  QML_NAMED_ELEMENT(AppShell)
  QML_UNCREATABLE("one per process, made by the entry point")
};

struct ThemeManagerForeign {
  Q_GADGET
  QML_FOREIGN(zorva::ThemeManager)
  QML_NAMED_ELEMENT(ThemeManager)
  QML_UNCREATABLE("owned by the application object")
};

struct AppUpdaterForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AppUpdater)
  QML_NAMED_ELEMENT(AppUpdater)
  QML_UNCREATABLE("one per process")
};

struct ModelsSettingsModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::ModelsSettingsModel)
  QML_NAMED_ELEMENT(ModelsSettingsModel)
  QML_UNCREATABLE("made by Settings.makeModelsModel")
};

// Makes the settings' models for a view; each is owned by the `owner` given
// and goes with it.
class Settings : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;

  // `shell` is the AppShell; its session stands behind the models.
  Q_INVOKABLE zorva::SettingsWindowModel* makeWindowModel(QObject* shell, QObject* owner);
  Q_INVOKABLE zorva::AccountSettingsModel* makeAccountModel(QObject* shell, QObject* owner);
  Q_INVOKABLE zorva::ModelsSettingsModel* makeModelsModel(QObject* chatViewModel, QObject* owner);
  // Whether a view of another module is compiled into this program, by its
  // resource path ("Zorva/Dictation/DictationSettingsTab.qml"): the settings
  // window shows such pages only where they exist.
  Q_INVOKABLE static bool hasView(const QString& path);
  // After a sign-out: closes every visible top-level window that could be a
  // main window (no tool windows, pop-ups or overlays) except `keep`.
  Q_INVOKABLE static int closeWindowsExcept(QWindow* keep);
  // The rule behind it, for each window: whether it goes.
  static bool closesAfterLogout(const QWindow& window, const QWindow* keep);
};

}  // namespace zorva::settingsviews
