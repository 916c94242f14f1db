#include "chat/FilePreviewCache.h"

#include "platform/Background.h"
#include "platform/Log.h"

#include <QDir>
#include <QStandardPaths>
#include <QUuid>

namespace zorva::filepreviews {

QString root() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (base.isEmpty()) base = QDir::tempPath();
  return QDir(base).filePath(QStringLiteral("file_previews"));
}

QCoro::Task<void> clear() {
  const QString folder = root();
  auto remove = [folder] {
    if (!QDir(folder).exists()) return;
    // Moved aside first, so a card writing a new copy meanwhile starts a
    // fresh folder instead of racing the removal.
    const QString aside = folder + QStringLiteral(".removing-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString target = QDir().rename(folder, aside) ? aside : folder;
    QDir(target).removeRecursively();
  };
  co_await runInBackground(std::move(remove));
  logLine(QStringLiteral("🗑️ [FileAttachment] Cleared file previews"));
}

}  // namespace zorva::filepreviews
