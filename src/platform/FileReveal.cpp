/*
 * Asks the desktop to show or open a path and posts the outcome to the window. The two reveal
 * functions differ only in the failure text, built before the attempt; reveal() tries the file
 * manager over D-Bus and falls back to opening the folder. That reply arrives through the event
 * loop, after the caller has returned.
 */
#include "platform/FileReveal.h"

#include "platform/LinkOpener.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QUrl>

namespace zorva {

namespace {

// Told in the window as a link that cannot open is, until the next attempt.
void announce(bool opened, const QString& failure) {
  // The "text" entry exists only on failure.
  QVariantMap info{{QStringLiteral("opened"), opened}};
  if (!opened) info.insert(QStringLiteral("text"), failure);
  NotificationCenter::defaultCenter().post(notifications::linkOpenFinished, {}, info);
}

void openFolder(const QUrl& folder, const QString& name, const QString& failure) {
  const bool opened = LinkOpener::handToDesktop(folder);
  if (!opened) logLine(u"⚠️ [Files] No file manager shows %1", name);
  announce(opened, failure);
}

void reveal(const QString& path, const QString& failure) {
  const QFileInfo info(path);
  const QUrl folder = QUrl::fromLocalFile(info.absolutePath());
  const QString name = info.fileName();
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Without a session bus the fallback runs at once, so the outcome is posted before reveal()
  // returns.
  if (!bus.isConnected()) {
    openFolder(folder, name, failure);
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // ShowItems takes a list even for one file, then a startup ID, empty here.
  call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString()} << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
  // Captured by value, because reveal() has returned by the time the reply comes.
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, folder, name, failure] {
    if (QDBusPendingReply<> reply = *watcher; reply.isError()) openFolder(folder, name, failure);
    else announce(true, QString());
    // The watcher has no parent and is still emitting its signal, so it frees itself once control
    // is back in the event loop.
    watcher->deleteLater();
  });
}

const QString noFileManager = QStringLiteral("на компьютере не нашлось файлового менеджера");

}  // namespace

QString openFailureText(const QString& name) {
  return QStringLiteral("Не удалось открыть «") + name +
         QStringLiteral("»: на компьютере не нашлось программы, которая это открывает");
}

void revealInFileManager(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  reveal(path, QStringLiteral("Не удалось показать «") + name + QStringLiteral("» в папке: ") + noFileManager);
}

void revealSavedFile(const QString& path) {
  const QFileInfo info(path);
  // For /tmp/a.png the text names a.png and /tmp.
  reveal(path, QStringLiteral("Файл «") + info.fileName() + QStringLiteral("» сохранён в ") + info.absolutePath() +
                   QStringLiteral(", но показать его в папке не удалось: ") + noFileManager);
}

void openLocalFile(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const bool opened = LinkOpener::handToDesktop(QUrl::fromLocalFile(path));
  if (!opened) logLine(u"⚠️ [Files] No application opens %1", name);
  announce(opened, openFailureText(name));
}

}  // namespace zorva
