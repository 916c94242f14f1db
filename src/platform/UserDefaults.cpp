#include "platform/UserDefaults.h"

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/PrivateFiles.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorva {

namespace {

// Handles the write QSettings asks its own event loop for, and the retries
// (one waiting at a time), on the thread that made the store.
class SettingsWriter : public QObject {
 public:
  SettingsWriter(Clock& clock, std::function<void()> write) : clock_(clock), write_(std::move(write)) {}
  ~SettingsWriter() override { clock_.cancel(retry_); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::UpdateRequest) return QObject::eventFilter(watched, event);
    write_();
    return true;
  }
  void retryLater() {
    if (retry_) return;
    retry_ = clock_.schedule(retryInterval, this, [this] {
      retry_ = 0;
      write_();
    });
  }
  std::chrono::milliseconds retryInterval{15000};

 private:
  Clock& clock_;
  Clock::TimerId retry_ = 0;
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

// At most the bytes QSettings writes for `text`: a printable ASCII
// character as itself (a quote or backslash with a backslash before it), any
// other as an escape ("\x1f", "\x43f") or its UTF-8 bytes, and then the
// hex digit after an escape as one of its own (3 more).
qint64 printableBytes(char16_t c) { return c == u'"' || c == u'\\' ? 2 : 1; }

qint64 escapedBytes(QStringView text) {
  qint64 bytes = 2;  // quotes
  for (const QChar c : text) bytes += c.unicode() >= 0x20 && c.unicode() < 0x7f ? printableBytes(c.unicode()) : 9;
  return bytes;
}

qint64 escapedBytes(const QByteArray& data) {
  qint64 bytes = 16;  // "@ByteArray()", quotes
  for (const char c : data) bytes += c >= 0x20 && c < 0x7f ? printableBytes(char16_t(c)) : 7;
  return bytes;
}

// About the most bytes one setting takes in the file.
qint64 fileBytes(const QString& key, const QVariant& value) {
  qint64 bytes = escapedBytes(QStringView(key)) * 3 + 4;  // keys escape every character outside [A-Za-z0-9_-]
  switch (value.typeId()) {
    case QMetaType::QByteArray:
      return bytes + escapedBytes(value.toByteArray());
    case QMetaType::QString:
      return bytes + escapedBytes(QStringView(value.toString()));
    case QMetaType::QStringList:
      for (const QString& item : value.toStringList()) bytes += escapedBytes(QStringView(item)) + 2;
      return bytes;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
      return bytes + 32;
    default: {
      // Anything else goes in as "@Variant(<its stream bytes>)".
      QByteArray streamed;
      QDataStream stream(&streamed, QIODevice::WriteOnly);
      stream << value;
      return bytes + escapedBytes(streamed);
    }
  }
}

// Why `bytes` cannot be a settings file QSettings wrote (or a person edited
// in its form), or empty when they can: text in UTF-8, made of lines that
// are blank, comments, "[section]" headers or "key=value" settings (a line
// ending in a backslash goes on in the next).
QString whyUnreadable(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) return QStringLiteral("it is not UTF-8 text");
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);  // an editor's byte-order mark
  if (bytes.contains('\0')) return QStringLiteral("it holds NUL bytes");
  const QStringList lines = text.split(u'\n');
  bool continued = false;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString line = lines.at(i).trimmed();
    const bool wasContinued = continued;
    qsizetype backslashes = 0;
    while (backslashes < line.size() && line.at(line.size() - 1 - backslashes) == u'\\') ++backslashes;
    continued = backslashes % 2 == 1;
    if (wasContinued || line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) continue;
    if (!line.contains(u'=')) return QStringLiteral("line %1 is not a setting").arg(i + 1);
  }
  return {};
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

