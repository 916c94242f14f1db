/*
 * Copies the plugins of an unpacked runtime bundle into the runtime's plugin folder and lists them
 * in its configuration file. installBundledPlugins fills the folder, and
 * ensureConfigLoadsBundledPlugins registers what it finds there, so newly copied plugins reach the
 * configuration only when it runs second. Both use pluginIdentifier to decide what is a plugin and
 * skip folders that fail it.
 */
#include "agent/RuntimePlugins.h"

#include "agent/AgentPaths.h"
#include "agent/JsonFile.h"
#include "platform/Log.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <filesystem>
#include <system_error>

namespace zorva::runtimeplugins {

namespace {

QString pluginsFolder() { return AgentPaths::zudoVadaDirectory() + QStringLiteral("/plugins"); }

// The owner's alone, as the rest of the runtime's folder (0700).
void makeFolder(const QString& path) {
  try {
    ensurePrivateDirectory(path);
  } catch (const FileError& error) {
    throw FileError(QStringLiteral("Cannot create %1").arg(path), error.code());
  }
}

void removeTree(const QString& path) {
  const QFileInfo info(path);
  // isSymLink() is needed because isFile() and exists() look through a link: a link to a folder
  // would otherwise reach removeRecursively(), and a dangling one would count as missing.
  // QFile::remove takes away the link itself and leaves its target.
  if (info.isSymLink() || info.isFile()) {
    if (!QFile::remove(path)) throw FileError(QStringLiteral("Cannot remove %1").arg(path));
    return;
  }
  if (info.exists() && !QDir(path).removeRecursively()) throw FileError(QStringLiteral("Cannot remove %1").arg(path));
}

QFileInfoList visibleEntries(const QString& folder) {
  QDir dir(folder);
  // An unreadable folder would give an empty list, which looks the same as a folder without
  // plugins.
  if (!dir.isReadable()) throw FileError(QStringLiteral("Cannot list %1").arg(folder));
  return dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

std::optional<QString> pluginIdentifier(const QString& folder) {
  try {
    const auto manifest = jsonfile::readObject(folder + QStringLiteral("/zudovada.plugin.json"));
    if (!manifest || !manifest->contains(QStringLiteral("configSchema"))) return std::nullopt;
    const QJsonValue id = manifest->value(QStringLiteral("id"));
    if (!id.isString()) return std::nullopt;
    return id.toString();
  } catch (const FileError&) {
    // An unreadable manifest makes this folder no plugin instead of stopping the work on the
    // others.
    return std::nullopt;
  }
}

void copyFolder(const QString& from, const QString& to) {
  makeFolder(to);
  // Hidden brings names that begin with ".", and System brings links whose target is missing.
  for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                         QDir::NoDotAndDotDot)) {
    const QString target = to + QLatin1Char('/') + entry.fileName();
    // Tested before isDir(), which follows links: a linked folder would be copied as its contents,
    // and a link to a parent would send the recursion round in circles.
    if (entry.isSymLink()) {
      // The link as it is written: a relative one still points beside its
      // copy, not back into the folder copied from.
      std::error_code error;
      const std::filesystem::path written =
          std::filesystem::read_symlink(QFile::encodeName(entry.filePath()).toStdString(), error);
      if (error || !QFile::link(QFile::decodeName(written.c_str()), target))
        throw FileError(QStringLiteral("Cannot copy %1").arg(target));
    } else if (entry.isDir()) {
      copyFolder(entry.filePath(), target);
    } else if (!QFile::copy(entry.filePath(), target)) {
      throw FileError(QStringLiteral("Cannot copy %1 to %2").arg(entry.filePath(), target));
    }
  }
}

void installBundledPlugins(const QString& bundleDirectory) {
  QStringList sources;
  // Links are resolved on both sides of the check below, and its added "/" keeps "/a/bundle-old"
  // from passing as part of "/a/bundle".
  const QString bundle = QFileInfo(bundleDirectory).canonicalFilePath();
  for (const QString& relative : {QStringLiteral("/plugins"), QStringLiteral("/zudovada/Resources/Agent/plugins")}) {
    const QFileInfo source(bundleDirectory + relative);
    if (!source.isDir()) continue;
    // A linked folder is followed only while it stays in the runtime's folder.
    if (bundle.isEmpty() || !source.canonicalFilePath().startsWith(bundle + QLatin1Char('/'))) {
      logLine(u"[AgentUpdater] Plugins folder leads outside the runtime's folder, skipped: %1", source.filePath());
      continue;
    }
    sources.append(source.canonicalFilePath());
  }
  if (sources.isEmpty()) return;
  makeFolder(pluginsFolder());
  for (const QString& source : std::as_const(sources)) {
    for (const QFileInfo& entry : visibleEntries(source)) {
      if (!entry.isDir() || entry.isSymLink() || !pluginIdentifier(entry.filePath())) continue;
      const QString target = pluginsFolder() + QLatin1Char('/') + entry.fileName();
      // copyFolder needs a free target. This is also how the second source replaces a plugin
      // folder of the same name from the first.
      removeTree(target);
      copyFolder(entry.filePath(), target);
    }
  }
}

void ensureConfigLoadsBundledPlugins() {
  makeFolder(AgentPaths::zudoVadaDirectory());
  const QString path = AgentPaths::configPath();
  QJsonObject root = jsonfile::readObject(path).value_or(QJsonObject{});
  QJsonObject plugins = jsonfile::objectAt(root, QStringLiteral("plugins"));
  QJsonObject entries = jsonfile::objectAt(plugins, QStringLiteral("entries"));
  QJsonObject load = jsonfile::objectAt(plugins, QStringLiteral("load"));
  QStringList paths;
  const QJsonValue pathsValue = load.value(QStringLiteral("paths"));
  // The list is taken whole or not at all: ["/a", 3] leaves `paths` empty.
  bool allText = pathsValue.isArray();
  if (allText) {
    for (const QJsonValue& p : pathsValue.toArray()) allText = allText && p.isString();
  }
  if (allText) {
    for (const QJsonValue& p : pathsValue.toArray()) paths.append(p.toString());
  }

  // Drops load paths into the plugin folder that no longer exist; a missing path elsewhere stays.
  // This comes before the loop below, where a stale path would count as listed and keep the entry
  // of a service plugin that is gone.
  paths.erase(std::remove_if(paths.begin(), paths.end(),
                             [](const QString& p) {
                               return p.contains(QStringLiteral("/.zudovada/plugins/")) && !QFileInfo::exists(p);
                             }),
              paths.end());

  for (const char* raw : servicePluginNames) {
    const QString name = QString::fromLatin1(raw);
    // The "/" makes the last folder name match whole: "/x/my-zorvabot-tools" does not count as
    // "zorvabot-tools".
    const bool listed = std::any_of(paths.begin(), paths.end(),
                                    [&](const QString& p) { return p.endsWith(QLatin1Char('/') + name); });
    if (!listed && !QFileInfo::exists(pluginsFolder() + QLatin1Char('/') + name)) entries.remove(name);
  }

  if (QFileInfo(pluginsFolder()).isDir()) {
    for (const QFileInfo& entry : visibleEntries(pluginsFolder())) {
      if (!entry.isDir()) continue;
      const auto id = pluginIdentifier(entry.filePath());
      if (!id) continue;
      // The key is the manifest's id, which may differ from the folder name used for the load
      // path.
      entries.insert(*id, QJsonObject{{QStringLiteral("enabled"), true}});
      // Cleaned so that the same folder compares equal as text and repeated runs do not add it
      // twice.
      const QString folder = QDir::cleanPath(entry.absoluteFilePath());
      if (!paths.contains(folder)) paths.append(folder);
    }
  }

  // Put back from the inside out, since each QJsonObject is a copy and a change to it does not
  // reach its parent.
  plugins.insert(QStringLiteral("entries"), entries);
  load.insert(QStringLiteral("paths"), QJsonArray::fromStringList(paths));
  plugins.insert(QStringLiteral("load"), load);
  root.insert(QStringLiteral("plugins"), plugins);
  // The only write comes last, so an error thrown above leaves the file as it was.
  jsonfile::writeObject(path, root, ownerOnlyFile);
}

}  // namespace zorva::runtimeplugins
