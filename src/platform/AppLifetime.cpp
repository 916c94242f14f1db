#include "platform/AppLifetime.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <QThreadPool>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zorva::applifetime {

namespace {

// ---- the quit on a signal ---------------------------------------------------

int quitPipe[2] = {-1, -1};
volatile sig_atomic_t quitRequested = 0;

void onQuitSignal(int signal) {
  if (quitRequested) {
    // The first request is still being carried out: this one is not asked
    // twice, it ends the process (the watcher ends its children).
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  quitRequested = 1;
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  (void)!::write(quitPipe[1], &byte, 1);
  errno = saved;
}

// Caught, not ignored, so that an exec resets it; the write itself fails.
void onFileSizeLimit(int) {}

// ---- the watcher ------------------------------------------------------------

// One registration, sent as one datagram of a sequenced-packet socket (never
// merged with another, never cut), at most a page.
constexpr size_t pathLimit = 2048;
struct Message {
  enum Op : std::int32_t { addGroup, dropGroup, addFile, dropFile };
  std::int32_t op = addGroup;
  std::int32_t pid = 0;
  char path[pathLimit] = {};
};

// The watcher's tables: fixed, so it never allocates (it is a fork of a
// process with threads, where only async-signal-safe calls are sound).
constexpr int groupSlots = 4096;
constexpr int fileSlots = 512;
pid_t watchedGroups[groupSlots];
char watchedFiles[fileSlots][pathLimit];

[[noreturn]] void runWatcher(int socket) {
  // Out of the app's session, so a Ctrl+C or a hang-up meant for the app does
  // not end it; it ends by itself once the app is gone.
  ::setsid();
  // Told apart from the app in a process list.
  ::prctl(PR_SET_NAME, "zorva-watcher");
  struct sigaction ignore;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  for (int s : {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU}) ::sigaction(s, &ignore, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // Nothing of the app stays open here but the socket: not its terminal or
  // output pipes, not another child's pipes.
  if (socket != 3) {
    ::dup2(socket, 3);
    socket = 3;
  }
#ifdef SYS_close_range
  ::syscall(SYS_close_range, 4U, ~0U, 0U);
#endif
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
  if (null > 2) ::close(null);

  static Message message;
  for (;;) {
    const ssize_t n = ::recv(socket, &message, sizeof message, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the app is gone
    if (n < static_cast<ssize_t>(2 * sizeof(std::int32_t))) continue;
    message.path[pathLimit - 1] = '\0';
    switch (message.op) {
      case Message::addGroup:
        for (pid_t& slot : watchedGroups)
          if (slot == 0) {
            slot = message.pid;
            break;
          }
        break;
      case Message::dropGroup:
        for (pid_t& slot : watchedGroups)
          if (slot == message.pid) {
            slot = 0;
            break;
          }
        break;
      case Message::addFile:
        for (char* slot : watchedFiles)
          if (slot[0] == '\0') {
            std::memcpy(slot, message.path, pathLimit);
            break;
          }
        break;
      case Message::dropFile:
        for (char* slot : watchedFiles)
          if (slot[0] != '\0' && std::strcmp(slot, message.path) == 0) {
            slot[0] = '\0';
            break;
          }
        break;
    }
  }
  for (pid_t leader : watchedGroups) {
    if (leader <= 0) continue;
    ::kill(-leader, SIGKILL);
    ::kill(leader, SIGKILL);
  }
  for (char* path : watchedFiles)
    if (path[0] != '\0') ::unlink(path);
  ::_exit(0);
}

struct Watcher {
  std::mutex mutex;
  int socket = -1;
  pid_t pid = 0;
  bool failed = false;

  // The app's end of the socket, the watcher started on first use.
  int connection() {
    if (socket >= 0 || failed) return socket;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
      failed = true;
      logLine(u"❌ [AppLifetime] No socket for the child watcher: %1", QString::fromLocal8Bit(std::strerror(errno)));
      return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(ends[0]);
      runWatcher(ends[1]);
    }
    ::close(ends[1]);
    if (child < 0) {
      failed = true;
      ::close(ends[0]);
      logLine(u"❌ [AppLifetime] The child watcher could not be started: %1",
              QString::fromLocal8Bit(std::strerror(errno)));
      return -1;
    }
    pid = child;
    socket = ends[0];
    return socket;
  }

  void send(Message::Op op, qint64 leader, const QByteArray& path = {}) {
    if (path.size() >= static_cast<qsizetype>(pathLimit)) {
      logLine(u"❌ [AppLifetime] Path too long to watch (%1 bytes)", path.size());
      return;
    }
    Message message;
    message.op = op;
    message.pid = static_cast<std::int32_t>(leader);
    if (!path.isEmpty()) std::memcpy(message.path, path.constData(), static_cast<size_t>(path.size()));
    const size_t size = offsetof(Message, path) + static_cast<size_t>(path.size()) + 1;
    std::lock_guard lock(mutex);
    const int fd = connection();
    if (fd < 0) return;
    for (;;) {
      // Never waits: a watcher that stopped reading must not stop the window.
      if (::send(fd, &message, size, MSG_NOSIGNAL | MSG_DONTWAIT) >= 0) return;
      if (errno == EINTR) continue;
      logLine(u"❌ [AppLifetime] The child watcher is gone: %1", QString::fromLocal8Bit(std::strerror(errno)));
      return;
    }
  }
};

Watcher& watcher() {
  static Watcher instance;
  return instance;
}

}  // namespace

void failWritesPastFileSizeLimit() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = onFileSizeLimit;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGXFSZ, &action, nullptr);
}

