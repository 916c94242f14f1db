/*
 * Drives agent chats from the composer to a stored reply. A send first goes through an
 * asynchronous preparation, then becomes a run with its own id, transcript watcher and gateway
 * handle. The watcher's events build the reply and the session's feed, while the gateway reports
 * errors, diagnostics and the end. Several sessions can run at once, so each callback finds its
 * run by id and does nothing if that run has ended. endRun() is the common exit for finished,
 * stopped and abandoned runs: it closes the reply and stores it. Signals about a feed go out for
 * the session on screen.
 */
#include "agentviewmodel/AgentViewModel.h"

#include "agent/AgentConfigManager.h"
#include "agent/AgentGatewayClient.h"
#include "agent/AgentModelList.h"
#include "agent/AgentOutput.h"
#include "agent/AgentPaths.h"
#include "agent/AgentProjectStore.h"
#include "agent/AgentSessionStore.h"
#include "agent/AgentSessionWatcher.h"
#include "agentviewmodel/AgentCompletionNotifier.h"
#include "agentviewmodel/AgentToolDisplay.h"
#include "api/APIClient.h"
#include "api/APIError.h"
#include "platform/Background.h"
#include "platform/Log.h"
#include "platform/PrivateFiles.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QUrl>
#include <QUuid>

namespace zorva {

namespace {

// Turns clock seconds into a UTC time, dropping anything finer than a millisecond: 1.2345 s
// becomes 1234 ms.
QDateTime dateAt(double seconds) { return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), Qt::UTC); }

QString storedId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// The text a preparation failure is shown with.
QString failureText(const std::exception& e) {
  // The known error types carry their own text for the user, so they are tried before the generic
  // what().
  if (auto* p = dynamic_cast<const AgentProvisionError*>(&e)) return p->message();
  if (auto* a = dynamic_cast<const APIError*>(&e)) return a->message();
  if (auto* t = dynamic_cast<const TransportError*>(&e)) return t->description();
  if (auto* f = dynamic_cast<const FileError*>(&e)) return f->description();
  return QString::fromUtf8(e.what());
}

QString extensionOf(const QString& path) {
  // The file name is split off first, so a dot in a folder name is not taken for an extension:
  // "/a.b/clip" gives an empty string and "/x/Clip.MP4" gives "mp4".
  const QString last = path.section(QLatin1Char('/'), -1);
  const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : last.mid(dot + 1).toLower();
}

}  // namespace

// Wires the view model to the application's shared services. The gateway and the clock are not set
// here; the constructor supplies its own gateway and the system clock when they are null.
AgentViewModel::Dependencies AgentViewModel::sharedDependencies() {
  Dependencies d;
  d.provision = [] { return AgentProvisionService::shared().provision(); };
  d.configure = [](QString token, QString model, QString sandbox) {
    return AgentConfigManager::shared().generateConfigInBackground(std::move(token), std::move(model),
                                                                   std::move(sandbox));
  };
  d.updateWorkspace = [](QString folder) {
    return AgentConfigManager::updateZudoVadaWorkspaceInBackground(std::move(folder));
  };
  d.refreshModels = [] {
    return agentmodellist::refreshAvailableModels(AgentProvisionService::shared(), APIClient::shared().network());
  };
  d.processManager = &AgentProcessManager::shared();
  d.sessionStore = &AgentSessionStore::shared();
  d.folders = &AgentProjectStore::shared();
  d.defaults = &UserDefaults::standard();
  return d;
}

