#include "agentviewmodel/TerminalSession.h"

#include "platform/Log.h"
#include "platform/Pty.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QPointer>
#include <QSocketNotifier>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>

namespace zorva {

// Reads the terminal on a thread of its own into a bounded queue; the window's
// thread takes from it. `wake` is called (on the reader's thread) when data
// or the end arrives and no take is pending.
class PtyReader {
 public:
  PtyReader(int fd, std::function<void()> wake) : fd_(fd), wake_(std::move(wake)) {
    if (::pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0) stopPipe_[0] = stopPipe_[1] = -1;
    thread_ = std::thread([this] { run(); });
  }
  ~PtyReader() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    space_.notify_all();
    if (stopPipe_[1] >= 0) (void)!::write(stopPipe_[1], "x", 1);
    thread_.join();
    for (int fd : stopPipe_)
      if (fd >= 0) ::close(fd);
  }

  // Up to `max` bytes of what was read; `closed` once the child's side is
  // gone and everything before that was taken.
  QByteArray take(qsizetype max, bool* closed, bool* more) {
    QByteArray out;
    {
      std::lock_guard lock(mutex_);
      while (!queue_.empty() && out.size() < max) {
        QByteArray& front = queue_.front();
        const qsizetype n = qMin(max - out.size(), front.size());
        out.append(front.constData(), n);
        if (n == front.size())
          queue_.pop_front();
        else
          front.remove(0, n);
        queued_ -= n;
      }
      *closed = closed_ && queue_.empty();
      *more = !queue_.empty();
      wakePending_ = *more;
    }
    space_.notify_all();
    return out;
  }

