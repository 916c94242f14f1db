/*
 * Judges from the text of the running path whether a move would be offered, and does no more with
 * the answer than log a line. The environment supplies the path, and the stored settings tell
 * whether a move already happened.
 */
#include "app/AppMover.h"

#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>

namespace zorva::appmover {

bool wouldOffer(const QString& bundlePath, const QString& homeDirectory, bool alreadyMoved) {
  if (bundlePath.startsWith(QLatin1String("/Applications"))) return false;
  if (bundlePath.startsWith(homeDirectory + QStringLiteral("/Applications"))) return false;
  // Matched anywhere in the path, so "/home/u/build/bin" is refused for its "/build/" part.
  for (const char* marker : {"DerivedData", "/build/", "/tmp/"})
    if (bundlePath.contains(QLatin1String(marker))) return false;
  return !alreadyMoved;
}

void moveToApplicationsIfNeeded(UserDefaults& defaults, const QString& bundlePath, const QString& homeDirectory) {
  if (defaults.contains(pendingCleanupKey)) defaults.remove(pendingCleanupKey);
  // A key that was never stored reads as not moved.
  if (wouldOffer(bundlePath, homeDirectory, defaults.boolean(alreadyMovedKey).value_or(false)))
    logLine(QStringLiteral("[AppMover] Running outside an applications folder; moving is left to the package manager"));
}

void moveToApplicationsIfNeeded() {
  // An AppImage names its own file; otherwise the executable's folder.
  QString bundlePath = qEnvironmentVariable("APPIMAGE");
  if (bundlePath.isEmpty()) bundlePath = QCoreApplication::applicationDirPath();
  moveToApplicationsIfNeeded(UserDefaults::standard(), bundlePath, QDir::homePath());
}

}  // namespace zorva::appmover
