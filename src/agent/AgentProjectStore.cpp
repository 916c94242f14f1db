/*
 * Keeps the user's list of agent folders as one JSON value in the settings store, with a further
 * settings entry for each folder's bookmark. Construction loads the list and, if that leaves it
 * empty, adds a default folder. Adding or removing edits the list in memory, writes the whole list
 * back and then emits projectsChanged, so listeners run after the settings have been set. A folder
 * to work in is looked up from its bookmark entry at the time of the call, not from the list
 * alone.
 */
#include "agent/AgentProjectStore.h"

#include "platform/Clock.h"
#include "platform/PrivateFiles.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

namespace zorva {

namespace {

// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr double referenceDateOffset = 978307200.0;

}  // namespace

AgentProject AgentProject::fromJson(const json::Object& o) {
  return {o.required<QString>(QStringLiteral("id")), o.required<QString>(QStringLiteral("path")),
          o.required<QString>(QStringLiteral("displayName")), o.required<double>(QStringLiteral("createdAt"))};
}

QJsonObject AgentProject::toJson() const {
  return json::Writer()
      .set(QStringLiteral("id"), id)
      .set(QStringLiteral("path"), path)
      .set(QStringLiteral("displayName"), displayName)
      .set(QStringLiteral("createdAt"), createdAt);
}

AgentProjectStore& AgentProjectStore::shared() {
  // Allocated and not deleted, so the reference stays good even while other statics are being
  // destroyed at exit.
  static AgentProjectStore* store = new AgentProjectStore(UserDefaults::standard(), Clock::system(),
                                                          &AgentProjectStore::defaultDocumentsFolder);
  return *store;
}

AgentProjectStore::AgentProjectStore(UserDefaults& defaults, Clock& clock, std::function<QString()> documentsFolder,
                                     QObject* parent)
    : QObject(parent), defaults_(defaults), clock_(clock), documentsFolder_(std::move(documentsFolder)) {
  // The order matters: ensureDefaultProject() judges by projects_, so run first it would find an
  // empty list and save over the stored one.
  load();
  ensureDefaultProject();
}

QString AgentProjectStore::defaultDocumentsFolder() {
  // Qt gives an empty string when it cannot determine the location.
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return documents.isEmpty() ? QDir::homePath() + QStringLiteral("/Documents") : documents;
}

void AgentProjectStore::load() {
  const auto stored = defaults_.data(storageKey);
  if (!stored) return;
  try {
    projects_ = json::decodeBytes<QList<AgentProject>>(*stored);
  } catch (const json::DecodeError&) {
    projects_.clear();
  }
}

void AgentProjectStore::ensureDefaultProject() {
  if (!projects_.isEmpty()) return;
  const QString folder = documentsFolder_() + QStringLiteral("/DedavUR");
  // Made the owner's alone, Documents too where it is missing: the agent
  // keeps the user's work there. A failure is ignored.
  makePrivatePath(folder);
  addProject(folder);
}

std::optional<QByteArray> AgentProjectStore::makeBookmark(const QString& folder) {
  const QFileInfo info(folder);
  if (!info.isDir()) return std::nullopt;
  return info.absoluteFilePath().toUtf8();
}

void AgentProjectStore::addProject(const QString& folder) {
  const QFileInfo info(folder);
  // createdAt counts from 2001, so a clock reading of 978307260 is stored as 60.
  AgentProject project{QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), info.absoluteFilePath(),
                       info.fileName(), clock_.now() - referenceDateOffset};
  // A folder that does not exist gets no bookmark but is still listed; resolveBookmark() then
  // answers with its path.
  if (const auto bookmark = makeBookmark(folder)) defaults_.set(bookmarkKeyPrefix + project.id, *bookmark);
  projects_.append(project);
  save();
  Q_EMIT projectsChanged();
}

void AgentProjectStore::removeProject(QString id) {
  projects_.removeIf([&](const AgentProject& p) { return p.id == id; });
  defaults_.remove(bookmarkKeyPrefix + id);
  save();
  Q_EMIT projectsChanged();
}

QString AgentProjectStore::resolveBookmark(const AgentProject& project) {
  const auto bookmark = defaults_.data(bookmarkKeyPrefix + project.id);
  if (!bookmark) return project.path;
  // A relative path would be tested against the process's working directory, so it is refused
  // before the folder check.
  const QString folder = QString::fromUtf8(*bookmark);
  // The check a bookmark's resolution makes: the folder must still be there.
  if (!QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir()) return project.path;
  return folder;
}

void AgentProjectStore::save() { defaults_.set(storageKey, json::encodeBytes(projects_)); }

}  // namespace zorva
