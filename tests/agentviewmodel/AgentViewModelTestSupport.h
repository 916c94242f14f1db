/*
 * Wires a view model to real stores, a process manager and a gateway, and gives a test the means
 * to script and observe it. The free functions build JSON steps, which scenario() bundles with an
 * exit code. The fixture builds the services first and the view model last, handing it plain
 * pointers and callbacks into the fixture itself, so the fixture must outlive the model. A test
 * opens a session, calls send(), waits with one of the wait functions, and then reads what the
 * callbacks recorded.
 */
#pragma once

#include <QThreadPool>

// One window's agent view model over real services in a fresh home: the
// stand-in runtime as the installed bundle, the proxy credentials in a private
// Secret Service, real session and folder stores, and a provisioning step the
// test scripts (answer, failure, or held until released).
#include "agent/AgentConfigManager.h"
#include "agent/AgentGatewayClient.h"
#include "agent/AgentPaths.h"
#include "agent/AgentProcessManager.h"
#include "agent/AgentProjectStore.h"
#include "agent/AgentSessionStore.h"
#include "agentviewmodel/AgentViewModel.h"
#include "agent/AgentTestSupport.h"
#include "platform/Clock.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <qcoro/qcorosignal.h>

namespace zorva::test {

inline QJsonObject step(const char* key, const QJsonValue& value) {
  return QJsonObject{{QString::fromLatin1(key), value}};
}

// A transcript record of one assistant part.
inline QJsonObject transcriptPart(const QString& id, const QJsonObject& part) {
  // The message has no responseId, the case in which the watcher gives its event a fresh id.
  const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                            {QStringLiteral("content"), QJsonArray{part}}};
  return step("transcript", QJsonObject{{QStringLiteral("type"), QStringLiteral("message")},
                                        {QStringLiteral("id"), id},
                                        {QStringLiteral("message"), message}});
}

inline QJsonObject transcriptText(const QString& id, const QString& text) {
  return transcriptPart(id, {{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}});
}

// `id` names the record and `callId` the call inside it; a tool result refers back to the call
// through `callId`.
inline QJsonObject transcriptToolCall(const QString& id, const QString& callId, const QString& name) {
  return transcriptPart(id, {{QStringLiteral("type"), QStringLiteral("toolCall")},
                             {QStringLiteral("id"), callId},
                             {QStringLiteral("name"), name},
                             {QStringLiteral("arguments"), QJsonObject{}}});
}

inline QJsonObject scenario(const QJsonArray& steps, int exitCode = 0) {
  return QJsonObject{{QStringLiteral("steps"), steps}, {QStringLiteral("exitCode"), exitCode}};
}

struct AgentViewModelFixture {
  // Declared first and so destroyed last: the members below hold references and pointers to its
  // settings and credentials.
  AgentEnvironment env;
  // Delays run ten times faster: polls every 10 ms, a stop's grace 0.3 s.
  SystemClock clock{0.1};
  std::unique_ptr<AgentProjectStore> folders;
  std::unique_ptr<AgentSessionStore> sessions;
  std::unique_ptr<AgentProcessManager> manager;
  std::unique_ptr<AgentGatewayClient> gateway;
  std::unique_ptr<AgentViewModel> vm;

  // The provisioning step: counted; fails with `provisionFailure` when set;
  // waits for `release` while `holdProvisioning` is set.
  int provisionCalls = 0;
  std::optional<AgentProvisionError::Kind> provisionFailure;
  bool holdProvisioning = false;
  OneShot release;
  QStringList configured;  // the model of each configuration written
  struct Completion {
    QString sessionId;
    QString text;
    bool hasMedia = false;
  };
  QList<Completion> completions;
  QList<AgentAttachment> composerFiles;
  int composerCleared = 0;

