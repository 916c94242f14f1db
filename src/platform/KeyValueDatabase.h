#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace zorva {

// Byte values under text keys, one row per key, in an SQLite database (Qt SQL)
// in write-ahead-log mode: writing one entry costs the same whether the
// database holds a few bytes or hundreds of megabytes, unlike a settings file
// that is rewritten whole. Used from one thread (the one that made it).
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
  void set(const QString& key, const QByteArray& value);
  // Many entries in one transaction.
  void setMany(const QList<QPair<QString, QByteArray>>& entries);
  void remove(const QString& key);

  // Keys that begin with `prefix` exactly (no pattern characters).
  QStringList keys(const QString& prefix) const;
  // Total bytes of the values whose keys begin with `prefix`.
  qint64 totalSize(const QString& prefix) const;
  void removeAll(const QString& prefix);

 private:
  QString path_;
  QString connectionName_;
  bool open_ = false;
};

}  // namespace zorva
