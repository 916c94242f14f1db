#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zorva {

QString UserDefaults::storeDirectory() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/zorvanet");
}

UserDefaults& UserDefaults::standard() {
  static UserDefaults store(storeDirectory() + QStringLiteral("/zorva.conf"));
  return store;
}

std::shared_ptr<UserDefaults> UserDefaults::suite(const QString& name) {
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) return nullptr;
  const QString path = storeDirectory() + QLatin1Char('/') + name + QStringLiteral(".conf");
  const QFileInfo info(path);
  if (info.exists() && (!info.isFile() || !info.isReadable())) return nullptr;
  if (!QDir().mkpath(info.absolutePath())) return nullptr;
  return std::make_shared<UserDefaults>(path);
}

UserDefaults::UserDefaults(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

QString UserDefaults::escapeKey(const QString& key) {
  QString out;
  out.reserve(key.size());
  for (QChar c : key) {
    if (c == QLatin1Char('%')) out += QStringLiteral("%25");
    else if (c == QLatin1Char('/')) out += QStringLiteral("%2F");
    else if (c == QLatin1Char('\\')) out += QStringLiteral("%5C");
    else out += c;
  }
  return out;
}

QString UserDefaults::unescapeKey(const QString& key) {
  QString out = key;
  out.replace(QStringLiteral("%2F"), QStringLiteral("/"))
      .replace(QStringLiteral("%5C"), QStringLiteral("\\"))
      .replace(QStringLiteral("%25"), QStringLiteral("%"));
  return out;
}

QVariant UserDefaults::value(const QString& key) const {
  QMutexLocker lock(&mutex_);
  return settings_->value(escapeKey(key));
}

bool UserDefaults::contains(const QString& key) const {
  QMutexLocker lock(&mutex_);
  return settings_->contains(escapeKey(key));
}

void UserDefaults::set(const QString& key, const QVariant& value) {
  QMutexLocker lock(&mutex_);
  // Written out by QSettings itself once control returns to the event loop
  // (and when the store closes), once for a burst of changes.
  settings_->setValue(escapeKey(key), value);
}

void UserDefaults::remove(const QString& key) {
  QMutexLocker lock(&mutex_);
  settings_->remove(escapeKey(key));
}

std::optional<QString> UserDefaults::string(const QString& key) const {
  const QVariant v = value(key);
  // The ini format hands back plain strings for anything it wrote as text.
  if (!v.isValid() || v.typeId() != QMetaType::QString) return std::nullopt;
  return v.toString();
}

std::optional<bool> UserDefaults::boolean(const QString& key) const {
  const QVariant v = value(key);
  if (!v.isValid()) return std::nullopt;
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  const QString s = v.toString();
  if (s == QLatin1String("true")) return true;
  if (s == QLatin1String("false")) return false;
  return std::nullopt;
}

std::optional<qint64> UserDefaults::integer(const QString& key) const {
  const QVariant v = value(key);
  if (!v.isValid()) return std::nullopt;
  bool ok = false;
  const qint64 n = v.toString().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return n;
}

std::optional<double> UserDefaults::number(const QString& key) const {
  const QVariant v = value(key);
  if (!v.isValid()) return std::nullopt;
  bool ok = false;
  const double d = v.toString().toDouble(&ok);
  if (!ok) return std::nullopt;
  return d;
}

std::optional<QByteArray> UserDefaults::data(const QString& key) const {
  const QVariant v = value(key);
  if (!v.isValid()) return std::nullopt;
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
  return std::nullopt;
}

std::optional<QStringList> UserDefaults::stringList(const QString& key) const {
  const QVariant v = value(key);
  if (!v.isValid()) return std::nullopt;
  if (v.typeId() == QMetaType::QStringList) return v.toStringList();
  if (v.typeId() == QMetaType::QVariantList) return v.toStringList();
  if (v.typeId() == QMetaType::QString) return QStringList{v.toString()};
  return std::nullopt;
}

QStringList UserDefaults::keys() const {
  QMutexLocker lock(&mutex_);
  QStringList out;
  for (const QString& k : settings_->allKeys()) out << unescapeKey(k);
  return out;
}

void UserDefaults::sync() {
  QMutexLocker lock(&mutex_);
  settings_->sync();
}

QString UserDefaults::filePath() const {
  return settings_->fileName();
}

}  // namespace zorva
