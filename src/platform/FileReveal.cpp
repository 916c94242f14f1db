#include "platform/FileReveal.h"

#include "platform/Log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace zorva {

void revealInFileManager(const QString& path) {
  const QFileInfo info(path);
  const QUrl folder = QUrl::fromLocalFile(info.absolutePath());
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    QDesktopServices::openUrl(folder);
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString()} << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, folder] {
    if (QDBusPendingReply<> reply = *watcher; reply.isError()) QDesktopServices::openUrl(folder);
    watcher->deleteLater();
  });
}

void openLocalFile(const QString& path) {
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
    logLine(u"⚠️ [Files] No application opens %1", QFileInfo(path).fileName());
}

}  // namespace zorva