UserDefaults::UserDefaults(const QString& filePath, Clock* clock) : path_(QFileInfo(filePath).absoluteFilePath()) {
  const QString configRoot = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  // A file where the settings folder should be would make every start a
  // first one, each change lost: it is kept aside as an unreadable store is.
  for (const SetAside& aside : setAsideWhatBlocksFolder(QFileInfo(path_).absolutePath(), configRoot)) {
    if (aside.name.isEmpty())
      logLine(u"❌ [UserDefaults] Something that is no folder stands in the way of %1 and cannot be moved aside",
              QFileInfo(path_).absolutePath());
    else
      logLine(u"🧹 [UserDefaults] A file stood where the settings folder goes: kept as %1, starting from the defaults",
              aside.name);
  }
  // An owner-only file before QSettings writes: its rewrites keep the mode
  // of the file they replace, and a file it makes itself is 0644.
  try {
    ensurePrivateDirectory(QFileInfo(path_).absolutePath(), configRoot);
  } catch (const FileError& error) {
    logLine(u"❌ [UserDefaults] %1", error.description());
  }
  makeFilePrivate(path_);
  setAsideIfUnreadable();
  createPrivateFile(path_);
  settings_ = std::make_unique<QSettings>(path_, QSettings::IniFormat);
  if (settings_->status() == QSettings::FormatError) {
    // What Qt's own reader refused, past the checks above.
    settings_.reset();
    setAsideIfUnreadable(QStringLiteral("Qt cannot read it"));
    createPrivateFile(path_);
    settings_ = std::make_unique<QSettings>(path_, QSettings::IniFormat);
  }
  writer_ = std::make_unique<SettingsWriter>(clock ? *clock : Clock::system(), [this] { sync(); });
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

// A file that is no settings file would be taken as settings: its junk
// read as keys, written back with the next change, and every setting at its
// default with no word why. It is kept aside for the user, as the data
// cache keeps an unreadable database, and the settings start afresh.
void UserDefaults::setAsideIfUnreadable(const QString& knownReason) {
  QString why = knownReason;
  const QFileInfo info(path_);
  // A folder (or a pipe, which would hold the read for good) is no settings file.
  if (why.isEmpty() && (info.exists() || info.isSymLink()) && !info.isFile())
    why = info.isDir() ? QStringLiteral("it is a folder") : QStringLiteral("it is not a file");
  if (why.isEmpty()) {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return;  // none yet, or QSettings says why
    why = whyUnreadable(file.readAll());
  }
  if (why.isEmpty()) return;
  const QString name = QFileInfo(path_).fileName();
  const SetAside aside = setAsideUnreadable(path_);
  if (aside.name.isEmpty()) {
    logLine(u"❌ [UserDefaults] %1 cannot be read (%2) nor moved aside", name, why);
    return;
  }
  logLine(u"🧹 [UserDefaults] %1 could not be read (%2): kept as %3, starting from the defaults", name, why, aside.name);
  if (!aside.removed.isEmpty())
    logLine(u"🧹 [UserDefaults] Removed the oldest kept copies, %1 (the newest %2 stay)", aside.removed.join(QStringLiteral(", ")),
            keptUnreadableCopies);
}

void UserDefaults::changed() { dirty_ = true; }

// The file is written whole, beside the old one: room for all it will hold,
// however many changes led there.
qint64 UserDefaults::fileBytesNeeded() const {
  qint64 bytes = 4096;
  for (const QString& key : settings_->allKeys()) bytes += fileBytes(key, settings_->value(key));
  return bytes;
}

void UserDefaults::writeOut() {
  if (!dirty_) return;
  const QString name = QFileInfo(path_).fileName();
  QString failure = roomFor(path_, fileBytesNeeded());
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
    QMetaObject::invokeMethod(writer, [writer] { writer->retryLater(); }, Qt::QueuedConnection);
    return;
  }
  dirty_ = false;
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
  changed();
}

void UserDefaults::remove(const QString& key) {
  QMutexLocker lock(&mutex_);
  settings_->remove(escapeKey(key));
  changed();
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
  static_cast<SettingsWriter*>(writer_.get())->retryInterval = std::chrono::milliseconds(milliseconds);
}

QString UserDefaults::filePath() const { return path_; }

}  // namespace zorva