AgentViewModel::AgentViewModel(Dependencies deps, QObject* parent)
    : QObject(parent),
      deps_(std::move(deps)),
      clock_(deps_.clock ? *deps_.clock : Clock::system()),
      models_(deps_.defaults) {
  gateway_ = deps_.gateway;
  // The quit handling below belongs to a gateway created here. An injected gateway is used through
  // the plain pointer and is not ended by this object.
  if (!gateway_) {
    AgentGatewayClient::Dependencies g;
    g.credentials = &AgentProvisionService::shared();
    // Asked for at call time rather than copied now, so a token that changes later is picked up.
    g.serviceToken = [] { return APIClient::shared().authToken(); };
    g.clock = &clock_;
    ownGateway_ = std::make_unique<AgentGatewayClient>(std::move(g));
    gateway_ = ownGateway_.get();
    // The app may quit with the window still there: its runs end first, their
    // replies are written, and the processes are gone before the app is.
    if (QCoreApplication* app = QCoreApplication::instance())
      connect(app, &QCoreApplication::aboutToQuit, this, [this] {
        // This has to precede the wait: ending the runs is what hands their partial replies to the
        // store.
        endAllRuns();
        ownGateway_->endAllRuns();
        if (deps_.sessionStore) deps_.sessionStore->waitForPendingWrites();
      });
  }

  connect(&models_, &AgentModelSelection::changed, this, &AgentViewModel::modelChoiceChanged);

  if (AgentSessionStore* store = deps_.sessionStore)
    connect(store, &AgentSessionStore::sessionsChanged, this, &AgentViewModel::stopRunsOfMissingSessions);
  plans_.showSession(initialSessionId);
  terminal_.showSession(initialSessionId);
  if (deps_.refreshModels) models_.refresh(deps_.refreshModels);
}

// After a quit this second call finds no runs and no preparations, so it changes nothing.
AgentViewModel::~AgentViewModel() { endAllRuns(); }

void AgentViewModel::endAllRuns() {
  // Nothing of this window polls or runs on: each run ends like a stop, its
  // partial reply stored, and its process (with what it started) is ended.
  closing_ = true;
  // Removing the entry would not stop the suspended send. It holds the same object and reads this
  // flag after each wait, so the flag must be set before the map lets go.
  for (const auto& preparing : std::as_const(preparing_)) preparing->cancelled = true;
  preparing_.clear();
  // The first run is taken anew each time because endRun() erases it from the map. The handle is
  // copied beforehand, as the Run that holds it is destroyed there.
  while (!runs_.empty()) {
    const quint64 id = runs_.begin()->first;
    QPointer<AgentRun> handle = runs_.begin()->second->handle;
    endRun(id, true);
    endProcess(handle);
  }
}

// Called after endRun(), which has already disconnected the handle, so aborting cannot lead back
// into the run's finished handler. A null handle means the object is already gone.
void AgentViewModel::endProcess(QPointer<AgentRun> handle) {
  if (!handle || handle->isFinished()) return;
  // A run still before its launch is dropped, so it never starts; a running
  // one ends with everything it started.
  if (handle->isRunning()) handle->abort();
  else delete handle.data();
}

// ---- state ------------------------------------------------------------------

void AgentViewModel::setCurrentInput(const QString& text) {
  // An unchanged text signals nothing, so a view that writes back what it was just told does not
  // start a loop.
  if (currentInput_ == text) return;
  currentInput_ = text;
  Q_EMIT currentInputChanged();
}

void AgentViewModel::setWorkingDirectory(const std::optional<QString>& path) {
  if (workingDirectory_ == path) return;
  workingDirectory_ = path;
  Q_EMIT workingDirectoryChanged();
}

void AgentViewModel::setShowSidebar(bool on) {
  if (showSidebar_ == on) return;
  showSidebar_ = on;
  Q_EMIT sidebarChanged();
}

// Either function may be empty; sendMessage() then sees no attachments and clearComposer() clears
// none.
void AgentViewModel::setAttachmentSource(std::function<QList<AgentAttachment>()> get, std::function<void()> clear) {
  getAttachments_ = std::move(get);
  clearAttachments_ = std::move(clear);
}

// A session is busy in two phases: preparing_ covers the time from pressing send to the launch,
// and activeGenerations_ the time from the launch to endRun().
bool AgentViewModel::isGenerating(const QString& sessionId) const {
  return activeGenerations_.contains(sessionId) || preparing_.contains(sessionId);
}

QList<BackgroundTaskInfo> AgentViewModel::backgroundGeneratingSessions() const {
  QList<BackgroundTaskInfo> out;
  const double now = clock_.now();
  for (const auto& [id, run] : runs_) {
    // Leaves out the session on screen and any run that is no longer its session's current one.
    if (run->sessionId == sessionId() || activeGenerations_.value(run->sessionId) != id) continue;
    BackgroundTaskInfo info{run->sessionId, now - run->startTime, std::nullopt};
    const QList<AgentMessage>* cached = live_.cached(run->sessionId);
    if (cached && !cached->isEmpty()) {
      const QList<AgentToolCall>& calls = cached->last().toolCalls;
      // The latest open call names the task; if none is open, the last call does. An open "read"
      // followed by a finished "exec" gives "read", and both finished gives "exec". Without a
      // cached list or calls the name stays unset.
      for (auto call = calls.crbegin(); call != calls.crend(); ++call)
        if (!call->isComplete) {
          info.toolName = call->name;
          break;
        }
      if (!info.toolName && !calls.isEmpty()) info.toolName = calls.last().name;
    }
    out.append(info);
  }
  return out;
}

