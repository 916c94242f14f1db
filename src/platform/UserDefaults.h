#pragma once

#include <QByteArray>
#include <QMutex>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace zorva {

class Clock;

// A key-value store of settings, one key per setting, on a QSettings file.
// Keys are stored escaped, so a key built from outside data ("chats_<org id>")
// can never reach into a group or another key's path. The file is the
// owner's alone (0600 in a 0700 folder). A file that is no settings file (not
// text, lines that are no settings) is kept aside, logged, and the settings
// start from the defaults. A write that cannot be made (a full
// disk) leaves the file as it was, is logged once and is tried again until
// it gets through; the settings in memory stay as set meanwhile.
class UserDefaults {
 public:
  // The app's standard store.
  static UserDefaults& standard();
  // A named suite ("group.com.zorvanet.app"); none when its file cannot be used.
  static std::shared_ptr<UserDefaults> suite(const QString& name);

  // `clock` times the retries of a failed write (the system clock when null).
  explicit UserDefaults(const QString& filePath, Clock* clock = nullptr);
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  QVariant value(const QString& key) const;
  bool contains(const QString& key) const;
  void set(const QString& key, const QVariant& value);
  void remove(const QString& key);

  // Typed reads: absent when missing or of another type.
  std::optional<QString> string(const QString& key) const;
  std::optional<bool> boolean(const QString& key) const;
  std::optional<qint64> integer(const QString& key) const;
  std::optional<double> number(const QString& key) const;
  std::optional<QByteArray> data(const QString& key) const;
  std::optional<QStringList> stringList(const QString& key) const;

  QStringList keys() const;
  // Writes what changed now; otherwise it is written once control returns
  // to the event loop of the thread that made the store.
  void sync();
  QString filePath() const;
  // Whether the last write failed: the file holds the settings as they were
  // before it, and the write is tried again.
  bool isFailing() const;
  // How long a failed write waits before its next try.
  void setRetryInterval(int milliseconds);

  static QString escapeKey(const QString& key);
  static QString unescapeKey(const QString& key);
  // Folder holding the standard store and the suites.
  static QString storeDirectory();

 private:
  void setAsideIfUnreadable(const QString& knownReason = {});
  void changed();
  qint64 fileBytesNeeded() const;
  void writeOut();

  mutable QMutex mutex_;
  QString path_;
  std::unique_ptr<QSettings> settings_;
  // Takes over QSettings' own writing (which cannot tell a short write on a
  // full disk from a good one) and tries a failed write again.
  std::unique_ptr<QObject> writer_;
  bool dirty_ = false;
  bool failing_ = false;
};

}  // namespace zorva
