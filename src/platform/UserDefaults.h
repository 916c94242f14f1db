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

// A key-value store of settings, one key per setting, on a QSettings file.
// Keys are stored escaped, so a key built from outside data ("chats_<org id>")
// can never reach into a group or another key's path.
class UserDefaults {
 public:
  // The app's standard store.
  static UserDefaults& standard();
  // A named suite ("group.com.zorvanet.app"); none when its file cannot be used.
  static std::shared_ptr<UserDefaults> suite(const QString& name);

  explicit UserDefaults(const QString& filePath);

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
  void sync();
  QString filePath() const;

  static QString escapeKey(const QString& key);
  static QString unescapeKey(const QString& key);
  // Folder holding the standard store and the suites.
  static QString storeDirectory();

 private:
  mutable QMutex mutex_;
  std::unique_ptr<QSettings> settings_;
};

}  // namespace zorva
