#pragma once

#include "agent/AgentProcessManager.h"
#include "agent/AgentProvisionService.h"
#include "agent/AgentSessionRecords.h"
#include "agentviewmodel/AgentLiveMessages.h"
#include "agentviewmodel/AgentModelSelection.h"
#include "agentviewmodel/AgentPlanModel.h"
#include "agentviewmodel/AgentTerminalLog.h"
#include "agentviewmodel/AgentRecords.h"
#include "platform/Clock.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class AgentGatewayClient;
class AgentProjectStore;
class AgentRun;
class AgentSessionStore;
class AgentSessionWatcher;
class UserDefaults;
struct AgentEvent;
struct AgentSessionEvent;

// The agent workspace of one main window: the conversation of the session on
// screen and the bookkeeping of every session that is generating. A send
// prepares the runtime (proxy credentials, configuration, working folder),
// shows and stores the user's message, and runs the runtime once; the run's
// transcript fills the reply. Several sessions may run at once: each run is a
// record of its own (keyed by run, never by session alone), its process is its
// own, and its reply, chat events, plan and terminal lines land in its own
// session whichever session is on screen.
class AgentViewModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(zorva::AgentMessageListModel* messages READ messageModel CONSTANT)
  Q_PROPERTY(zorva::AgentPlanModel* plan READ planModel CONSTANT)
  Q_PROPERTY(QString currentInput READ currentInput WRITE setCurrentInput NOTIFY currentInputChanged)

 public:
  static inline const QString initialSessionId = QStringLiteral("zorvaapp-main");
  static inline const QString sandboxKey = QStringLiteral("agentSandbox");
  static inline const QString activatedKey = QStringLiteral("agentActivated");

  struct Dependencies {
    // The model proxy's credentials (single-flight in the provisioning service).
    std::function<QCoro::Task<AgentProvisionResponse>()> provision;
    // Writes the runtime configuration off the UI thread; throws on failure.
    std::function<QCoro::Task<void>(QString token, QString model, QString sandboxMode)> configure;
    // Points the runtime's configured workspace at a folder, off the UI thread.
    std::function<QCoro::Task<void>(QString folder)> updateWorkspace;
    AgentProcessManager* processManager = nullptr;
    AgentSessionStore* sessionStore = nullptr;
    // Where a session's folder is looked up; none: sessions carry no folder.
    AgentProjectStore* folders = nullptr;
    // The view model's own gateway when null (one per view model).
    AgentGatewayClient* gateway = nullptr;
    UserDefaults* defaults = nullptr;
    Clock* clock = nullptr;
    // The model ids the model proxy offers among the known ones; none when
    // the refresh failed. Asked once, when the view model is made.
    std::function<QCoro::Task<std::optional<QSet<QString>>>()> refreshModels;
    // A run ended while its session was not on screen.
    std::function<void(const QString& sessionId, const QString& text, bool hasMedia)> completed;
  };

  // Over the app's shared services.
  static Dependencies sharedDependencies();
  explicit AgentViewModel(Dependencies deps, QObject* parent = nullptr);
  // Stops every run of this window: watchers stop, processes end,
  // partial replies are stored.
  ~AgentViewModel() override;

  AgentMessageListModel* messageModel() { return &live_.model(); }
  const QList<AgentMessage>& messages() const { return live_.shownMessages(); }
  AgentPlanModel* planModel() { return &plans_; }
  const QString& currentInput() const { return currentInput_; }
  void setCurrentInput(const QString& text);
  const QString& sessionId() const { return live_.shownSession(); }
  const std::optional<QString>& workingDirectory() const { return workingDirectory_; }
  void setWorkingDirectory(const std::optional<QString>& path);
  // The folder the agent runs in: the chosen one while it exists, else the
  // runtime's workspace folder, else home. Reads the disk: off the UI thread.
  static QString resolveWorkingDirectory(const std::optional<QString>& chosen);

  // The session on screen has a send being prepared or a run under way.
  bool isGenerating() const { return isGenerating(sessionId()); }
  bool isGenerating(const QString& sessionId) const;
  // The sessions with a run under way other than the one on screen, oldest run first.
  QList<BackgroundTaskInfo> backgroundGeneratingSessions() const;

  // The model and reasoning depth runs use (modelChoiceChanged tells a change).
  const QString& selectedModel() const { return models_.selectedModel(); }
  void setSelectedModel(const QString& id) { models_.setSelectedModel(id); }
  const QString& thinkingLevel() const { return models_.thinkingLevel(); }
  void setThinkingLevel(const QString& id) { models_.setThinkingLevel(id); }
  const QSet<QString>& availableModelIds() const { return models_.availableModelIds(); }
  bool showSidebar() const { return showSidebar_; }
  void setShowSidebar(bool on);

  // What the side panel shows, of the session on screen.
  const QList<AgentChatEvent>& chatEvents() const { return feedOf(sessionId()).chatEvents; }

  // Installed by the window: the agent composer's files, and emptying it.
  void setAttachmentSource(std::function<QList<AgentAttachment>()> get, std::function<void()> clear);

  // Sends the composer's text and files in the session on screen. Nothing
  // happens while that session already has a send or a run.
  Q_INVOKABLE QCoro::Task<void> sendMessage();
  // Ends the run of the session on screen: its own process only; the
  // partial reply is kept and stored with its duration.
  Q_INVOKABLE QCoro::Task<void> stop();
  QCoro::Task<void> startAgent();
  // Shows a session: the list on screen is kept under its own id, the new
  // one comes from that cache or from the store.
  void loadSession(const AgentSession& session);
  // Makes sure the store has an active session and shows it; from then on the
  // view model follows the store's active session.
  void ensureActiveSession();

  // One event of a session's transcript, applied to that session's running
  // reply (as its watcher delivers them); nothing when the session has no run.
  void applyTranscriptEvent(const QString& sessionId, const AgentSessionEvent& event);

  // The markdown image reference a generated picture is shown by: local
  // paths become encoded file links, other links are used as they are.
  static QString mediaReference(const QString& path);

 Q_SIGNALS:
  void currentInputChanged();
  void sessionIdChanged();
  void generatingChanged();
  void modelChoiceChanged();
  void sidebarChanged();
  void chatEventsChanged();
  // A run started or ended in some session (the background chips redraw).
  void runsChanged();
  // The folder chosen for the agent changed (its resolved form may not have).
  void workingDirectoryChanged();
  // One of the agent's tool calls in `sessionId` has finished.
  void toolCallCompleted(const QString& sessionId);

 private:
  // The order in which a session's run told text and tool calls: kept per
  // session (as the plan and the terminal log are), so one session's stream
  // never shows in another.
  struct SessionFeed {
    QList<AgentChatEvent> chatEvents;
  };
  // One run of the runtime, from registration to its end.
  struct Run {
    quint64 id = 0;
    QString sessionId;
    int replyIndex = -1;
    double startTime = 0;
    QPointer<AgentRun> handle;
    std::unique_ptr<AgentSessionWatcher> watcher;
    QHash<QString, int> toolCallIndex;  // the runtime's call id -> position in the reply
    bool payloadSeen = false;
    // Whether the session was in the store when the run began.
    bool stored = false;
  };
  // A send between its first step and its registration.
  struct Preparing {
    bool cancelled = false;
  };

  QCoro::Task<void> send(QString sessionId, QString typed, QString typedInput, QList<AgentAttachment> attachments,
                         std::shared_ptr<Preparing> preparing);
  void failPreparation(const QString& sessionId, const QString& typed, const QString& typedInput,
                       const QList<AgentAttachment>& attachments, const QString& error);
  void clearComposer(const QString& typedInput);
  void startRun(const QString& sessionId, int replyIndex, const QString& runText, const QString& folder);
  void onEvent(quint64 runId, const AgentEvent& event);
  void failOpenToolCalls(const Run& run);
  void onTranscript(quint64 runId, const AgentSessionEvent& event);
  void onStderrLine(quint64 runId, const QString& line);
  // Takes the run down: its reply stops streaming and is stored in its own
  // session; a run that ends in the background is announced.
  void endRun(quint64 runId, bool stopped);
  void endAllRuns();
  static void endProcess(QPointer<AgentRun> handle);
  void stopRunsOfMissingSessions();

  SessionFeed& feed(const QString& sessionId) { return feeds_[sessionId]; }
  const SessionFeed& feedOf(const QString& sessionId) const;
  void feedChanged(const QString& sessionId, void (AgentViewModel::*signal)());
  void storeMessage(const QString& sessionId, const StoredAgentMessage& message);
  void followActiveSession();

  Dependencies deps_;
  Clock& clock_;
  std::unique_ptr<AgentGatewayClient> ownGateway_;
  AgentGatewayClient* gateway_ = nullptr;
  AgentModelSelection models_;

  AgentLiveMessages live_{initialSessionId};
  AgentPlanModel plans_;
  AgentTerminalLog terminal_;
  QString currentInput_;
  bool showSidebar_ = false;
  std::optional<QString> workingDirectory_;

  std::map<quint64, std::unique_ptr<Run>> runs_;
  QHash<QString, quint64> activeGenerations_;  // session id -> its run
  QHash<QString, std::shared_ptr<Preparing>> preparing_;
  quint64 nextRunId_ = 1;
  QHash<QString, SessionFeed> feeds_;
  bool following_ = false;
  bool closing_ = false;

  std::function<QList<AgentAttachment>()> getAttachments_;
  std::function<void()> clearAttachments_;
};

}  // namespace zorva