// Tries the chosen folder, then the agent's workspace, then the home folder; a chosen folder that
// has since disappeared falls through. It touches the disk and no member, so send() can run it in
// the background.
QString AgentViewModel::resolveWorkingDirectory(const std::optional<QString>& chosen) {
  if (chosen && !chosen->isEmpty() && QFileInfo::exists(*chosen)) return *chosen;
  const QString workspace = AgentPaths::home() + QStringLiteral("/.zudovada/workspace");
  if (QFileInfo::exists(workspace)) return workspace;
  return AgentPaths::home();
}

QString AgentViewModel::mediaReference(const QString& path) {
  QString link = path;
  if (path.startsWith(QLatin1Char('/'))) {
    // Spaces, "#", "%", "?" and brackets in a file name would end or cut the
    // link: the path is percent-encoded as a file URL.
    link = QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded(QUrl::FullyEncoded));
    link.replace(QLatin1Char('('), QLatin1String("%28")).replace(QLatin1Char(')'), QLatin1String("%29"));
  }
  return QStringLiteral("\n\n![Изображение](") + link + QLatin1Char(')');
}

// ---- per-session messages and feeds -----------------------------------------

const AgentViewModel::SessionFeed& AgentViewModel::feedOf(const QString& sessionId) const {
  // A session without a feed reads as this shared empty one, so that looking does not add an
  // entry. A reference into feeds_ should not be kept across a change to it.
  static const SessionFeed empty;
  const auto it = feeds_.constFind(sessionId);
  return it == feeds_.cend() ? empty : it.value();
}

void AgentViewModel::feedChanged(const QString& sessionId, void (AgentViewModel::*signal)()) {
  // A hidden session's feed still grows, but silently; loadSession() announces it when that
  // session is shown.
  if (sessionId == live_.shownSession()) Q_EMIT(this->*signal)();
}

void AgentViewModel::storeMessage(const QString& sessionId, const StoredAgentMessage& message) {
  if (deps_.sessionStore) deps_.sessionStore->addMessage(sessionId, message);
}

void AgentViewModel::loadSession(const AgentSession& session) {
  // Read before show(), which changes the session on screen; afterwards there would be nothing to
  // compare with.
  const QString before = sessionId();
  live_.show(session, dateAt(clock_.now()));
  if (before != session.id) Q_EMIT sessionIdChanged();
  plans_.showSession(session.id);
  terminal_.showSession(session.id);
  // What these three signals stand for depends on which session is shown, so views must read it
  // again even though no run or feed has changed.
  Q_EMIT chatEventsChanged();
  Q_EMIT generatingChanged();
  Q_EMIT runsChanged();
}

void AgentViewModel::followActiveSession() {
  AgentSessionStore* store = deps_.sessionStore;
  if (!store) return;
  const auto active = store->activeSession();
  if (!active) return;
  // A session already on screen is not loaded again, so repeated calls leave its live list alone.
  // The folder below is still brought up to date.
  if (active->id != sessionId()) loadSession(*active);
  // Stays unset when the session has no project or the project is not found, which clears the
  // folder left by the previous session.
  std::optional<QString> folder;
  if (active->projectId && deps_.folders)
    for (const AgentProject& project : deps_.folders->projects())
      if (project.id == *active->projectId) folder = project.path;
  setWorkingDirectory(folder);
}

