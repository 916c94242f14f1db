/*
 * Measures the disk Mesa's shader cache would land on and, when it is too full, sets Mesa's off
 * switch in this process's environment. The cache path is worked out from the environment and the
 * home folder, then followed up to the nearest existing folder, whose file system is asked for its
 * room. The decision takes its environment, home and room lookup as parameters; the last function
 * supplies the real ones.
 */
#include "platform/ShaderDiskCache.h"

#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace zorva::shaderdiskcache {

namespace {

// The driver reads both names; the second is the older one.
constexpr const char* turnedOffNames[] = {"MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE"};
constexpr const char* folderNames[] = {"MESA_SHADER_CACHE_DIR", "MESA_GLSL_CACHE_DIR"};

QString accountHome() {
  const passwd* entry = ::getpwuid(::getuid());
  return entry && entry->pw_dir ? QFile::decodeName(entry->pw_dir) : QDir::homePath();
}

std::optional<Room> statRoom(const QString& path) {
  struct statvfs st {};
  if (::statvfs(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
  // f_bavail counts blocks open to unprivileged users, in f_frsize units: 8192 blocks of 4096
  // bytes give 33554432, exactly minimumBytes, which still counts as room.
  return Room{qint64(st.f_bavail) * qint64(st.f_frsize), qint64(st.f_favail)};
}

}  // namespace

QString folder(const std::function<QString(const char*)>& environment, const QString& home) {
  for (const char* name : folderNames)
    if (const QString set = environment(name); !set.isEmpty()) return set;
  const QString cache = environment("XDG_CACHE_HOME");
  return (cache.isEmpty() ? home + QStringLiteral("/.cache") : cache) + QStringLiteral("/mesa_shader_cache");
}

// A non-empty switch value, even "false", counts as the user's decision and ends the check before
// the disk is looked at.
bool needsTurningOff(const std::function<QString(const char*)>& environment, const QString& home,
                     const std::function<std::optional<Room>(const QString&)>& roomAt) {
  for (const char* name : turnedOffNames)
    if (!environment(name).isEmpty()) return false;
  // The driver makes the folders it lacks: they go where the nearest one is.
  QString at = QDir::cleanPath(QDir(QDir::rootPath()).absoluteFilePath(folder(environment, home)));
  while (!QFileInfo(at).isDir() && at != QDir::rootPath()) at = QFileInfo(at).path();
  const std::optional<Room> room = roomAt(at);
  // When the room cannot be read, the cache stays on.
  return room && (room->bytes < minimumBytes || room->files <= 0);
}

void turnOffWithoutRoom() {
  const auto environment = [](const char* name) { return qEnvironmentVariable(name); };
  const QString home = accountHome();
  if (!needsTurningOff(environment, home, statRoom)) return;
  qputenv(turnedOffNames[0], "true");
  logLine(u"⚠️ [ShaderDiskCache] No room on the disk of %1: the GL driver's shader cache is off for this run",
          folder(environment, home));
}

}  // namespace zorva::shaderdiskcache
