#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class QSqlDatabase;
class QSqlError;

namespace zorva {

// Byte values under text keys, one row per key, in an SQLite database (Qt SQL)
// in write-ahead-log mode: writing one entry costs the same whether the
// database holds a few bytes or hundreds of megabytes, unlike a settings file
// that is rewritten whole. Used from one thread (the one that made it).
//
// The database and its side files are the owner's alone (0600 in a 0700
// folder). A file that is no database (or a folder in its place) is moved
// aside and an empty database started: it is only a cache. A write that
// fails (a full disk) is logged once and kept, latest value per key, to be
// written with the next write that gets through; reads see it meanwhile.
class KeyValueDatabase {
 public:
  // The app's data cache: "datacache.sqlite" in the app's data folder.
  static KeyValueDatabase& standardCache();
  static QString standardCachePath();

  explicit KeyValueDatabase(const QString& filePath);
  ~KeyValueDatabase();
  KeyValueDatabase(const KeyValueDatabase&) = delete;
  KeyValueDatabase& operator=(const KeyValueDatabase&) = delete;

  // Whether the database could be opened; when not, reads find nothing and
  // writes are dropped (it is a cache).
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

  // Entries whose write failed and wait for the next one.
  qsizetype pendingWrites() const { return pending_.size(); }
  // Tries them now (the process is about to end); whether none is left.
  bool writePending() { return pending_.isEmpty() || write({}); }

 private:
  // Absent: the row is to be removed.
  using Pending = QMap<QString, std::optional<QByteArray>>;
  bool openConnection(QSqlError* error);
  bool write(const Pending& entries, const QString& removedPrefix = {});
  void writeFailed(const QString& reason, const Pending& entries);

  QString path_;
  QString connectionName_;
  bool open_ = false;
  bool failing_ = false;
  Pending pending_;
};

}  // namespace zorva
