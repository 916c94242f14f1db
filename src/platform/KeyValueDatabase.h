#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QObject;
class QSqlError;

namespace zorva {

class Clock;
struct KeyValueFileState;

// Byte values under text keys, one row per key, in an SQLite database (Qt SQL)
// in write-ahead-log mode: writing one entry costs the same whether the
// database holds a few bytes or hundreds of megabytes, unlike a settings file
// that is rewritten whole. Used from one thread (the one that made it).
//
// The database and its side files are the owner's alone (0600 in a 0700
// folder). It is only a cache: a file that is no database, or whose pages
// are damaged (found when it is opened, or by any later read or write), is
// moved aside and an empty database started, once no connection of this
// process is open on it (the others close theirs at their next use, or as
// soon as their thread's event loop runs). A write that fails (a full disk,
// a database that could not be opened yet) is logged once and kept, latest
// value per key, to be written with the next write that gets through; reads
// see it meanwhile. A database that could not be opened is opened again
// with the writes, at most once per `openRetrySeconds`.
class KeyValueDatabase {
 public:
  // What the open reads of the file: its pages (a quick check of every
  // table, about 10 ms per megabyte), or only its header, for a connection
  // on the window's thread. The pages are checked once per file and process,
  // by the first connection that may.
  enum class Check { pages, headerOnly };
  static constexpr double openRetrySeconds = 5;
  // The write-ahead log is cut back to this size after each checkpoint.
  static constexpr qint64 walSizeLimit = 4 * 1024 * 1024;

  // The app's data cache: "datacache.sqlite" in the app's data folder, for
  // the window's thread (its header only).
  static KeyValueDatabase& standardCache();
  static QString standardCachePath();

  // `clock` times the retries of a failed open (the system's when none).
  explicit KeyValueDatabase(const QString& filePath, Check check = Check::pages, Clock* clock = nullptr);
  ~KeyValueDatabase();
  KeyValueDatabase(const KeyValueDatabase&) = delete;
  KeyValueDatabase& operator=(const KeyValueDatabase&) = delete;

  // Whether the database is open now; when not, reads find only the kept
  // writes, and writes are kept for when it opens.
  bool isOpen() const { return open_; }
  QString filePath() const { return path_; }

  std::optional<QByteArray> value(const QString& key) const;
  // Whether the write reached the database; a write that did not is kept
  // and tried again with the next one.
  bool set(const QString& key, const QByteArray& value);
  // Many entries in one transaction.
  bool setMany(const QList<QPair<QString, QByteArray>>& entries);
  bool remove(const QString& key);

  // Keys that begin with `prefix` exactly (no pattern characters).
  QStringList keys(const QString& prefix) const;
  // Total bytes of the values whose keys begin with `prefix`.
  qint64 totalSize(const QString& prefix) const;
  bool removeAll(const QString& prefix);

  // How many times the file was set aside and started afresh since this
  // connection was made: what it held before is gone.
  quint64 replacements() const;

  // Entries whose write failed and wait for the next one.
  qsizetype pendingWrites() const { return pending_.size() + pendingRemovals_.size(); }
  // Tries them now, opening the database first when it is not (the process
  // is about to end, or the writes are flushed); whether none is left.
  bool writePending();

 private:
  // Absent: the row is to be removed.
  using Pending = QMap<QString, std::optional<QByteArray>>;
  // Before each use: closes a connection on a file found damaged, moves the
  // file aside once none is open on it, and opens what is due to be opened.
  void prepare(bool force = false) const;
  void tryOpen() const;
  bool openConnection(QSqlError* error) const;
  void closeConnection() const;
  // The pages of the file just opened; empty when sound, else why not.
  QString checkPages() const;
  // A read or write met a damaged file: no connection may use it any more.
  void condemn(const QString& why) const;
  bool noteError(const QSqlError& error) const;
  bool write(const Pending& entries, bool retried = false);
  void writeFailed(const QString& reason, const Pending& entries);
  void setAside() const;
  void wakeOthers() const;
  void resume();

  QString path_;
  QString connectionName_;
  Check check_;
  Clock& clock_;
  std::shared_ptr<KeyValueFileState> file_;
  // Lives on the thread that made the database: another connection that
  // finds the file damaged wakes this one through it.
  std::unique_ptr<QObject> wake_;
  mutable bool open_ = false;
  // The file's state this connection last acted on.
  mutable quint64 seenEpoch_ = 0;
  mutable double nextOpenTry_ = 0;
  mutable bool openFailureLogged_ = false;
  bool failing_ = false;
  Pending pending_;
  // Prefixes whose rows are to be removed before the kept entries go in.
  QStringList pendingRemovals_;
};

}  // namespace zorva
