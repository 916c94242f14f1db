#pragma once

#include "agent/AgentOutput.h"
#include "platform/ProcessGroups.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QProcess;

namespace zorva {

class AgentProvisionService;
class Clock;

// One message's run of the agent runtime. Its events arrive through
// eventYielded, in order; `done` is the last event of every run whose process
// was launched, and finished() follows the last event of every run. The run
// belongs to the client and deletes itself after finished().
class AgentRun : public QObject {
  Q_OBJECT
 public:
  // A run that goes away unfinished kills its process group at once and
  // removes its configuration copy.
  ~AgentRun() override;
  const QString& sessionId() const { return sessionId_; }
  bool isFinished() const { return finished_; }
  bool isRunning() const;
  // Everything yielded so far.
  const QList<AgentEvent>& events() const { return events_; }
  // The signal that ended the run's process, when it died of one; set before
  // the run's last events are yielded.
  std::optional<int> exitSignal() const { return exitSignal_; }
  // Ends this run's process and everything it started (SIGTERM, then SIGKILL
  // after the grace period); other runs go on.
  void abort();

 Q_SIGNALS:
  void eventYielded(const zorva::AgentEvent& event);
  // Every non-blank line of the error output, colour codes removed.
  void stderrLine(const QString& line);
  void finished();

 private:
  friend class AgentGatewayClient;
  AgentRun(QString sessionId, ProcessGroups& groups, QObject* parent)
      : QObject(parent), sessionId_(std::move(sessionId)), groups_(groups) {}
  void yield(const AgentEvent& event);
  void readErrorOutput();
  void handleLines(const QStringList& lines);
  void finish();

  QString sessionId_;
  ProcessGroups& groups_;
  QList<AgentEvent> events_;
  bool finished_ = false;
  std::optional<int> exitSignal_;
  QProcess* process_ = nullptr;
  std::optional<QString> configCopy_;
  AgentErrorOutput errorOutput_;
  std::function<void(const QString&)> onStderrLine_;
};

// Runs the agent runtime once per message as a child process in the session's
// folder and turns its output into events. There is no long-lived runtime:
// every message starts a process that exits when the agent is done. Several
// runs may be under way at once, each with its own handle. Each run's process
// leads a process group of its own, so stopping a run (or quitting, for the
// shared client) also ends the tools and servers the agent started.
class AgentGatewayClient : public QObject {
  Q_OBJECT
 public:
  struct Dependencies {
    AgentProvisionService* credentials = nullptr;
    // The user's service token; read off the UI thread.
    std::function<std::optional<QString>()> serviceToken;
    // The timers of a stop's grace period; the system clock when null.
    Clock* clock = nullptr;
    // How long a stopped run may take to end before it is killed.
    std::chrono::milliseconds stopGrace{3000};
  };

  static AgentGatewayClient& shared();
  explicit AgentGatewayClient(Dependencies dependencies, QObject* parent = nullptr);
  // Kills the process groups of runs still under way.
  ~AgentGatewayClient() override;

  // Starts the run and returns its handle at once.
  AgentRun* sendMessage(const QString& message, const QString& sessionId,
                        const std::optional<QString>& workingDirectory, const std::optional<QString>& model,
                        const std::optional<QString>& thinkingLevel);
  // Stops the runs of one session.
  void abort(const QString& sessionId);
  QList<AgentRun*> runs() const;
  // The end of the process: stops every run and turns the event loop until
  // their process groups are gone (at most the grace period and a little
  // more), then removes every configuration copy. The shared client does it
  // when the application quits.
  void endAllRuns();
  // Removes the configuration copies an earlier process left (it ended
  // before its runs did). Only the one running copy of the app may call it.
  static int removeLeftoverConfigCopies();

  // Whether the Node.js executable and the runtime's entry script are there.
  static bool isInstalled();
  QCoro::Task<bool> health();

  // Set or cleared at any time; a run keeps the value it was launched with.
  void setOnStderrLine(std::function<void(const QString&)> callback) { onStderrLine_ = std::move(callback); }

  static QString nodePath();
  static QString zudovadaPath();
  // Writes the per-run copy of the runtime configuration with the model and
  // its provider's proxy entry and returns its path; nothing without a model
  // or without a stored configuration. Throws FileError.
  static std::optional<QString> prepareRuntimeConfig(const std::optional<QString>& model, const QString& proxyToken,
                                                     const QString& proxyUrl);

 private:
  struct Request {
    QString message;
    QString sessionId;
    std::optional<QString> workingDirectory;
    std::optional<QString> model;
    std::optional<QString> thinkingLevel;
  };
  QCoro::Task<void> execute(QPointer<AgentRun> run, Request request);

  Dependencies dependencies_;
  std::function<void(const QString&)> onStderrLine_;
  ProcessGroups groups_;
};

}  // namespace zorva