void AgentViewModel::ensureActiveSession() {
  AgentSessionStore* store = deps_.sessionStore;
  if (!store) return;
  // The flag keeps repeated calls, including those through loadedChanged, from connecting twice.
  // The connections must be made before createSession() below, because its announcement is what
  // loads the new session.
  if (!following_) {
    following_ = true;
    // Whichever view changes the active session, the new one is loaded the
    // proper way: the list on screen is kept under its own id first.
    connect(store, &AgentSessionStore::activeSessionIdChanged, this, &AgentViewModel::followActiveSession);
    connect(store, &AgentSessionStore::loadedChanged, this, &AgentViewModel::ensureActiveSession);
  }
  if (!store->isLoaded()) return;
  if (!store->activeSession()) store->createSession(std::nullopt);  // announces the new active session
  else followActiveSession();
}

void AgentViewModel::stopRunsOfMissingSessions() {
  if (runs_.empty() || !deps_.sessionStore) return;
  QSet<QString> present;
  for (const AgentSession& s : deps_.sessionStore->sessions()) present.insert(s.id);
  // The ids are gathered first because endRun() erases from runs_, which must not happen during
  // the loop over it. A run whose session was not in the store at launch is left alone: its
  // absence does not mean deletion.
  QList<quint64> gone;
  for (const auto& [id, run] : runs_)
    if (run->stored && !present.contains(run->sessionId)) gone.append(id);
  for (quint64 id : gone) {
    const QString session = runs_.at(id)->sessionId;
    QPointer<AgentRun> handle = runs_.at(id)->handle;
    endRun(id, true);
    endProcess(handle);
    // Forgetting comes after endRun(), which still writes to the reply and the feed; the other way
    // round it could bring the session's data back.
    live_.forget(session);
    feeds_.remove(session);
    plans_.forgetSession(session);
    terminal_.forgetSession(session);
  }
}

// ---- sending ----------------------------------------------------------------

QCoro::Task<void> AgentViewModel::sendMessage() {
  // The untrimmed text is kept as well, because clearComposer() compares it with the field: for "
  // hi " the message is "hi", but the field still holds the spaces.
  const QString typedInput = currentInput_;
  const QString typed = typedInput.trimmed();
  QList<AgentAttachment> attachments = getAttachments_ ? getAttachments_() : QList<AgentAttachment>();
  if (typed.isEmpty() && attachments.isEmpty()) co_return;
  // The session on screen when the user pressed send is the one the message
  // belongs to, and its composer shows stop from this moment on: a second
  // send while this one is prepared does nothing.
  const QString session = sessionId();
  if (isGenerating(session)) co_return;
  // Shared between the map and the suspended send, so stop() can flag it and drop the entry while
  // the send can still read the flag.
  auto preparing = std::make_shared<Preparing>();
  preparing_.insert(session, preparing);
  Q_EMIT generatingChanged();
  co_await send(session, typed, typedInput, std::move(attachments), preparing);
}