 private:
  void run() {
    QByteArray buffer(TerminalSession::readChunk, Qt::Uninitialized);
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        space_.wait(lock, [this] { return stopping_ || queued_ < TerminalSession::readAhead; });
        if (stopping_) return;
      }
      pollfd fds[2] = {{fd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
      if (::poll(fds, stopPipe_[0] >= 0 ? 2 : 1, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      const ssize_t n = ::read(fd_, buffer.data(), static_cast<size_t>(buffer.size()));
      if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      bool wake = false;
      {
        std::lock_guard lock(mutex_);
        if (n > 0) {
          queue_.emplace_back(buffer.constData(), static_cast<qsizetype>(n));
          queued_ += n;
        } else {
          // EIO or the end: the child's side has closed.
          closed_ = true;
        }
        wake = !wakePending_;
        wakePending_ = true;
      }
      if (wake) wake_();
      if (n <= 0) return;
    }
  }

  int fd_;
  std::function<void()> wake_;
  int stopPipe_[2] = {-1, -1};
  std::mutex mutex_;
  std::condition_variable space_;
  std::deque<QByteArray> queue_;
  qsizetype queued_ = 0;
  bool closed_ = false;
  bool stopping_ = false;
  bool wakePending_ = false;
  std::thread thread_;
};

namespace {

// Where the shell starts: the folder asked for when it is one, else home.
QString startFolder(const QString& folder) {
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  return QDir::homePath();
}

}  // namespace

TerminalSession::TerminalSession(QObject* parent) : QObject(parent), screen_(24, 80) {}

TerminalSession::~TerminalSession() {
  // The reader and the notifier go before the descriptor they watch is closed.
  reader_.reset();
  delete writeNotifier_;
  writeNotifier_ = nullptr;
  pty_.reset();
}

qint64 TerminalSession::pid() const { return pty_ ? pty_->pid() : 0; }

QString TerminalSession::utf8Locale() {
  static const QString name = [] {
    if (locale_t l = ::newlocale(LC_CTYPE_MASK, "en_US.UTF-8", nullptr)) {
      ::freelocale(l);
      return QStringLiteral("en_US.UTF-8");
    }
    return QStringLiteral("C.UTF-8");
  }();
  return name;
}

QStringList TerminalSession::shellEnvironment(const QStringList& base) {
  QStringList env;
  env.reserve(base.size() + 2);
  for (const QString& entry : base)
    if (!entry.startsWith(QLatin1String("TERM=")) && !entry.startsWith(QLatin1String("LANG="))) env.append(entry);
  env.append(QStringLiteral("TERM=xterm-256color"));
  env.append(QStringLiteral("LANG=") + utf8Locale());
  return env;
}

bool TerminalSession::start(const QString& folder) {
  if (started_) return pty_ != nullptr;
  started_ = true;
  PtySpawn spawn;
  spawn.program = PtyProcess::userShell();
  spawn.argv0 = QFileInfo(spawn.program).fileName();
  spawn.environment = shellEnvironment(QProcessEnvironment::systemEnvironment().toStringList());
  spawn.workingDirectory = startFolder(folder);
  spawn.fallbackDirectory = QDir::homePath();
  spawn.rows = screen_.rows();
  spawn.columns = screen_.columns();
  QString error;
  pty_ = PtyProcess::start(spawn, &error);
  if (!pty_) {
    logLine(u"❌ [Terminal] No pseudo-terminal: %1", error);
    exited_ = true;
    screen_.feed(QByteArrayLiteral("\x1b[31m[Терминал не запустился]\x1b[0m\r\n"));
    Q_EMIT screenChanged();
    return false;
  }
  logLine(u"[Terminal] Shell started: %1", spawn.argv0);
  QPointer<TerminalSession> self(this);
  reader_ = std::make_unique<PtyReader>(pty_->masterFd(), [self] {
    // A queued call: it is dropped should the session be gone by then.
    QMetaObject::invokeMethod(self, &TerminalSession::drain, Qt::QueuedConnection);
  });
  writeNotifier_ = new QSocketNotifier(pty_->masterFd(), QSocketNotifier::Write, this);
  writeNotifier_->setEnabled(false);
  connect(writeNotifier_, &QSocketNotifier::activated, this, &TerminalSession::writePending);
  return true;
}

void TerminalSession::drain() {
  if (!reader_ || exited_) return;
  bool closed = false;
  bool more = false;
  const QByteArray chunk = reader_->take(readChunk, &closed, &more);
  if (!chunk.isEmpty()) {
    screen_.feed(chunk);
    // The emulation may answer the program (a cursor report, a device status).
    flushOutput();
    if (screen_.takeChanged()) Q_EMIT screenChanged();
  }
  if (closed) {
    finish();
    return;
  }
  // The rest comes in the next turn of the loop, after what else waits (a paint).
  if (more) QMetaObject::invokeMethod(this, &TerminalSession::drain, Qt::QueuedConnection);
}

void TerminalSession::finish() {
  if (exited_) return;
  exited_ = true;
  writeNotifier_->setEnabled(false);
  pending_.clear();
  pty_->hasExited();
  screen_.feed(QByteArrayLiteral("\r\n\x1b[2m[Процесс завершён]\x1b[0m"));
  screen_.takeOutput();
  screen_.takeChanged();
  Q_EMIT screenChanged();
  Q_EMIT exited();
}

void TerminalSession::resize(int rows, int columns, int pixelWidth, int pixelHeight) {
  const bool same = rows == screen_.rows() && columns == screen_.columns();
  screen_.resize(rows, columns);
  if (!same && pty_ && !exited_) pty_->resize(screen_.rows(), screen_.columns(), pixelWidth, pixelHeight);
  if (screen_.takeChanged()) Q_EMIT screenChanged();
}

bool TerminalSession::key(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
  const bool used = screen_.key(qtKey, modifiers, text);
  flushOutput();
  return used;
}

void TerminalSession::typeText(const QString& text) {
  screen_.typeText(text);
  flushOutput();
}

void TerminalSession::paste(const QString& text) {
  screen_.paste(text);
  flushOutput();
}

void TerminalSession::mouseMove(int line, int column, Qt::KeyboardModifiers modifiers) {
  screen_.mouseMove(line, column, modifiers);
  flushOutput();
}

void TerminalSession::mouseButton(int button, bool pressed, Qt::KeyboardModifiers modifiers) {
  screen_.mouseButton(button, pressed, modifiers);
  flushOutput();
}

void TerminalSession::flushOutput() {
  QByteArray out = screen_.takeOutput();
  if (out.isEmpty() || !pty_ || exited_) return;
  pending_.append(out);
  writePending();
}

void TerminalSession::writePending() {
  while (!pending_.isEmpty()) {
    const qsizetype n = pty_->write(pending_.constData(), pending_.size());
    if (n < 0) {
      pending_.clear();
      break;
    }
    if (n == 0) break;  // the terminal is full: the rest goes when it drains
    pending_.remove(0, n);
  }
  writeNotifier_->setEnabled(!pending_.isEmpty());
}

}  // namespace zorva
