#pragma once

#include <QHash>
#include <QObject>

#include <chrono>

class QProcess;

namespace zorva {

class Clock;

// Ends child programs together with every program they started. A child made
// a group leader runs in a session and process group of its own (so it also
// never reads the app's terminal); ending it asks the whole group to stop
// (SIGTERM) and kills (SIGKILL) whatever is left of it after a grace period.
// The grace period runs on the clock's timers: nothing waits on the thread.
class ProcessGroups : public QObject {
  Q_OBJECT
 public:
  ProcessGroups(Clock& clock, std::chrono::milliseconds grace, QObject* parent = nullptr);
  // Groups still being ended are killed at once.
  ~ProcessGroups() override;

  // Makes `process`, once started, the leader of a new session and group.
  static void makeGroupLeader(QProcess& process);
  // SIGKILL to the group led by `leader`, at once.
  static void kill(qint64 leader);

  // SIGTERM to the group led by `leader` now, SIGKILL to what is left of it
  // after the grace period.
  void end(qint64 leader);
  bool isEnding() const { return !ending_.isEmpty(); }
  // Runs the event loop until every group being ended is gone or has been
  // killed: for the end of the process, when no later turn of the loop comes.
  void waitUntilEnded();

 Q_SIGNALS:
  void allEnded();

 private:
  void scheduleCheck();
  void check();

  Clock& clock_;
  std::chrono::milliseconds grace_;
  struct Ending {
    double killAt = 0;
    bool killed = false;
  };
  QHash<qint64, Ending> ending_;
  bool checkScheduled_ = false;
};

}  // namespace zorva