// Prepares the agent step by step, then shows the message and launches the run. The arguments are
// taken by value so that they live in the coroutine's frame across the waits. After each wait
// goesOn() must be asked before a member is touched, since the view model may be gone by then.
QCoro::Task<void> AgentViewModel::send(QString session, QString typed, QString typedInput,
                                       QList<AgentAttachment> attachments, std::shared_ptr<Preparing> preparing) {
  QPointer<AgentViewModel> self(this);
  // Whether this send may go on: the view model is there and no stop came.
  auto goesOn = [&] { return self && !preparing->cancelled; };
  auto endPreparing = [&] {
    // Compared by identity so that an entry made by a later send for the same session is not
    // removed.
    if (preparing_.value(session) == preparing) preparing_.remove(session);
    Q_EMIT generatingChanged();
  };

  std::optional<QString> failure;
  AgentProvisionResponse credentials;
  try {
    credentials = co_await deps_.provision();
  } catch (const std::exception& e) {
    failure = failureText(e);
  }
  // Asked before the failure is looked at, so a send stopped meanwhile shows neither an error nor
  // a message.
  if (!goesOn()) co_return;
  if (!failure) {
    const QString model = models_.selectedModel();
    // "standard" applies when there is no settings store or no value in it.
    const QString sandbox =
        (deps_.defaults ? deps_.defaults->string(sandboxKey) : std::nullopt).value_or(QStringLiteral("standard"));
    try {
      co_await deps_.configure(credentials.proxyToken, model, sandbox);
    } catch (const std::exception& e) {
      failure = failureText(e);
    }
    if (!goesOn()) co_return;
  }
  if (failure) {
    // The busy state ends before the error is shown, so the user can send again at once.
    endPreparing();
    failPreparation(session, typed, typedInput, attachments, *failure);
    co_return;
  }
  // Set once the credentials and the configuration have both succeeded.
  if (deps_.defaults) deps_.defaults->set(activatedKey, true);

  if (deps_.processManager && deps_.processManager->status().kind != AgentStatus::Kind::running) {
    // A failed start is logged there and not thrown, so the send goes on to its run either way.
    co_await startAgent();
    if (!goesOn()) co_return;
  }

  models_.settleForRun();

  // Copied so that the background task reads no member, and so that a folder chosen during the
  // wait does not affect this send.
  const std::optional<QString> chosen = workingDirectory_;
  auto resolve = [chosen] { return resolveWorkingDirectory(chosen); };
  const QString folder = co_await runInBackground(std::move(resolve));
  if (!goesOn()) co_return;
  if (deps_.updateWorkspace) {
    co_await deps_.updateWorkspace(folder);
    if (!goesOn()) co_return;
  }

  // The runtime gets the attachment paths as a bracketed list after the typed text, or the list
  // alone when nothing was typed. The chat row and the stored message keep the typed text and the
  // attachments apart.
  QString runText = typed;
  if (!attachments.isEmpty()) {
    QStringList lines;
    for (const AgentAttachment& a : attachments) lines.append(QStringLiteral("- ") + a.localPath);
    runText = (typed.isEmpty() ? QString() : typed + QStringLiteral("\n\n")) +
              QStringLiteral("[Прикреплённые файлы:\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n]");
  }

  // generatingChanged is left to startRun(), which emits it once the run is registered. Nothing
  // below waits, so the session passes from preparing to running in one go.
  if (preparing_.value(session) == preparing) preparing_.remove(session);
  clearComposer(typedInput);
  const QDateTime now = dateAt(clock_.now());
  live_.append(session, AgentMessage::user(typed, attachments, now));
  StoredAgentMessage stored;
  stored.id = storedId();
  stored.role = QStringLiteral("user");
  stored.text = typed;
  stored.timestamp = now;
  if (!attachments.isEmpty()) stored.attachments = attachments;
  storeMessage(session, stored);
  // The index of this row is how the run finds its reply from now on. The user's message is stored
  // above at once, the reply when the run ends.
  const int replyIndex = live_.append(session, AgentMessage::streamingReply(now));

  // The feed describes one run, so the previous run's events go before the new one can add any.
  feed(session).chatEvents.clear();
  feedChanged(session, &AgentViewModel::chatEventsChanged);
  plans_.startRun(session);
  startRun(session, replyIndex, runText, folder);
}

void AgentViewModel::clearComposer(const QString& typedInput) {
  // Text typed while the send was prepared is the user's next message: kept.
  if (currentInput_ == typedInput) setCurrentInput(QString());
  if (clearAttachments_) clearAttachments_();
}

void AgentViewModel::failPreparation(const QString& session, const QString& typed, const QString& typedInput,
                                     const QList<AgentAttachment>& attachments, const QString& error) {
  logLine(QStringLiteral("[AgentViewModel] Agent provision failed: ") + error);
  const QDateTime now = dateAt(clock_.now());
  // Both rows go to the list on screen and are not passed to storeMessage().
  live_.append(session, AgentMessage::user(typed, attachments, now));
  live_.append(session, AgentMessage::assistantText(QStringLiteral("Не удалось подготовить агента: ") + error, now));
  clearComposer(typedInput);
}

QCoro::Task<void> AgentViewModel::startAgent() {
  if (!deps_.processManager) co_return;
  try {
    co_await deps_.processManager->start();
  } catch (const std::exception& e) {
    logLine(QStringLiteral("[AgentViewModel] Failed to start agent: ") + failureText(e));
  }
}

