#include "platform/KeyValueDatabase.h"

#include "platform/Log.h"

#include <QAtomicInteger>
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

QSqlDatabase connection(const QString& name) { return QSqlDatabase::database(name, /*open=*/false); }

bool exec(QSqlQuery& query) {
  if (query.exec()) return true;
  logLine(u"❌ [KeyValueDatabase] %1", query.lastError().text().simplified());
  return false;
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
    : path_(filePath), connectionName_(QStringLiteral("zorva-kv-%1").arg(++connectionCounter)) {
  QDir().mkpath(QFileInfo(path_).absolutePath());
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
  db.setDatabaseName(path_);
  if (!db.open()) {
    logLine(u"❌ [KeyValueDatabase] Cannot open the database: %1", db.lastError().text().simplified());
    return;
  }
  QSqlQuery query(db);
  // The log-ahead mode keeps a write to the pages it touches; NORMAL syncs
  // at checkpoints only, which a cache can afford.
  for (const char* statement : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA busy_timeout=2000",
                                "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL)"}) {
    query.prepare(QString::fromLatin1(statement));
    if (!exec(query)) return;
  }
  open_ = true;
}

KeyValueDatabase::~KeyValueDatabase() {
  {
    QSqlDatabase db = connection(connectionName_);
    db.close();
  }
  QSqlDatabase::removeDatabase(connectionName_);
}

std::optional<QByteArray> KeyValueDatabase::value(const QString& key) const {
  if (!open_) return std::nullopt;
  QSqlQuery query(connection(connectionName_));
  query.prepare(QStringLiteral("SELECT value FROM entries WHERE key = ?"));
  query.addBindValue(key);
  if (!exec(query) || !query.next()) return std::nullopt;
  return query.value(0).toByteArray();
}

void KeyValueDatabase::set(const QString& key, const QByteArray& value) {
  if (!open_) return;
  QSqlQuery query(connection(connectionName_));
  query.prepare(QStringLiteral("INSERT OR REPLACE INTO entries (key, value) VALUES (?, ?)"));
  query.addBindValue(key);
  // A null array would be stored as NULL; an empty list's bytes are never null,
  // but the column takes none.
  query.addBindValue(value.isNull() ? QByteArray("") : value);
  exec(query);
}

void KeyValueDatabase::setMany(const QList<QPair<QString, QByteArray>>& entries) {
  if (!open_ || entries.isEmpty()) return;
  QSqlDatabase db = connection(connectionName_);
  db.transaction();
  for (const auto& [key, value] : entries) set(key, value);
  db.commit();
}

void KeyValueDatabase::remove(const QString& key) {
  if (!open_) return;
  QSqlQuery query(connection(connectionName_));
  query.prepare(QStringLiteral("DELETE FROM entries WHERE key = ?"));
  query.addBindValue(key);
  exec(query);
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

void KeyValueDatabase::removeAll(const QString& prefix) {
  if (!open_) return;
  QSqlQuery query(connection(connectionName_));
  query.prepare(QStringLiteral("DELETE FROM entries WHERE substr(key, 1, length(?)) = ?"));
  query.addBindValue(prefix);
  query.addBindValue(prefix);
  exec(query);
}

}  // namespace zorva