  AgentViewModelFixture() {
    env.home.installBundle();
    // The same token and address that the provisioning step returns, so stored and newly
    // provisioned values agree.
    setProxyCredential(AgentProvisionService::tokenAccount, QStringLiteral("proxy-secret"));
    setProxyCredential(AgentProvisionService::urlAccount, QStringLiteral("https://proxy.example/v1"));
    // The Documents folder is placed inside the temporary home, which keeps the store away from
    // the user's real one.
    folders = std::make_unique<AgentProjectStore>(env.defaults, clock,
                                                  [this] { return env.home.path() + QStringLiteral("/Documents"); });
    sessions = std::make_unique<AgentSessionStore>(AgentPaths::agentDirectory() + QStringLiteral("/sessions.json"),
                                                   *folders, clock);
    sessions->waitForPendingWrites();
    // Loading is awaited by running the event loop. A store that fails to load leaves just a
    // warning here, and the constructor goes on.
    if (!spinUntil([&] { return sessions->isLoaded(); })) qWarning("the session store did not load");
    manager = std::make_unique<AgentProcessManager>([]() -> QCoro::Task<bool> { co_return true; });
    AgentGatewayClient::Dependencies g;
    g.credentials = &env.credentials;
    g.serviceToken = [] { return std::optional<QString>(QStringLiteral("user-token")); };
    g.clock = &clock;
    gateway = std::make_unique<AgentGatewayClient>(std::move(g));
    makeViewModel();
  }

  ~AgentViewModelFixture() {
    // The view model goes before the gateway because it holds a plain pointer to it.
    vm.reset();
    gateway.reset();
    // A run's checks may still be reading the credentials on the pool: they
    // must end before the credentials and their settings go.
    QThreadPool::globalInstance()->waitForDone();
    clearProxyCredentials();
  }

  // May be called again to put a new view model over the same stores. The new one is built before
  // the old one is destroyed, so for a moment both exist.
  void makeViewModel() {
    vm = std::make_unique<AgentViewModel>(dependencies());
    vm->setAttachmentSource([this] { return composerFiles; }, [this] {
      composerFiles.clear();
      ++composerCleared;
    });
  }

  AgentViewModel::Dependencies dependencies() {
    AgentViewModel::Dependencies d;
    // The captured `this` lives in the closure, not in the coroutine's frame, so the stored
    // callable must live as long as a held call is suspended.
    d.provision = [this]() -> QCoro::Task<AgentProvisionResponse> {
      ++provisionCalls;
      // The call is counted before this wait, so a test can see that provisioning has begun while
      // it is held. `done` is checked first because a signal fired earlier would not come again.
      // The failure is read after the wait, so it can still be set while the call is held.
      if (holdProvisioning && !release.done) co_await qCoro(&release, &OneShot::fired);
      if (provisionFailure) throw AgentProvisionError(*provisionFailure);
      co_return AgentProvisionResponse{QStringLiteral("proxy-secret"), QStringLiteral("https://proxy.example/v1"),
                                       QStringLiteral("instance-1")};
    };
    d.configure = [this](QString, QString model, QString) -> QCoro::Task<void> {
      configured.append(model);
      co_return;
    };
    d.updateWorkspace = [](QString folder) { return AgentConfigManager::updateZudoVadaWorkspaceInBackground(folder); };
    d.processManager = manager.get();
    d.sessionStore = sessions.get();
    d.folders = folders.get();
    d.gateway = gateway.get();
    d.defaults = &env.defaults;
    d.clock = &clock;
    d.completed = [this](const QString& id, const QString& text, bool media) { completions.append({id, text, media}); };
    return d;
  }

  // A stored session, shown.
  AgentSession openNewSession() {
    const AgentSession s = sessions->createSession(std::nullopt);
    vm->loadSession(s);
    return s;
  }
  // Looks the session up anew, since the value openNewSession() returned is a copy that does not
  // follow later changes. Gives nullopt when the id is no longer in the store.
  std::optional<AgentSession> stored(const QString& id) const {
    for (const AgentSession& s : sessions->sessions())
      if (s.id == id) return s;
    return std::nullopt;
  }

  void send(const QString& text) {
    vm->setCurrentInput(text);
    wait(vm->sendMessage());
  }
  // False means that the time ran out, so the result has to be checked. It returns true at once
  // for a session that is not generating.
  bool waitUntilIdle(const QString& sessionId, int timeoutMs = 20000) {
    return spinUntil([&] { return !vm->isGenerating(sessionId); }, timeoutMs);
  }
  // The file name contains the session id, so runs of two sessions can be awaited separately.
  QString waitingFile(const QString& sessionId) const {
    return env.home.standinDir() + QStringLiteral("/waiting-") + sessionId;
  }
  bool waitUntilWaiting(const QString& sessionId) {
    return spinUntil([&] { return QFileInfo::exists(waitingFile(sessionId)); }, 20000);
  }
};

}  // namespace zorva::test