// Registers the run before anything can report on it: a callback looks its id up in runs_, and an
// event that came earlier would be dropped.
void AgentViewModel::startRun(const QString& session, int replyIndex, const QString& runText, const QString& folder) {
  auto run = std::make_unique<Run>();
  const quint64 id = nextRunId_++;
  run->id = id;
  run->sessionId = session;
  run->replyIndex = replyIndex;
  // Remembers whether the store knew the session at launch; stopRunsOfMissingSessions() relies on
  // it to tell a deleted session from an unstored one.
  if (deps_.sessionStore)
    for (const AgentSession& s : deps_.sessionStore->sessions())
      if (s.id == session) run->stored = true;
  run->watcher = std::make_unique<AgentSessionWatcher>(session, clock_);
  // The map takes over the unique_ptr, but the Run itself does not move, so this pointer stays
  // valid until the run is erased.
  Run* raw = run.get();
  runs_.emplace(id, std::move(run));
  activeGenerations_.insert(session, id);
  // The watcher starts before the message is sent, so it is already listening when the runtime
  // begins its transcript.
  raw->watcher->start([this, id](const AgentSessionEvent& event) { onTranscript(id, event); });
  raw->startTime = clock_.now();
  raw->handle = gateway_->sendMessage(runText, session, folder, models_.selectedModel(), models_.thinkingLevel());
  connect(raw->handle, &AgentRun::eventYielded, this, [this, id](const AgentEvent& e) { onEvent(id, e); });
  connect(raw->handle, &AgentRun::stderrLine, this, [this, id](const QString& line) { onStderrLine(id, line); });
  connect(raw->handle, &AgentRun::finished, this, [this, id] { endRun(id, false); });
  Q_EMIT generatingChanged();
  Q_EMIT runsChanged();
}

// ---- what a run reports -----------------------------------------------------

void AgentViewModel::onEvent(quint64 runId, const AgentEvent& event) {
  const auto it = runs_.find(runId);
  if (it == runs_.end() || event.kind != AgentEvent::Kind::error) return;
  // The runtime's own text and tool events are not used: the transcript is
  // the reply's only source, so nothing arrives twice. What the transcript
  // holds by now came before the error: read it first, so an error only
  // stands in for a reply that has no text.
  it->second->watcher->pollOnce();
  const QString text = QStringLiteral("Ошибка: ") + event.text;
  // A runtime killed by a signal stopped in the middle of its work: whatever
  // it wrote before is cut short, and the reply must say so.
  const bool killed = it->second->handle && it->second->handle->exitSignal();
  // An empty reply becomes the error text. A reply with text keeps it, and the error is added
  // after a blank line if the runtime was killed; on any other error the text stays as it is.
  live_.update(it->second->sessionId, it->second->replyIndex, [&](AgentMessage& m) {
    if (m.text.isEmpty()) m.text = text;
    else if (killed) m.text += QStringLiteral("\n\n") + text;
  });
}

void AgentViewModel::failOpenToolCalls(const Run& run) {
  // The run's process is gone, so none of its tools is still working: a call
  // the transcript never completed failed with it.
  const QString output = QStringLiteral("Не выполнено: агент завершил работу раньше");
  // The reply and the feed hold separate copies of each call with the same id, so the ids
  // collected from the first find the matching events in the second.
  QSet<QUuid> failed;
  live_.update(run.sessionId, run.replyIndex, [&](AgentMessage& m) {
    for (AgentToolCall& call : m.toolCalls) {
      if (call.isComplete) continue;
      call.isComplete = true;
      call.output = output;
      failed.insert(call.id);
    }
  });
  if (failed.isEmpty()) return;
  bool changed = false;
  for (AgentChatEvent& e : feed(run.sessionId).chatEvents) {
    if (e.kind != AgentChatEvent::Kind::toolCall || !failed.contains(e.call.id) || e.call.isComplete) continue;
    e.call.isComplete = true;
    e.call.output = output;
    changed = true;
  }
  if (changed && !closing_) feedChanged(run.sessionId, &AgentViewModel::chatEventsChanged);
}

void AgentViewModel::applyTranscriptEvent(const QString& sessionId, const AgentSessionEvent& event) {
  // Goes to the session's current run; an event for a session without one is dropped.
  if (const auto run = activeGenerations_.constFind(sessionId); run != activeGenerations_.cend())
    onTranscript(run.value(), event);
}

