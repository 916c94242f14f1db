#include "platform/KeyValueDatabase.h"

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/PrivateFiles.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <atomic>
#include <limits>

namespace zorva {

// What the connections of this process share about one database file. A file
// is moved aside only while none is open on it: a connection still open on
// the moved file would, as it closes, delete the side file of the new one by
// its name. So a connection that finds the file damaged marks it, closes its
// own and wakes the others; the last to close moves it aside.
struct KeyValueFileState {
  // Under the opening mutex:
  QList<KeyValueDatabase*> all;
  QList<const KeyValueDatabase*> open;
  bool condemned = false;
  QString why;
  bool pagesChecked = false;
  // Changes whenever the file is found damaged or replaced, so a connection
  // tells at no cost whether it must look again.
  std::atomic<quint64> epoch{1};
  std::atomic<quint64> replacements{0};
};

namespace {

QAtomicInteger<quint64> connectionCounter;

QMutex openingMutex;
QHash<QString, std::shared_ptr<KeyValueFileState>> fileStates;

constexpr double never = std::numeric_limits<double>::infinity();

QSqlDatabase connection(const QString& name) { return QSqlDatabase::database(name, /*open=*/false); }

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
  // Its pages are checked by the data cache's own thread, which opens the
  // file as the app starts.
  static KeyValueDatabase database(standardCachePath(), Check::headerOnly);
  return database;
}

KeyValueDatabase::KeyValueDatabase(const QString& filePath, Check check, Clock* clock)
    : path_(QFileInfo(filePath).absoluteFilePath()),
      connectionName_(QStringLiteral("zorva-kv-%1").arg(++connectionCounter)),
      check_(check),
      clock_(clock ? *clock : Clock::system()),
      wake_(std::make_unique<QObject>()) {
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
  db.setDatabaseName(path_);
  {
    QMutexLocker lock(&openingMutex);
    auto& state = fileStates[path_];
    if (!state) state = std::make_shared<KeyValueFileState>();
    file_ = state;
    file_->all.append(this);
  }
  tryOpen();
}

KeyValueDatabase::~KeyValueDatabase() {
  if (pendingWrites() > 0 && !writePending()) {
    logLine(u"❌ [KeyValueDatabase] %1 entries were never written to %2", pendingWrites(), QFileInfo(path_).fileName());
  }
  {
    QMutexLocker lock(&openingMutex);
    closeConnection();
    file_->all.removeAll(this);
    // The last connection on a damaged file: nobody else would move it.
    if (file_->condemned && file_->open.isEmpty()) setAside();
    // A file opened again later, by nobody now, is checked again.
    if (file_->all.isEmpty() && fileStates.value(path_) == file_) fileStates.remove(path_);
  }
  wake_.reset();
  QSqlDatabase::removeDatabase(connectionName_);
}

void KeyValueDatabase::prepare(bool force) const {
  const quint64 epoch = file_->epoch.load();
  if (epoch == seenEpoch_ && (open_ || (!force && clock_.now() < nextOpenTry_))) return;
  tryOpen();
}

void KeyValueDatabase::tryOpen() const {
  QMutexLocker lock(&openingMutex);
  KeyValueFileState& file = *file_;
  // Open on a file another connection found damaged: this one lets go.
  if (open_ && file.condemned) closeConnection();
  seenEpoch_ = file.epoch;
  if (open_) return;
  if (file.condemned) {
    // Moved once the others closed theirs; they were woken to.
    if (!file.open.isEmpty()) {
      nextOpenTry_ = never;
      return;
    }
    setAside();
    seenEpoch_ = file.epoch;
    if (file.condemned) {
      nextOpenTry_ = clock_.now() + openRetrySeconds;
      return;
    }
  }
  const QString dataRoot = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  // A file where the data folder should be would keep the cache from ever working.
  for (const SetAside& aside : setAsideWhatBlocksFolder(QFileInfo(path_).absolutePath(), dataRoot)) {
    if (aside.name.isEmpty()) continue;  // the folder's own failure below says why
    logLine(u"🧹 [KeyValueDatabase] A file stood where the database's folder goes: kept as %1", aside.name);
  }
  try {
    ensurePrivateDirectory(QFileInfo(path_).absolutePath(), dataRoot);
  } catch (const FileError& error) {
    if (!openFailureLogged_) logLine(u"❌ [KeyValueDatabase] %1", error.description());
  }
  const bool nonFile = isNonFile(path_);
  if (!nonFile) prepareFiles(path_);
  QSqlError error;
  bool ok = !nonFile && openConnection(&error);
  if (!ok && (nonFile || isUnreadable(error))) {
    file.condemned = true;
    file.why = nonFile ? QStringLiteral("not a file") : error.databaseText().simplified();
    ++file.epoch;
    if (!file.open.isEmpty()) {
      wakeOthers();
      seenEpoch_ = file.epoch;
      nextOpenTry_ = never;
      return;
    }
    setAside();
    seenEpoch_ = file.epoch;
    if (!file.condemned) {
      prepareFiles(path_);
      ok = openConnection(&error);
    }
  }
  if (!ok) {
    if (!openFailureLogged_ && !file.condemned)
      logLine(u"❌ [KeyValueDatabase] Cannot open the database: %1 (writes are kept, and it is opened again with them)",
              error.text().simplified());
    openFailureLogged_ = true;
    nextOpenTry_ = clock_.now() + openRetrySeconds;
    return;
  }
  open_ = true;
  file.open.append(this);
  const bool check = check_ == Check::pages && !file.pagesChecked;
  file.pagesChecked = file.pagesChecked || check;
  lock.unlock();
  if (openFailureLogged_) logLine(u"💾 [KeyValueDatabase] %1 is open again", QFileInfo(path_).fileName());
  openFailureLogged_ = false;
  if (check) {
    if (const QString why = checkPages(); !why.isEmpty()) condemn(why);
  }
}

bool KeyValueDatabase::openConnection(QSqlError* error) const {
  QSqlDatabase db = connection(connectionName_);
  if (!db.open()) {
    *error = db.lastError();
    return false;
  }
  bool ok = true;
  {
    QSqlQuery query(db);
    // The log-ahead mode keeps a write to the pages it touches; NORMAL syncs
    // at checkpoints only, which a cache can afford. The log is cut back
    // after each checkpoint: on a nearly full disk a log left at its
    // largest would hold the space the next writes need.
    const QString sizeLimit = QStringLiteral("PRAGMA journal_size_limit=%1").arg(walSizeLimit);
    for (const QString& statement :
         {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=NORMAL"),
          QStringLiteral("PRAGMA busy_timeout=2000"), sizeLimit,
          QStringLiteral("CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL)")}) {
      if (!query.exec(statement)) {
        *error = query.lastError();
        ok = false;
        break;
      }
    }
  }
  if (!ok) db.close();
  return ok;
}

// Opening reads the header and the schema only: a file damaged past its
// first page opens, and then fails every read and write of its rows.
QString KeyValueDatabase::checkPages() const {
  QSqlError error;
  QString found;
  {
    QSqlQuery query(connection(connectionName_));
    if (!query.exec(QStringLiteral("PRAGMA quick_check(1)"))) error = query.lastError();
    else if (query.next()) found = query.value(0).toString();
  }
  if (error.isValid()) return isUnreadable(error) ? error.databaseText().simplified() : QString();
  if (found.isEmpty() || found == QLatin1String("ok")) return {};
  return QStringLiteral("damaged pages: %1").arg(logSnippet(found.simplified()));
}

void KeyValueDatabase::closeConnection() const {
  if (!open_) return;
  connection(connectionName_).close();
  open_ = false;
  file_->open.removeAll(this);
}

// With the opening mutex held and no connection open on the file.
void KeyValueDatabase::setAside() const {
  KeyValueFileState& file = *file_;
  const QString name = QFileInfo(path_).fileName();
  const SetAside aside = setAsideUnreadable(path_, sideFileSuffixes);
  if (aside.name.isEmpty()) {
    logLine(u"❌ [KeyValueDatabase] %1 cannot be read (%2) nor moved aside", name, file.why);
    return;
  }
  logLine(u"🧹 [KeyValueDatabase] %1 could not be read (%2): kept as %3, starting an empty one", name, file.why,
          aside.name);
  if (!aside.removed.isEmpty())
    logLine(u"🧹 [KeyValueDatabase] Removed the oldest kept copies, %1 (the newest %2 stay)",
            aside.removed.join(QStringLiteral(", ")), keptUnreadableCopies);
  file.condemned = false;
  file.pagesChecked = true;  // the new one, empty
  ++file.replacements;
  ++file.epoch;
  wakeOthers();
}

// With the opening mutex held, so none of them ends meanwhile.
void KeyValueDatabase::wakeOthers() const {
  for (KeyValueDatabase* other : std::as_const(file_->all))
    if (other != this) QMetaObject::invokeMethod(other->wake_.get(), [other] { other->resume(); }, Qt::QueuedConnection);
}

void KeyValueDatabase::resume() {
  prepare();
  if (open_ && pendingWrites() > 0) write({});
}

void KeyValueDatabase::condemn(const QString& why) const {
  {
    QMutexLocker lock(&openingMutex);
    KeyValueFileState& file = *file_;
    if (!file.condemned) {
      file.condemned = true;
      file.why = why;
      ++file.epoch;
      if (file.open.size() > 1)
        logLine(u"❌ [KeyValueDatabase] %1 is damaged (%2): it is moved aside once its other connections close",
                QFileInfo(path_).fileName(), why);
      wakeOthers();
    }
    closeConnection();
  }
  tryOpen();
}

bool KeyValueDatabase::noteError(const QSqlError& error) const {
  logLine(u"❌ [KeyValueDatabase] %1", error.text().simplified());
  if (!isUnreadable(error)) return false;
  condemn(error.databaseText().simplified());
  return true;
}

quint64 KeyValueDatabase::replacements() const { return file_->replacements.load(); }

bool KeyValueDatabase::writePending() {
  prepare(/*force=*/true);
  return pendingWrites() == 0 || write({});
}

std::optional<QByteArray> KeyValueDatabase::value(const QString& key) const {
  prepare();
  if (const auto waiting = pending_.constFind(key); waiting != pending_.constEnd()) return *waiting;
  for (const QString& prefix : pendingRemovals_)
    if (key.startsWith(prefix)) return std::nullopt;
  if (!open_) return std::nullopt;
  QSqlError error;
  std::optional<QByteArray> out;
  {
    QSqlQuery query(connection(connectionName_));
    query.prepare(QStringLiteral("SELECT value FROM entries WHERE key = ?"));
    query.addBindValue(key);
    if (!query.exec()) error = query.lastError();
    else if (query.next()) out = query.value(0).toByteArray();
    else if (query.lastError().isValid()) error = query.lastError();
  }
  if (error.isValid()) noteError(error);
  return out;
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
bool KeyValueDatabase::write(const Pending& entries, bool retried) {
  prepare();
  Pending all = pending_;
  for (auto it = entries.cbegin(); it != entries.cend(); ++it) all.insert(it.key(), it.value());
  if (!open_) {
    writeFailed(file_->condemned ? QStringLiteral("it is damaged and waits to be moved aside")
                                 : QStringLiteral("it could not be opened"),
                all);
    return false;
  }
  QSqlDatabase db = connection(connectionName_);
  QSqlError failure;
  if (!db.transaction()) {
    failure = db.lastError();
  } else {
    {
      QSqlQuery clear(db);
      clear.prepare(QStringLiteral("DELETE FROM entries WHERE substr(key, 1, length(?)) = ?"));
      for (const QString& prefix : std::as_const(pendingRemovals_)) {
        clear.addBindValue(prefix);
        clear.addBindValue(prefix);
        if (!clear.exec()) {
          failure = clear.lastError();
          break;
        }
      }
      QSqlQuery put(db);
      QSqlQuery drop(db);
      put.prepare(QStringLiteral("INSERT OR REPLACE INTO entries (key, value) VALUES (?, ?)"));
      drop.prepare(QStringLiteral("DELETE FROM entries WHERE key = ?"));
      for (auto it = all.cbegin(); !failure.isValid() && it != all.cend(); ++it) {
        QSqlQuery& query = it.value() ? put : drop;
        query.addBindValue(it.key());
        if (it.value()) query.addBindValue(*it.value());
        if (!query.exec()) failure = query.lastError();
      }
    }
    if (!failure.isValid() && !db.commit()) failure = db.lastError();
    if (failure.isValid()) db.rollback();
  }
  if (failure.isValid()) {
    writeFailed(failure.text(), all);
    // A damaged file is moved aside and an empty one started: the kept
    // entries go into that one at once.
    if (isUnreadable(failure)) {
      condemn(failure.databaseText().simplified());
      if (!retried && open_) return write({}, true);
    }
    return false;
  }
  const bool caughtUp = failing_;
  if (failing_) {
    failing_ = false;
    logLine(u"💾 [KeyValueDatabase] %1 takes writes again: %2 kept entries written", QFileInfo(path_).fileName(),
            pending_.size() + pendingRemovals_.size());
  }
  pending_.clear();
  pendingRemovals_.clear();
  if (caughtUp) {
    // The backlog went through the log: it is emptied now, not left at its
    // largest on a disk that was just full.
    QSqlQuery checkpoint(db);
    checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  }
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
  prepare();
  QStringList out;
  if (open_) {
    QSqlError error;
    {
      QSqlQuery query(connection(connectionName_));
      query.prepare(QStringLiteral("SELECT key FROM entries WHERE substr(key, 1, length(?)) = ? ORDER BY key"));
      query.addBindValue(prefix);
      query.addBindValue(prefix);
      if (!query.exec()) error = query.lastError();
      while (query.next()) out << query.value(0).toString();
      if (!error.isValid() && query.lastError().isValid()) error = query.lastError();
    }
    if (error.isValid()) noteError(error);
  }
  if (pending_.isEmpty() && pendingRemovals_.isEmpty()) return out;
  for (const QString& removed : pendingRemovals_)
    out.removeIf([&](const QString& key) { return key.startsWith(removed); });
  for (auto it = pending_.cbegin(); it != pending_.cend(); ++it) {
    if (!it.key().startsWith(prefix)) continue;
    if (!it.value()) out.removeAll(it.key());
    else if (!out.contains(it.key())) out << it.key();
  }
  out.sort();
  return out;
}

qint64 KeyValueDatabase::totalSize(const QString& prefix) const {
  prepare();
  if (!open_) return 0;
  QSqlError error;
  qint64 total = 0;
  {
    QSqlQuery query(connection(connectionName_));
    query.prepare(
        QStringLiteral("SELECT COALESCE(SUM(length(value)), 0) FROM entries WHERE substr(key, 1, length(?)) = ?"));
    query.addBindValue(prefix);
    query.addBindValue(prefix);
    if (!query.exec()) error = query.lastError();
    else if (query.next()) total = query.value(0).toLongLong();
  }
  if (error.isValid()) noteError(error);
  return total;
}

// Kept like a write when it cannot be made now: the rows there go with the
// next write that gets through.
bool KeyValueDatabase::removeAll(const QString& prefix) {
  pending_.removeIf([&](const auto& entry) { return entry.key().startsWith(prefix); });
  if (!pendingRemovals_.contains(prefix)) pendingRemovals_ << prefix;
  return write({});
}

}  // namespace zorva
