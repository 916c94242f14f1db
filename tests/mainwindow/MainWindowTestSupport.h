/*
 * Sets up a MainWindowController whose calls to its surroundings can be compared as one ordered
 * list of strings. WindowFixture::start() builds the parts, makeWindow() passes plain pointers to
 * them, and stop() takes them down in reverse, so a window must be gone before stop() is called.
 * The fakes write to the fixture's log by reference, which puts calls made to different fakes in
 * their true order. Their state is in public fields: writing a field is silent, while the setters
 * that emit a signal let the window react.
 */
#pragma once

// The main window's controller against the loopback stand-in: the real chat
// view model over a real API client and chat socket; the session and the
// agent are fakes of the window's seams that write into one call log, beside
// a chat backend that forwards to the real one and logs what it was asked.

#include "../chatviewmodel/ChatViewModelTestSupport.h"
#include "mainwindow/MainWindowController.h"
#include "platform/Clock.h"

#include <QStringList>

#include <qcoro/qcorosignal.h>

namespace zorva::test {

using CallLog = QStringList;

// Only connect, disconnect and getChats are logged; the other calls pass through without a trace.
// It keeps references to the real backend and the log, so both must outlive it.
class LoggingBackend : public ChatBackend {
 public:
  LoggingBackend(ChatBackend& real, CallLog& log) : real_(real), log_(log) {}

  // While held, chat list requests wait for release().
  void hold() {
    // Each hold needs a new gate, because one that has fired no longer stops anything.
    gate_ = std::make_unique<OneShot>();
  }
  void release() {
    if (gate_) gate_->fire();
  }

  void setEventReceiver(QObject* receiver, ChatService::EventHandler onEvent,
                        ChatService::StatusHandler onStatus) override {
    // The handlers go straight to the real backend, so chat events reach the receiver without
    // passing through this class.
    real_.setEventReceiver(receiver, std::move(onEvent), std::move(onStatus));
  }
  QCoro::Task<void> connect() override {
    log_ << QStringLiteral("connect");
    return real_.connect();
  }
  void disconnect() override {
    log_ << QStringLiteral("disconnect");
    real_.disconnect();
  }
  void createChat(const QString& model, const QString& text, const QStringList& imageUrls,
                  const QList<FileReference>& fileUrls, std::optional<qint64> projectId) override {
    real_.createChat(model, text, imageUrls, fileUrls, projectId);
  }
  void sendMessage(qint64 chatId, const QString& text, const QStringList& imageUrls,
                   const QList<FileReference>& fileUrls) override {
    real_.sendMessage(chatId, text, imageUrls, fileUrls);
  }
  void stopGeneration(qint64 chatId) override { real_.stopGeneration(chatId); }
  QCoro::Task<QList<Chat>> getChats() override {
    // Logged before the gate, so a test sees that the list was asked for while the answer is still
    // held back.
    log_ << QStringLiteral("getChats");
    // After release() the signal has already been sent and would not come again, so a later
    // request has to skip the wait.
    if (gate_ && !gate_->done) {
      QPointer<OneShot> gate(gate_.get());
      co_await qCoro(gate.data(), &OneShot::fired);
    }
    co_return co_await real_.getChats();
  }
  QCoro::Task<QList<ChatMessage>> getMessages(qint64 chatId) override { return real_.getMessages(chatId); }
  QCoro::Task<void> deleteChat(qint64 chatId) override { return real_.deleteChat(chatId); }
  QCoro::Task<Chat> renameChat(qint64 chatId, QString name) override { return real_.renameChat(chatId, name); }
  QCoro::Task<Chat> setFavorite(qint64 chatId, bool isFavorite) override {
    return real_.setFavorite(chatId, isFavorite);
  }
  ChatService* chatService() override { return real_.chatService(); }

 private:
  ChatBackend& real_;
  CallLog& log_;
  std::unique_ptr<OneShot> gate_;
};

// The session: signed in or not; a check signs in when `checkSucceeds`.
class FakeSession : public WindowSession {
 public:
  explicit FakeSession(CallLog& log) : log_(log) {}
  bool authenticated = true;
  bool checkSucceeds = true;

  bool isAuthenticated() const override { return authenticated; }
  // Emits even when the value is unchanged. To set the starting state without a signal, write the
  // field instead.
  void setAuthenticated(bool on) {
    authenticated = on;
    Q_EMIT isAuthenticatedChanged();
  }
  QCoro::Task<void> checkAuth(bool showError) override {
    log_ << (showError ? QStringLiteral("checkAuth(showError)") : QStringLiteral("checkAuth"));
    // A session already signed in emits nothing. The log entry is written first, so it stands
    // ahead of whatever the window logs in answer to the signal.
    if (checkSucceeds && !authenticated) setAuthenticated(true);
    co_return;
  }
  QCoro::Task<void> refreshUserData() override {
    log_ << QStringLiteral("refreshUserData");
    co_return;
  }