void AgentViewModel::onTranscript(quint64 runId, const AgentSessionEvent& event) {
  const auto it = runs_.find(runId);
  if (it == runs_.end()) return;
  Run& run = *it->second;
  const QString& session = run.sessionId;
  using Kind = AgentSessionEvent::Kind;
  switch (event.kind) {
    case Kind::assistantText: {
      live_.update(session, run.replyIndex, [&](AgentMessage& m) { m.text += event.text; });
      SessionFeed& f = feed(session);
      // Neighbouring pieces of text join into one event, and a tool call between them starts a new
      // one. "a", "b", a call, then "c" give three events, "ab", the call and "c", while the
      // reply's text is "abc".
      if (f.chatEvents.isEmpty() || f.chatEvents.last().kind != AgentChatEvent::Kind::text)
        f.chatEvents.append(AgentChatEvent::textEvent(event.text));
      else
        f.chatEvents.last().content += event.text;
      feedChanged(session, &AgentViewModel::chatEventsChanged);
      plans_.addAssistantText(session, event.text);
      break;
    }
    case Kind::toolCallStarted: {
      const AgentToolCall call = AgentToolCall::started(event.name, agentdisplay::formatToolArguments(event.name, event.arguments));
      live_.update(session, run.replyIndex, [&](AgentMessage& m) {
        m.toolCalls.append(call);
        // The call was just appended, so its position is the size minus one. The transcript's own
        // id leads back to it on completion. If the reply is not there, nothing is recorded.
        run.toolCallIndex.insert(event.id, static_cast<int>(m.toolCalls.size()) - 1);
      });
      feed(session).chatEvents.append(AgentChatEvent::toolCallEvent(call));
      feedChanged(session, &AgentViewModel::chatEventsChanged);
      break;
    }
    case Kind::toolCallCompleted: {
      // Milliseconds become seconds, so 1500 gives 1.5; a missing duration counts as 0.
      const double duration = event.durationMs ? double(*event.durationMs) / 1000.0 : 0.0;
      const auto position = run.toolCallIndex.constFind(event.id);
      if (position != run.toolCallIndex.cend()) {
        const int at = position.value();
        live_.update(session, run.replyIndex, [&](AgentMessage& m) {
          // The position was recorded earlier, so it is checked against the list as it is now
          // before it is used.
          if (at < 0 || at >= m.toolCalls.size()) return;
          m.toolCalls[at].output = event.output;
          m.toolCalls[at].duration = duration;
          m.toolCalls[at].isComplete = true;
        });
        Q_EMIT toolCallCompleted(session);
      }
      QList<AgentChatEvent>& events = feed(session).chatEvents;
      for (auto e = events.rbegin(); e != events.rend(); ++e) {
        if (e->kind != AgentChatEvent::Kind::toolCall || e->call.name != event.name || e->call.isComplete) continue;
        e->call.output = event.output;
        e->call.duration = duration;
        e->call.isComplete = true;
        feedChanged(session, &AgentViewModel::chatEventsChanged);
        break;
      }
      break;
    }
    case Kind::mediaGenerated: {
      static const QStringList audio{QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("ogg"),
                                     QStringLiteral("m4a"), QStringLiteral("aac")};
      static const QStringList video{QStringLiteral("mp4"), QStringLiteral("webm"), QStringLiteral("mov")};
      // The extension is in lower case, so "MP4" counts as video. A file that is neither audio nor
      // video is put into the reply's text as an image link.
      const QString extension = extensionOf(event.path);
      live_.update(session, run.replyIndex, [&](AgentMessage& m) {
        if (audio.contains(extension)) m.audioFilePaths.append(event.path);
        else if (video.contains(extension)) m.videoFilePaths.append(event.path);
        else m.text += mediaReference(event.path);
      });
      break;
    }
  }
}

void AgentViewModel::onStderrLine(quint64 runId, const QString& line) {
  const auto it = runs_.find(runId);
  if (it == runs_.end()) return;
  Run& run = *it->second;
  if (run.payloadSeen) return;
  // From the key of the final JSON result on, the runtime writes only that
  // result: none of it is a diagnostic.
  if (line.contains(QLatin1String("\"payloads\""))) {
    run.payloadSeen = true;
    return;
  }
  const QString trimmed = line.trimmed();
  // The opening brace of a result spread over several lines comes before the "payloads" key, so
  // lines holding a lone bracket are dropped by themselves.
  if (trimmed.isEmpty() || trimmed == QLatin1String("{") || trimmed == QLatin1String("}") ||
      trimmed == QLatin1String("[") || trimmed == QLatin1String("]"))
    return;
  terminal_.append(run.sessionId, TerminalLine::make(trimmed));
}

