#include "platform/UserDefaults.h"

#include "platform/Log.h"
#include "platform/PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorva {

namespace {

// Handles the write QSettings asks its own event loop for, and the retries.
class SettingsWriter : public QObject {
 public:
  explicit SettingsWriter(std::function<void()> write) : write_(std::move(write)) {
    retry.setSingleShot(true);
    retry.setInterval(15000);
    QObject::connect(&retry, &QTimer::timeout, this, [this] { write_(); });
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::UpdateRequest) return QObject::eventFilter(watched, event);
    write_();
    return true;
  }
  QTimer retry;

 private:
  std::function<void()> write_;
};

// Whether `bytes` more fit beside the file, asked of the file system before
// QSettings writes: on a short write (a disk that fills up midway) Qt 6.4
// still puts the cut file in place of the whole one. Empty when they fit,
// else the system's reason.
QString roomFor(const QString& path, qint64 bytes) {
  const QFileInfo info(path);
  QByteArray probe = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                       QStringLiteral(".room-XXXXXX"));
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return QString::fromLocal8Bit(std::strerror(errno));
  const int error = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes));
  ::close(fd);
  ::unlink(probe.constData());
  // A file system that cannot reserve space says so; the write then goes ahead.
  if (error == 0 || error == EOPNOTSUPP || error == EINVAL) return {};
  return QString::fromLocal8Bit(std::strerror(error));
}

ino_t inodeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

qint64 approximateBytes(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QByteArray:
      return value.toByteArray().size();
    case QMetaType::QString:
      return value.toString().size() * 3;
    case QMetaType::QStringList: {
      qint64 total = 0;
      for (const QString& s : value.toStringList()) total += s.size() * 3 + 2;
      return total;
    }
    default:
      return 64;
  }
}

}  // namespace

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
  try {
    ensurePrivateDirectory(info.absolutePath(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  } catch (const FileError&) {
    return nullptr;
  }
  return std::make_shared<UserDefaults>(path);
}

UserDefaults::UserDefaults(const QString& filePath) : path_(QFileInfo(filePath).absoluteFilePath()) {
  // An owner-only file before QSettings writes: its rewrites keep the mode
  // of the file they replace, and a file it makes itself is 0644.
  try {
    ensurePrivateDirectory(QFileInfo(path_).absolutePath(),
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  } catch (const FileError& error) {
    logLine(u"❌ [UserDefaults] %1", error.description());
  }
  makeFilePrivate(path_);
  createPrivateFile(path_);
  settings_ = std::make_unique<QSettings>(path_, QSettings::IniFormat);
  writer_ = std::make_unique<SettingsWriter>([this] { sync(); });
  settings_->installEventFilter(writer_.get());
}

UserDefaults::~UserDefaults() {
  sync();
  QMutexLocker lock(&mutex_);
  // QSettings writes what it still holds as it ends, past every check: with
  // the disk still full the file stays as it was, and the change is lost
  // (logged when the write first failed).
  if (failing_) (void)settings_.release();
}

void UserDefaults::changed(const QVariant& value) {
  dirty_ = true;
  unsavedBytes_ += approximateBytes(value) + 64;
}

void UserDefaults::writeOut() {
  if (!dirty_) return;
  const QString name = QFileInfo(path_).fileName();
  // Escapes can make a value up to four times its bytes in the file.
  QString failure = roomFor(path_, QFileInfo(path_).size() + 4 * unsavedBytes_ + 4096);
  if (failure.isEmpty()) {
    // A good write puts a new file in place. QSettings' own status keeps its
    // first error for good, so after a failure only the new file tells a
    // success, and a fresh QSettings on that file starts without the error.
    const ino_t before = inodeOf(path_);
    settings_->sync();
    const ino_t after = inodeOf(path_);
    const bool replaced = after != 0 && after != before;
    if (!replaced && settings_->status() != QSettings::NoError) {
      failure = QStringLiteral("the file cannot be written");
    } else if (replaced && settings_->status() != QSettings::NoError) {
      settings_ = std::make_unique<QSettings>(path_, QSettings::IniFormat);
      settings_->installEventFilter(writer_.get());
    }
  }
  if (!failure.isEmpty()) {
    if (!failing_) logLine(u"❌ [UserDefaults] Cannot write %1 (%2): the settings are kept and written again", name, failure);
    failing_ = true;
    auto* writer = static_cast<SettingsWriter*>(writer_.get());
    QMetaObject::invokeMethod(writer, [writer] { writer->retry.start(); }, Qt::QueuedConnection);
    return;
  }
  dirty_ = false;
  unsavedBytes_ = 0;
  if (failing_) logLine(u"💾 [UserDefaults] %1 is written again", name);
  failing_ = false;
}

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
  // Written out once control returns to the event loop (QSettings asks for
  // it) and when the store closes, once for a burst of changes.
  settings_->setValue(escapeKey(key), value);
  changed(value);
}

void UserDefaults::remove(const QString& key) {
  QMutexLocker lock(&mutex_);
  settings_->remove(escapeKey(key));
  changed({});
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
  writeOut();
}

bool UserDefaults::isFailing() const {
  QMutexLocker lock(&mutex_);
  return failing_;
}

void UserDefaults::setRetryInterval(int milliseconds) {
  static_cast<SettingsWriter*>(writer_.get())->retry.setInterval(milliseconds);
}

QString UserDefaults::filePath() const { return path_; }

}  // namespace zorva
