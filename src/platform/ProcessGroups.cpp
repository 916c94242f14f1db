#include "platform/ProcessGroups.h"

#include "platform/AppLifetime.h"
#include "platform/Clock.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <cerrno>
#include <memory>
#include <utility>

#include <signal.h>
#include <unistd.h>

namespace zorva {

namespace {

// How often a group being ended is looked at: it is dropped as soon as it is
// empty, so its id is never signalled once the system may have reused it.
constexpr std::chrono::milliseconds checkInterval(100);

// A child that has only just been started may not lead its group yet (it
// makes the group between fork and exec): then it is signalled on its own.
bool signalGroup(qint64 leader, int signal) {
  if (::kill(static_cast<pid_t>(-leader), signal) == 0 || errno != ESRCH) return true;
  return ::kill(static_cast<pid_t>(leader), signal) == 0 || errno != ESRCH;
}

bool groupExists(qint64 leader) { return signalGroup(leader, 0); }

}  // namespace

ProcessGroups::ProcessGroups(Clock& clock, std::chrono::milliseconds grace, QObject* parent)
    : QObject(parent), clock_(clock), grace_(grace) {}

ProcessGroups::~ProcessGroups() {
  for (auto it = ending_.cbegin(); it != ending_.cend(); ++it)
    if (!it->killed) kill(it.key());
}

void ProcessGroups::makeGroupLeader(QProcess& process) {
  const pid_t parent = ::getpid();
  const bool lasting = applifetime::onLastingThread();
  process.setChildProcessModifier([parent, lasting] {
    ::setsid();
    applifetime::dieWithParent(parent, lasting, SIGKILL);
  });
  // What the leader started is out of reach of the system's signal: the
  // watcher kills the group should the app die while the leader runs.
  QObject::connect(&process, &QProcess::stateChanged, &process,
                   [&process, leader = std::make_shared<qint64>(0)](QProcess::ProcessState state) {
                     if (state == QProcess::Running && *leader == 0) {
                       *leader = process.processId();
                       applifetime::watchGroup(*leader);
                     }
                     if (state == QProcess::NotRunning && *leader > 0)
                       applifetime::dropGroup(std::exchange(*leader, 0));
                   });
}

void ProcessGroups::kill(qint64 leader) {
  if (leader > 0) signalGroup(leader, SIGKILL);
}

void ProcessGroups::end(qint64 leader) {
  if (leader <= 0 || ending_.contains(leader)) return;
  signalGroup(leader, SIGTERM);
  ending_.insert(leader, Ending{clock_.now() + std::chrono::duration<double>(grace_).count(), false});
  scheduleCheck();
}

void ProcessGroups::scheduleCheck() {
  if (checkScheduled_ || ending_.isEmpty()) return;
  checkScheduled_ = true;
  clock_.schedule(checkInterval, this, [this] {
    checkScheduled_ = false;
    check();
  });
}

void ProcessGroups::check() {
  const double now = clock_.now();
  for (auto it = ending_.begin(); it != ending_.end();) {
    // A group killed one check ago is done with, even if a zombie of it is
    // still waiting for its parent.
    if (it->killed || !groupExists(it.key())) {
      it = ending_.erase(it);
      continue;
    }
    if (now >= it->killAt) {
      kill(it.key());
      it->killed = true;
    }
    ++it;
  }
  if (ending_.isEmpty()) {
    Q_EMIT allEnded();
    return;
  }
  scheduleCheck();
}

void ProcessGroups::waitUntilEnded() {
  if (ending_.isEmpty()) return;
  QEventLoop loop;
  connect(this, &ProcessGroups::allEnded, &loop, &QEventLoop::quit);
  // A bound of its own, in case the clock's timers do not run.
  QTimer::singleShot(grace_ + 3 * checkInterval + std::chrono::seconds(1), &loop, &QEventLoop::quit);
  loop.exec();
  for (auto it = ending_.cbegin(); it != ending_.cend(); ++it)
    if (!it->killed) kill(it.key());
  ending_.clear();
}

}  // namespace zorva
