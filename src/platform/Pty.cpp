/*
 * Runs a program in a new pseudo-terminal and cleans up after it. start() builds the strings and
 * pointer arrays and forks; the child goes through runChild() to exec, while the parent wraps the
 * master descriptor and pid in a PtyProcess. write() and resize() act on that descriptor directly.
 * The destructor closes the terminal, hangs up the group and, if the child still runs, hands its
 * pid to the process-wide Reaper, whose threads poll, kill after the grace and reap.
 * waitForEndedChildren() joins those threads.
 */
#include "platform/Pty.h"

#include "platform/AppLifetime.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zorva {

namespace {

// How long a hung-up group may take to go before it is killed.
constexpr std::chrono::milliseconds endGrace(800);
constexpr std::chrono::milliseconds reapPoll(10);

// Children being ended, each watched by a thread of its own until reaped.
class Reaper {
 public:
  // Destroying a std::thread that is still joinable terminates the process, so they are joined
  // first.
  ~Reaper() { joinAll(); }

  void end(pid_t pid) {
    std::lock_guard lock(mutex_);
    threads_.emplace_back([pid] {
      const auto killAt = std::chrono::steady_clock::now() + endGrace;
      while (std::chrono::steady_clock::now() < killAt) {
        const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
        // ECHILD means there is no such child left to wait for, so it counts as reaped and nothing
        // is signalled.
        if (r == pid || (r < 0 && errno == ECHILD)) return;
        std::this_thread::sleep_for(reapPoll);
      }
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      // This wait blocks until the killed child is reaped; it is repeated only when a signal
      // interrupts it.
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    });
  }

  void joinAll() {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      // Taken out under the lock and joined outside it, so end() on another thread is not held up
      // for the length of a grace.
      threads.swap(threads_);
    }
    for (std::thread& t : threads)
      if (t.joinable()) t.join();
  }

 private:
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

Reaper& reaper() {
  static Reaper instance;
  return instance;
}

// The child's side between fork and exec: async-signal-safe calls only.
[[noreturn]] void runChild(const char* program, char* const* argv, char* const* envp, const char* folder,
                           const char* fallback, const char* failure, size_t failureLength, pid_t parent,
                           bool forkedOnLastingThread) {
  // Dispositions and the mask the app set up are not the shell's.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  // Ignored signals and the blocked mask survive exec; without this a SIGINT ignored in the app
  // would stay ignored in the shell.
  for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH})
    sigaction(s, &dfl, nullptr);
  // Should the app die without closing the terminal, the shell hangs up as
  // with a closed terminal window (its jobs with it).
  applifetime::dieWithParent(parent, forkedOnLastingThread, SIGHUP);
  // Only the terminal goes along: no descriptor of the app leaks into the shell.
#ifdef SYS_close_range
  syscall(SYS_close_range, 3U, ~0U, 0U);
#endif
  // An empty or unreachable `folder` fails here; if the fallback is empty or fails too, the
  // program starts in the folder inherited from the app.
  if (chdir(folder) != 0 && fallback[0]) (void)chdir(fallback);
  execve(program, argv, envp);
  (void)!write(STDERR_FILENO, failure, failureLength);
  // Reached only when execve fails. _exit skips the exit handlers and unflushed buffers copied
  // from the app by the fork; 127 is the shells' code for a command not found.
  _exit(127);
}

std::vector<std::string> toStrings(const QStringList& list) {
  std::vector<std::string> out;
  out.reserve(list.size());
  for (const QString& s : list) out.push_back(s.toStdString());
  return out;
}

// The pointers lead into `strings`, which must stay alive and unchanged while they are used; the
// closing null is what execve takes as the end.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

std::unique_ptr<PtyProcess> PtyProcess::start(const PtySpawn& spawn, QString* error) {
  // Everything the child uses is made here, before the fork.
  const std::string program = QFile::encodeName(spawn.program).toStdString();
  QStringList args{spawn.argv0.isEmpty() ? spawn.program : spawn.argv0};
  args += spawn.arguments;
  std::vector<std::string> argStrings = toStrings(args);
  std::vector<std::string> envStrings = toStrings(spawn.environment);
  std::vector<char*> argv = pointers(argStrings);
  std::vector<char*> envp = pointers(envStrings);
  const std::string folder = QFile::encodeName(spawn.workingDirectory).toStdString();
  const std::string fallback = QFile::encodeName(spawn.fallbackDirectory).toStdString();
  const std::string failure = "zorva: " + program + ": " + "cannot be run\r\n";

  struct winsize size;
  std::memset(&size, 0, sizeof size);
  size.ws_row = static_cast<unsigned short>(qMax(1, spawn.rows));
  size.ws_col = static_cast<unsigned short>(qMax(1, spawn.columns));

  // Asked before the fork: in the child getpid() would return the child's own id.
  const pid_t parent = ::getpid();
  const bool lasting = applifetime::onLastingThread();
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return nullptr;
  }
  if (pid == 0)
    runChild(program.c_str(), argv.data(), envp.data(), folder.c_str(), fallback.c_str(), failure.c_str(),
             failure.size(), parent, lasting);

  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  return std::unique_ptr<PtyProcess>(new PtyProcess(master, pid));
}

PtyProcess::~PtyProcess() {
  if (master_ >= 0) ::close(master_);
  // A reaped pid may already belong to another process, so it must not be signalled.
  if (reaped_ || pid_ <= 0) return;
  const auto pid = static_cast<pid_t>(pid_);
  // What a closed terminal window does: the group hangs up (and is woken
  // should it be stopped, so it can).
  ::kill(-pid, SIGHUP);
  ::kill(-pid, SIGCONT);
  if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
  reaper().end(pid);
}

// A short count is normal: the bytes after it were not taken and are the caller's to send again.
qsizetype PtyProcess::write(const char* data, qsizetype size) {
  for (;;) {
    const ssize_t n = ::write(master_, data, static_cast<size_t>(size));
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

void PtyProcess::resize(int rows, int columns, int pixelWidth, int pixelHeight) {
  struct winsize size;
  std::memset(&size, 0, sizeof size);
  size.ws_row = static_cast<unsigned short>(qMax(1, rows));
  size.ws_col = static_cast<unsigned short>(qMax(1, columns));
  size.ws_xpixel = static_cast<unsigned short>(qMax(0, pixelWidth));
  size.ws_ypixel = static_cast<unsigned short>(qMax(0, pixelHeight));
  ::ioctl(master_, TIOCSWINSZ, &size);
}

bool PtyProcess::hasExited() {
  if (reaped_) return true;
  const pid_t r = ::waitpid(static_cast<pid_t>(pid_), nullptr, WNOHANG);
  // Remembered, because a reaped pid must not be waited for again, and the destructor reads it to
  // skip its signals.
  if (r == static_cast<pid_t>(pid_) || (r < 0 && errno == ECHILD)) reaped_ = true;
  return reaped_;
}

QString PtyProcess::userShell() {
  const QString fromEnvironment = qEnvironmentVariable("SHELL");
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_shell && entry->pw_shell[0])
    return QFile::decodeName(entry->pw_shell);
  return QStringLiteral("/bin/sh");
}

void PtyProcess::waitForEndedChildren() { reaper().joinAll(); }

}  // namespace zorva
