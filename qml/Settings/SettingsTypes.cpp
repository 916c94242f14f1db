/*
 * Builds the settings' models from the plain QObjects that QML hands over, and closes the other
 * main windows after a sign-out. Each factory checks its arguments first and returns null when one
 * is missing or of the wrong type, so a view has to test the result.
 */
#include "SettingsTypes.h"

#include "app/AppShell.h"
#include "app/AuthSettingsSession.h"
#include "chatviewmodel/ChatViewModel.h"

#include <QFile>
#include <QGuiApplication>

namespace zorva::settingsviews {

namespace {
// A new session on each call, over the application's one auth object: the window model and the
// account model do not share theirs.
SettingsSession* sessionFor(QObject* shell, QObject* owner) {
  auto* app = qobject_cast<AppShell*>(shell);
  if (!app || !owner) return nullptr;
  return new AuthSettingsSession(*app->auth(), owner);
}
}  // namespace

SettingsWindowModel* Settings::makeWindowModel(QObject* shell, QObject* owner) {
  SettingsSession* session = sessionFor(shell, owner);
  if (!session) return nullptr;
  SettingsWindowModel::Dependencies deps;
  deps.session = session;
  return new SettingsWindowModel(deps, owner);
}

AccountSettingsModel* Settings::makeAccountModel(QObject* shell, QObject* owner) {
  SettingsSession* session = sessionFor(shell, owner);
  return session ? new AccountSettingsModel(*session, owner) : nullptr;
}

ModelsSettingsModel* Settings::makeModelsModel(QObject* chatViewModel, QObject* owner) {
  auto* chat = qobject_cast<ChatViewModel*>(chatViewModel);
  return chat && owner ? new ModelsSettingsModel(*chat, owner) : nullptr;
}

// The ":/" prefix looks in the compiled-in resources, not on the disk.
bool Settings::hasView(const QString& path) { return QFile::exists(QStringLiteral(":/") + path); }

bool Settings::closesAfterLogout(const QWindow& window, const QWindow* keep) {
  if (&window == keep || !window.isVisible()) return false;
  const Qt::WindowType type = window.type();
  // Compared whole, not as a bit test: tool windows and pop-ups contain the Qt::Window bit as well
  // and would pass one.
  return type == Qt::Window || type == Qt::Dialog;
}

int Settings::closeWindowsExcept(QWindow* keep) {
  int closed = 0;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (!closesAfterLogout(*window, keep)) continue;
    window->close();
    // Counts the windows asked to close; the answer of close() is not looked at.
    ++closed;
  }
  return closed;
}

}  // namespace zorva::settingsviews