 private:
  CallLog& log_;
};

class FakeRuntime : public AgentRuntime {
 public:
  bool installed = false;
  bool updating = false;
  bool hasBinaries() const override { return installed; }
  bool isUpdating() const override { return updating; }
  // Both values are in place before the one signal, so a listener never sees half of the change.
  void set(bool isInstalled, bool isUpdating) {
    installed = isInstalled;
    updating = isUpdating;
    Q_EMIT changed();
  }
};

class FakeAgent : public AgentWorkspace {
 public:
  explicit FakeAgent(CallLog& log) : log_(log) {}
  QString input;
  bool messages = false;
  bool sidebar = false;
  AgentSidebarTab tab = AgentSidebarTab::Git;
  std::optional<QString> folder;
  // The callbacks the window registers are kept here, so a test can fetch or clear the attachments
  // as the agent would.
  std::function<QList<AgentAttachment>()> get;
  std::function<void()> clear;

  QString currentInput() const override { return input; }
  void setCurrentInput(const QString& text) override {
    input = text;
    Q_EMIT stateChanged();
  }
  bool hasMessages() const override { return messages; }
  bool showSidebar() const override { return sidebar; }
  void setShowSidebar(bool on) override {
    sidebar = on;
    Q_EMIT stateChanged();
  }
  AgentSidebarTab sidebarTab() const override { return tab; }
  void setSidebarTab(AgentSidebarTab t) override {
    tab = t;
    Q_EMIT stateChanged();
  }
  // Only recorded, with no signal, unlike most setters around it.
  void setWorkingDirectory(const std::optional<QString>& path) override { folder = path; }
  void setAttachmentSource(std::function<QList<AgentAttachment>()> g, std::function<void()> c) override {
    get = std::move(g);
    clear = std::move(c);
  }
  QCoro::Task<void> sendMessage() override {
    // Cut to 20 characters, so an expected entry for a longer input must be cut the same way.
    log_ << QStringLiteral("agent.sendMessage:") + input.left(20);
    co_return;
  }
  bool generating = false;
  QString model = QStringLiteral("auto");
  QString thinking = QStringLiteral("medium");
  QStringList modelIds;
  QCoro::Task<void> stop() override {
    log_ << QStringLiteral("agent.stop");
    co_return;
  }
  bool isGenerating() const override { return generating; }
  void setGenerating(bool on) {
    generating = on;
    Q_EMIT stateChanged();
  }
  QString selectedModel() const override { return model; }
  // The model and the thinking level have their own signal, so a listener to stateChanged hears
  // nothing of them.
  void setSelectedModel(const QString& id) override {
    model = id;
    Q_EMIT modelChoiceChanged();
  }
  QString thinkingLevel() const override { return thinking; }
  void setThinkingLevel(const QString& id) override {
    thinking = id;
    Q_EMIT modelChoiceChanged();
  }
  QStringList availableModelIds() const override { return modelIds; }

 private:
  CallLog& log_;
};

class FakeSessions : public AgentSessions {
 public:
  explicit FakeSessions(CallLog& log) : log_(log) {}
  void createSession(const std::optional<QString>& projectId) override {
    // A missing project is logged as "createSession:none", a project "p1" as "createSession:p1".
    log_ << QStringLiteral("createSession:") + projectId.value_or(QStringLiteral("none"));
  }

 private:
  CallLog& log_;
};

class FakeSkills : public AgentSkills {
 public:
  explicit FakeSkills(CallLog& log) : log_(log) {}
  QCoro::Task<void> loadSkills() override {
    log_ << QStringLiteral("loadSkills");
    co_return;
  }

 private:
  CallLog& log_;
};

// Members are destroyed from the last to the first, so the screen and the log, declared at the
// top, outlive the fakes that refer to them.
struct WindowFixture {
  ScreenFixture screen;
  CallLog log;
  std::unique_ptr<LoggingBackend> backend;
  std::unique_ptr<FakeSession> session;
  FakeRuntime runtime;
  std::unique_ptr<FakeAgent> agent;
  std::unique_ptr<FakeSessions> sessions;
  std::unique_ptr<FakeSkills> skills;

  bool start() {
    log.clear();
    // Comes first because the logging backend wraps the screen's backend. On failure no new fakes
    // are made, so a test must not go on to makeWindow().
    if (!screen.start()) return false;
    backend = std::make_unique<LoggingBackend>(*screen.backend, log);
    session = std::make_unique<FakeSession>(log);
    agent = std::make_unique<FakeAgent>(log);
    sessions = std::make_unique<FakeSessions>(log);
    skills = std::make_unique<FakeSkills>(log);
    return true;
  }
  void stop() {
    skills.reset();
    sessions.reset();
    agent.reset();
    session.reset();
    // The wrapper goes before screen.stop() ends the backend it refers to.
    backend.reset();
    screen.stop();
  }

  // `withAgent`: the agent's seams are there (else the window has none).
  std::unique_ptr<MainWindowController> makeWindow(bool withAgent = false) {
    MainWindowController::Dependencies deps;
    deps.session = session.get();
    deps.chat.backend = backend.get();
    // The chat and the window run on the same clock, so a single advance moves the delays of both.
    deps.chat.clock = &screen.clock;
    deps.chat.api = screen.client.get();
    deps.chat.cache = screen.cache.get();
    deps.chat.generationState = screen.generationState.get();
    deps.clock = &screen.clock;
    deps.monitorPasteKeys = false;
    if (withAgent) deps.agent = {agent.get(), &runtime, sessions.get(), skills.get()};
    return std::make_unique<MainWindowController>(deps);
  }
};

}  // namespace zorva::test