// Takes the run out of the maps, closes its reply, announces the end and stores the reply. The
// process is left to the caller, which must copy the handle first. A second call for the same id
// finds nothing and returns.
void AgentViewModel::endRun(quint64 runId, bool stopped) {
  auto it = runs_.find(runId);
  if (it == runs_.end()) return;
  // What the runtime wrote to its transcript just before it ended belongs to
  // the reply: read once more before the watcher stops.
  if (!stopped) it->second->watcher->pollOnce();
  // Polling runs the transcript handlers, so the run is looked up again rather than trusting the
  // earlier iterator.
  it = runs_.find(runId);
  if (it == runs_.end()) return;
  // The run is owned locally and gone from the map before any signal goes out, so a listener that
  // calls back in cannot end it twice.
  std::unique_ptr<Run> run = std::move(it->second);
  runs_.erase(it);
  run->watcher->stop();
  // Without this, aborting the process afterwards could call the handlers of a run that has
  // already ended.
  if (run->handle) disconnect(run->handle, nullptr, this, nullptr);
  if (activeGenerations_.value(run->sessionId) == runId) activeGenerations_.remove(run->sessionId);

  const QString session = run->sessionId;
  const double duration = clock_.now() - run->startTime;
  // Done before the reply is stored, so that no call is saved as still open.
  failOpenToolCalls(*run);
  live_.update(session, run->replyIndex, [&](AgentMessage& m) {
    m.isStreaming = false;
    m.duration = duration;
  });
  if (!closing_) {
    Q_EMIT generatingChanged();
    Q_EMIT runsChanged();
  }

  // Null when the session's list no longer has this row; then there is nothing to store or
  // announce.
  const AgentMessage* reply = live_.at(session, run->replyIndex);
  if (!reply) return;
  // A reply with neither text nor tool calls leaves no stored message.
  if (!reply->text.isEmpty() || !reply->toolCalls.isEmpty()) {
    StoredAgentMessage stored;
    stored.id = storedId();
    stored.role = QStringLiteral("assistant");
    stored.text = reply->text;
    stored.duration = duration;
    stored.timestamp = dateAt(clock_.now());
    if (!reply->toolCalls.isEmpty()) {
      QList<StoredToolCall> calls;
      for (const AgentToolCall& call : reply->toolCalls) calls.append(call.toStored());
      stored.toolCalls = calls;
    }
    if (!reply->audioFilePaths.isEmpty()) stored.audioFiles = reply->audioFilePaths;
    if (!reply->videoFilePaths.isEmpty()) stored.videoFiles = reply->videoFilePaths;
    storeMessage(session, stored);
  }
  // The user already sees the session on screen, so the callback is for replies that end in
  // another one, and not while everything is being shut down.
  if (session != sessionId() && !closing_ && deps_.completed) {
    deps_.completed(session, reply->text, agentnotification::hasMedia(*reply));
  }
}

QCoro::Task<void> AgentViewModel::stop() {
  const QString session = sessionId();
  if (const auto preparing = preparing_.value(session)) {
    // A send still being prepared is called off before it shows anything.
    preparing->cancelled = true;
    // Removing the entry lets the user send again right away; the old send still finds its own
    // flag set and gives up at its next check.
    preparing_.remove(session);
    Q_EMIT generatingChanged();
  }
  if (const auto run = activeGenerations_.constFind(session); run != activeGenerations_.cend()) {
    const quint64 id = run.value();
    // Copied before endRun() destroys the Run that holds it. Ending the run first also detaches it
    // from the process's signals.
    QPointer<AgentRun> handle = runs_.at(id)->handle;
    endRun(id, true);
    // This session's own process, never the one started last.
    endProcess(handle);
  }
  // endRun() has already closed the reply of a run it ended. This covers a last row still marked
  // as streaming without a run behind it, which would otherwise look busy for good.
  const QList<AgentMessage>& shown = live_.shownMessages();
  if (!shown.isEmpty() && shown.last().role == AgentMessageRole::assistant && shown.last().isStreaming)
    live_.model().update(static_cast<int>(shown.size()) - 1, [](AgentMessage& m) { m.isStreaming = false; });
  // Nothing is awaited here; this statement is what makes the function a coroutine and so lets it
  // return a Task.
  co_return;
}

}  // namespace zorva
