#include "agentviewmodel/TerminalSession.h"

#include "platform/Log.h"
#include "platform/Pty.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>

namespace zorva {

// Reads the terminal on a thread of its own into a bounded queue; the window's
// thread takes from it. `wake` is called (on the reader's thread) when data
// or the end arrives and no take is pending. The end is the terminal's (every
// program in it has let it go) or the shell's own exit, after which what the
// terminal still holds is read: a job the shell left running in the
// background keeps the terminal open, and the shell's end would go unseen.
class PtyReader {
 public:
  PtyReader(int fd, qint64 shell, std::function<void()> wake) : fd_(fd), wake_(std::move(wake)) {
    if (::pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0) stopPipe_[0] = stopPipe_[1] = -1;
    shellFd_ = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(shell), 0U));
    if (shellFd_ < 0)
      logLine(u"⚠️ [Terminal] The shell's end is seen only when its terminal closes: %1",
              QString::fromLocal8Bit(std::strerror(errno)));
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
    if (shellFd_ >= 0) ::close(shellFd_);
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
    // Once the shell has ended: how much more is read before its end is told
    // (a background job may go on writing).
    qsizetype afterEnd = -1;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        space_.wait(lock, [this] { return stopping_ || queued_ < TerminalSession::readAhead; });
        if (stopping_) return;
      }
      if (afterEnd < 0) {
        pollfd fds[3] = {{fd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}, {shellFd_, POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
          if (errno == EINTR) continue;
          return;
        }
        if (fds[1].revents) return;
        if (fds[2].revents) afterEnd = TerminalSession::readAhead;
      }
      ssize_t n = ::read(fd_, buffer.data(), static_cast<size_t>(buffer.size()));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (afterEnd < 0) continue;
        n = 0;  // all the shell wrote is read
      }
      if (afterEnd >= 0 && n > 0) {
        afterEnd -= n;
        if (afterEnd <= 0) afterEnd = 0;
      }
      bool wake = false;
      const bool end = n <= 0 || afterEnd == 0;
      {
        std::lock_guard lock(mutex_);
        if (n > 0) {
          queue_.emplace_back(buffer.constData(), static_cast<qsizetype>(n));
          queued_ += n;
        }
        // EIO or the end: the child's side has closed; or the shell is gone
        // and what it wrote was read.
        if (end) closed_ = true;
        wake = !wakePending_;
        wakePending_ = true;
      }
      if (wake) wake_();
      if (end) return;
    }
  }

  int fd_;
  std::function<void()> wake_;
  int stopPipe_[2] = {-1, -1};
  int shellFd_ = -1;  // the shell's pidfd: readable once it has ended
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
  // The terminal's size is the shell's to learn from the terminal: a LINES or
  // COLUMNS the app was started with would hold programs to a size not theirs.
  static const QLatin1String replaced[] = {QLatin1String("TERM="), QLatin1String("LANG="), QLatin1String("LINES="),
                                           QLatin1String("COLUMNS=")};
  for (const QString& entry : base)
    if (std::none_of(std::begin(replaced), std::end(replaced), [&](QLatin1String name) { return entry.startsWith(name); }))
      env.append(entry);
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
  reader_ = std::make_unique<PtyReader>(pty_->masterFd(), pty_->pid(), [self] {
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
