#include "platform/KeyValueDatabase.h"

#include "platform/Log.h"
#include "platform/PrivateFiles.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

namespace zorva {

namespace {

QAtomicInteger<quint64> connectionCounter;

// The connections of this process per database file. A file is moved aside
// only while none is open on it: another connection would go on writing the
// moved file through side files that by then belong to the new one.
QMutex openingMutex;
QHash<QString, int> openConnections;

QSqlDatabase connection(const QString& name) { return QSqlDatabase::database(name, /*open=*/false); }

bool exec(QSqlQuery& query) {
  if (query.exec()) return true;
  logLine(u"❌ [KeyValueDatabase] %1", query.lastError().text().simplified());
  return false;
}

// SQLite's own result codes: the file is no database, or a damaged one.
bool isUnreadable(const QSqlError& error) {
  bool ok = false;
  const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
  return ok && (code == 26 /* SQLITE_NOTADB */ || code == 11 /* SQLITE_CORRUPT */);
}

const QStringList sideFileSuffixes{QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

bool isNonFile(const QString& path) {
  const QFileInfo info(path);
  return info.exists() && !info.isFile();
}

// "datacache.sqlite" becomes "datacache.unreadable-<UTC time>.sqlite", its
// side files alike, so the set still opens as one database. Only the latest
// unreadable set is kept: each holds cached conversations.
QString moveAside(const QString& path) {
  const QFileInfo info(path);
  QDir folder = info.absoluteDir();
  const QString stem = info.completeBaseName() + QStringLiteral(".unreadable-");
  for (const QString& earlier : folder.entryList({stem + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::System)) {
    if (QFileInfo(folder.filePath(earlier)).isDir() && !QFileInfo(folder.filePath(earlier)).isSymLink())
      QDir(folder.filePath(earlier)).removeRecursively();
    else
      folder.remove(earlier);
  }
  const QString aside = stem + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                        (info.suffix().isEmpty() ? QString() : u'.' + info.suffix());
  if (!folder.rename(info.fileName(), aside)) return {};
  for (const QString& suffix : sideFileSuffixes)
    if (QFileInfo::exists(path + suffix) && !folder.rename(info.fileName() + suffix, aside + suffix))
      folder.remove(info.fileName() + suffix);
  return aside;
}

// The file and its side files owner-only before SQLite touches them: SQLite
// gives the -wal and -shm files it makes the database file's mode, so they
// are private from their first byte.
void prepareFiles(const QString& path) {
  for (const QString& suffix : sideFileSuffixes) makeFilePrivate(path + suffix);
  makeFilePrivate(path);
  createPrivateFile(path);
}

}  // namespace

QString KeyValueDatabase::standardCachePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/zorvanet/datacache.sqlite");
}

KeyValueDatabase& KeyValueDatabase::standardCache() {
  static KeyValueDatabase database(standardCachePath());
  return database;
}

KeyValueDatabase::KeyValueDatabase(const QString& filePath)
    : path_(QFileInfo(filePath).absoluteFilePath()),
      connectionName_(QStringLiteral("zorva-kv-%1").arg(++connectionCounter)) {
  QMutexLocker lock(&openingMutex);
  try {
    ensurePrivateDirectory(QFileInfo(path_).absolutePath(),
                           QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
  } catch (const FileError& error) {
    logLine(u"❌ [KeyValueDatabase] %1", error.description());
  }
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
  db.setDatabaseName(path_);
  const bool nonFile = isNonFile(path_);
  if (!nonFile) prepareFiles(path_);
  QSqlError error;
  open_ = !nonFile && openConnection(&error);
  if (!open_ && (nonFile || isUnreadable(error)) && openConnections.value(path_) == 0) {
    const QString why = nonFile ? QStringLiteral("not a file") : error.databaseText().simplified();
    const QString aside = moveAside(path_);
    if (aside.isEmpty()) {
      logLine(u"❌ [KeyValueDatabase] %1 cannot be read (%2) nor moved aside", QFileInfo(path_).fileName(), why);
      return;
    }
    logLine(u"🧹 [KeyValueDatabase] %1 could not be read (%2): kept as %3, starting an empty one",
            QFileInfo(path_).fileName(), why, aside);
    prepareFiles(path_);
    open_ = openConnection(&error);
  }
  if (!open_) {
    logLine(u"❌ [KeyValueDatabase] Cannot open the database: %1", error.text().simplified());
    return;
  }
  ++openConnections[path_];
}

bool KeyValueDatabase::openConnection(QSqlError* error) {
  QSqlDatabase db = connection(connectionName_);
  if (!db.open()) {
    *error = db.lastError();
    return false;
  }
  bool ok = true;
  {
    QSqlQuery query(db);
    // The log-ahead mode keeps a write to the pages it touches; NORMAL syncs
    // at checkpoints only, which a cache can afford.
    for (const char* statement : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA busy_timeout=2000",
                                  "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL)"}) {
      if (!query.exec(QString::fromLatin1(statement))) {
        *error = query.lastError();
        ok = false;
        break;
      }
    }
  }
  if (!ok) db.close();
  return ok;
}

KeyValueDatabase::~KeyValueDatabase() {
  if (open_ && !pending_.isEmpty() && !write({})) {
    logLine(u"❌ [KeyValueDatabase] %1 entries were never written to %2", pending_.size(), QFileInfo(path_).fileName());
  }
  {
    QSqlDatabase db = connection(connectionName_);
    db.close();
  }
  QSqlDatabase::removeDatabase(connectionName_);
  if (open_) {
    QMutexLocker lock(&openingMutex);
    if (--openConnections[path_] <= 0) openConnections.remove(path_);
  }
}

std::optional<QByteArray> KeyValueDatabase::value(const QString& key) const {
  if (!open_) return std::nullopt;
  if (const auto waiting = pending_.constFind(key); waiting != pending_.constEnd()) return *waiting;
  QSqlQuery query(connection(connectionName_));
  query.prepare(QStringLiteral("SELECT value FROM entries WHERE key = ?"));
  query.addBindValue(key);
  if (!exec(query) || !query.next()) return std::nullopt;
  return query.value(0).toByteArray();
}

bool KeyValueDatabase::set(const QString& key, const QByteArray& value) {
  // A null array would be stored as NULL; an empty list's bytes are never null,
  // but the column takes none.
  return write({{key, value.isNull() ? QByteArray("") : value}});
}

bool KeyValueDatabase::setMany(const QList<QPair<QString, QByteArray>>& entries) {
  if (entries.isEmpty()) return true;
  Pending rows;
  for (const auto& [key, value] : entries) rows.insert(key, value.isNull() ? QByteArray("") : value);
  return write(rows);
}

bool KeyValueDatabase::remove(const QString& key) { return write({{key, std::nullopt}}); }

// What waits from failed writes goes first, in the same transaction: the
// database then holds the latest value of every key, or nothing changes.
bool KeyValueDatabase::write(const Pending& entries, const QString& removedPrefix) {
  if (!open_) return false;
  Pending all = pending_;
  for (auto it = entries.cbegin(); it != entries.cend(); ++it) all.insert(it.key(), it.value());
  QSqlDatabase db = connection(connectionName_);
  QString failure;
  if (!db.transaction()) {
    failure = db.lastError().text();
  } else {
    {
      QSqlQuery put(db);
      QSqlQuery drop(db);
      if (!removedPrefix.isEmpty()) {
        QSqlQuery clear(db);
        clear.prepare(QStringLiteral("DELETE FROM entries WHERE substr(key, 1, length(?)) = ?"));
        clear.addBindValue(removedPrefix);
        clear.addBindValue(removedPrefix);
        if (!clear.exec()) failure = clear.lastError().text();
      }
      put.prepare(QStringLiteral("INSERT OR REPLACE INTO entries (key, value) VALUES (?, ?)"));
      drop.prepare(QStringLiteral("DELETE FROM entries WHERE key = ?"));
      for (auto it = all.cbegin(); failure.isEmpty() && it != all.cend(); ++it) {
        QSqlQuery& query = it.value() ? put : drop;
        query.addBindValue(it.key());
        if (it.value()) query.addBindValue(*it.value());
        if (!query.exec()) failure = query.lastError().text();
      }
    }
    if (failure.isEmpty() && !db.commit()) failure = db.lastError().text();
    if (!failure.isEmpty()) db.rollback();
  }
  if (!failure.isEmpty()) {
    writeFailed(failure, all);
    return false;
  }
  if (failing_) {
    failing_ = false;
    logLine(u"💾 [KeyValueDatabase] %1 takes writes again: %2 kept entries written", QFileInfo(path_).fileName(),
            pending_.size());
  }
  pending_.clear();
  return true;
}

void KeyValueDatabase::writeFailed(const QString& reason, const Pending& entries) {
  pending_ = entries;
  if (failing_) return;
  // Once until writes get through again: a full disk fails every write.
  failing_ = true;
  logLine(u"❌ [KeyValueDatabase] Cannot write to %1 (%2): the latest entries are kept and written with the next write",
          QFileInfo(path_).fileName(), reason.simplified());
}

// The prefix is compared as text, never as a LIKE pattern, so "_" and "%" in
// it mean themselves.
QStringList KeyValueDatabase::keys(const QString& prefix) const {
  QStringList out;
  if (!open_) return out;
  QSqlQuery query(connection(connectionName_));
  query.prepare(QStringLiteral("SELECT key FROM entries WHERE substr(key, 1, length(?)) = ? ORDER BY key"));
  query.addBindValue(prefix);
  query.addBindValue(prefix);
  if (!exec(query)) return out;
  while (query.next()) out << query.value(0).toString();
  if (pending_.isEmpty()) return out;
  for (auto it = pending_.cbegin(); it != pending_.cend(); ++it) {
    if (!it.key().startsWith(prefix)) continue;
    if (!it.value()) out.removeAll(it.key());
    else if (!out.contains(it.key())) out << it.key();
  }
  out.sort();
  return out;
}

qint64 KeyValueDatabase::totalSize(const QString& prefix) const {
  if (!open_) return 0;
  QSqlQuery query(connection(connectionName_));
  query.prepare(QStringLiteral("SELECT COALESCE(SUM(length(value)), 0) FROM entries WHERE substr(key, 1, length(?)) = ?"));
  query.addBindValue(prefix);
  query.addBindValue(prefix);
  if (!exec(query) || !query.next()) return 0;
  return query.value(0).toLongLong();
}

bool KeyValueDatabase::removeAll(const QString& prefix) {
  if (!open_) return false;
  pending_.removeIf([&](const auto& entry) { return entry.key().startsWith(prefix); });
  if (prefix.isEmpty()) {
    // Every row: the same as a prefix that every key has.
    const QStringList all = keys(QString());
    Pending rows;
    for (const QString& key : all) rows.insert(key, std::nullopt);
    return write(rows);
  }
  if (write({}, prefix)) return true;
  // Kept as removals of the rows there now, so the next write ends them.
  for (const QString& key : keys(prefix)) pending_.insert(key, std::nullopt);
  return false;
}

}  // namespace zorva