void install() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || quitPipe[0] >= 0) return;
  if (::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    logLine(u"❌ [AppLifetime] No pipe for the quit signals: %1", QString::fromLocal8Bit(std::strerror(errno)));
    return;
  }
  auto* notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, app);
  QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
    unsigned char byte = 0;
    int signal = 0;
    while (::read(quitPipe[0], &byte, 1) == 1) signal = byte;
    if (signal == 0) return;
    logLine(u"[AppLifetime] Quitting on signal %1", signal);
    // The app's own quit: aboutToQuit follows the end of the event loop.
    QCoreApplication::exit(0);
  });
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = onQuitSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &action, nullptr);

  QThreadPool::globalInstance()->start([] {
    Watcher& w = watcher();
    std::lock_guard lock(w.mutex);
    w.connection();
  });
}

bool onLastingThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void dieWithParent(pid_t parent, bool forkedOnLastingThread, int signal) {
  if (!forkedOnLastingThread) return;
  ::prctl(PR_SET_PDEATHSIG, signal);
  // The parent may have died before the line above took effect.
  if (::getppid() != parent) ::_exit(127);
}

void watchGroup(qint64 leader) {
  if (leader > 0) watcher().send(Message::addGroup, leader);
}

void dropGroup(qint64 leader) {
  if (leader > 0) watcher().send(Message::dropGroup, leader);
}

void watchFile(const QString& path) {
  if (!path.isEmpty()) watcher().send(Message::addFile, 0, QFile::encodeName(path));
}

void dropFile(const QString& path) {
  if (!path.isEmpty()) watcher().send(Message::dropFile, 0, QFile::encodeName(path));
}

qint64 watcherPid() {
  std::lock_guard lock(watcher().mutex);
  return watcher().pid;
}

namespace {
std::function<void()>& lastFlush() {
  static auto* flush = new std::function<void()>;  // never destroyed: it runs during exit()
  return *flush;
}
}  // namespace

void endBeforeLibraryTeardown(std::function<void()> flush) {
  static bool registered = false;
  lastFlush() = std::move(flush);
  if (registered) return;
  registered = true;
  // exit() runs its handlers and the global destructors in the reverse order
  // of their registration: this one comes before every library object that
  // already exists, the blocked thread's among them.
  ::on_exit(
      [](int status, void*) {
        if (lastFlush()) lastFlush()();
        std::fflush(nullptr);
        ::_exit(status);
      },
      nullptr);
}

}  // namespace zorva::applifetime
