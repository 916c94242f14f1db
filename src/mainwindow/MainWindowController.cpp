/*
 * Ties the main window together: it creates the chat view model, sheets, navigation, file intake
 * and composer, and derives from their state what the window shows. Signals and notifications
 * arrive through the connections made in installHandlers, and much of what changes on screen goes
 * out as layoutChanged. When the window appears, an asynchronous start-up checks the session,
 * loads the chat data, offers the tours and installs the paste monitor, in that order; a shared
 * flag cancels it. Coroutines that use the window after a wait hold a guarded pointer and test it
 * again, since the window may be destroyed meanwhile.
 */
#include "mainwindow/MainWindowController.h"

#include "app/AuthViewModel.h"
#include "app/DeepLinkHandler.h"
#include "composer/ComposerController.h"
#include "mainwindow/AgentQuickPrompts.h"
#include "mainwindow/WindowLayout.h"
#include "composer/FileIntake.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QAbstractItemModel>
#include <QMimeData>
#include <QPointer>
#include <QUuid>

#include <algorithm>

namespace zorva {

// ---- the session as the window sees it ----------------------------------------------

AuthWindowSession::AuthWindowSession(AuthViewModel& auth, QObject* parent) : WindowSession(parent), auth_(auth) {
  // The wrapper keeps no state of its own and passes the view model's signal straight on. It holds
  // a reference, so the view model must outlive it.
  QObject::connect(&auth, &AuthViewModel::isAuthenticatedChanged, this, &WindowSession::isAuthenticatedChanged);
}

bool AuthWindowSession::isAuthenticated() const { return auth_.isAuthenticated(); }
QCoro::Task<void> AuthWindowSession::checkAuth(bool showError) { return auth_.checkAuth(showError); }
QCoro::Task<void> AuthWindowSession::refreshUserData() { return auth_.refreshUserData(); }

// ---- the window ----------------------------------------------------------------------

MainWindowController::MainWindowController(Dependencies deps, QObject* parent)
    : QObject(parent),
      session_(deps.session),
      deepLinks_(deps.deepLinks ? deps.deepLinks : &DeepLinkHandler::shared()),
      defaults_(deps.defaults ? deps.defaults : &UserDefaults::standard()),
      clock_(deps.clock ? deps.clock : &Clock::system()),
      agent_(deps.agent),
      loadProjects_(std::move(deps.loadProjects)),
      monitorPasteKeys_(deps.monitorPasteKeys) {
  // The session has no fallback and is used unchecked from here on. Deep links, defaults and clock
  // fall back to shared instances, while the agent's parts may be null and are tested before use.
  Q_ASSERT(session_);
  // The chat runs on the window's clock unless it was given its own.
  if (!deps.chat.clock) deps.chat.clock = clock_;
  // The order of creation matters: navigation and intake take the chat made here, and the composer
  // further down takes the intake.
  chat_ = std::make_unique<ChatViewModel>(deps.chat);
  sheets_ = new WindowSheets(*defaults_, *clock_, this);
  navigation_ = new WindowNavigation(*chat_, this);
  intake_ = new FileIntake(*chat_, this);
  QObject::connect(intake_, &FileIntake::fileAdded, this, [this] { Q_EMIT inputFocusRequested(); });
  ComposerController::Dependencies composerDeps;
  composerDeps.chat = chat_.get();
  composerDeps.agent = agent_.workspace;
  composerDeps.intake = intake_;
  composerDeps.clock = clock_;
  // Asked at the time of use, so the composer learns the current section without holding the
  // navigation itself.
  composerDeps.isAgentSection = [this] { return navigation_->selectedSection() == SidebarSection::Agent; };
  composerDeps.requestFocus = [this] { Q_EMIT inputFocusRequested(); };
  composer_ = new ComposerController(std::move(composerDeps), this);
  // One composer serves both the chat and the agent, so a change of section can put another text
  // behind it. The text is therefore announced as changed although nobody typed.
  QObject::connect(navigation_, &WindowNavigation::selectedSectionChanged, composer_, [this] {
    composer_->refresh();
    Q_EMIT composer_->textChanged();
  });
  // A stored width passes the clamp again, so an out-of-range number in the defaults cannot reach
  // the layout. With nothing stored the default width is used.
  agentPanelWidth_ = clampAgentPanelWidth(defaults_->number(agentSidebarWidthKey).value_or(defaultAgentPanelWidth));
  // Recorded before the handlers are connected: the first change of the runtime is then compared
  // with the real state, and binaries that were there all along do not look newly installed.
  lastHasBinaries_ = agent_.runtime && agent_.runtime->hasBinaries();
  installHandlers();
  installAgentAttachmentSource();
}

MainWindowController::~MainWindowController() {
  // A start-up still waiting shares this flag and stops at its next check.
  if (startUpCancelled_) *startUpCancelled_ = true;
  // The agent must not call back into a window that is gone.
  if (agent_.workspace) agent_.workspace->setAttachmentSource({}, {});
}

void MainWindowController::installHandlers() {
  auto& center = NotificationCenter::defaultCenter();
  center.observe(notifications::networkDidBecomeAvailable, this, [this](const Notification&) { onNetworkAvailable(); });
  QObject::connect(deepLinks_, &DeepLinkHandler::pendingChatIdChanged, this, &MainWindowController::onPendingChatId);
  QObject::connect(chat_.get(), &ChatViewModel::shouldFocusInputChanged, this,
                   &MainWindowController::onShouldFocusInput);
  QObject::connect(session_, &WindowSession::isAuthenticatedChanged, this,
                   &MainWindowController::onAuthenticationChanged);
  if (agent_.runtime)
    QObject::connect(agent_.runtime, &AgentRuntime::changed, this, &MainWindowController::onRuntimeChanged);
  // This request and the next one show their tour directly, without the conditions that the two
  // IfNeeded methods test.
  center.observe(notifications::showAppOnboarding, this, [this](const Notification&) {
    sheets_->setShowingAppOnboarding(true);
  });
  center.observe(notifications::showAgentOnboarding, this, [this](const Notification&) {
    navigation_->setSelectedSection(SidebarSection::Agent);
    sheets_->setShowingAgentOnboarding(true);
  });
  center.observe(notifications::didCompleteAIResponse, this, [this](const Notification&) {
    // The session is passed as an argument and not captured. Arguments are copied into the
    // coroutine's frame, whereas captures live in the temporary lambda, which is gone once the
    // coroutine is first suspended.
    [](QPointer<WindowSession> session) -> QCoro::Task<void> {
      if (session) co_await session->refreshUserData();
    }(session_);
  });
  // The menu's "Новая беседа" does what the toolbar's button does.
  center.observe(notifications::newChat, this, [this](const Notification&) { newChatOrSession(); });

  // What the title, the layout and the tours read of other objects.
  QObject::connect(navigation_, &WindowNavigation::selectedSectionChanged, this, [this] {
    Q_EMIT windowTitleChanged();
    Q_EMIT layoutChanged();
    showAgentOnboardingIfNeeded();
  });
  QObject::connect(chat_.get(), &ChatViewModel::activeChatChanged, this, &MainWindowController::windowTitleChanged);
  // Whether the chat has messages decides if the scroll button may show, so each way the list can
  // fill or empty is announced.
  auto* messages = chat_->messagesModel();
  QObject::connect(messages, &QAbstractItemModel::modelReset, this, &MainWindowController::layoutChanged);
  QObject::connect(messages, &QAbstractItemModel::rowsInserted, this, &MainWindowController::layoutChanged);
  QObject::connect(messages, &QAbstractItemModel::rowsRemoved, this, &MainWindowController::layoutChanged);
  if (agent_.workspace)
    QObject::connect(agent_.workspace, &AgentWorkspace::stateChanged, this, &MainWindowController::layoutChanged);

  // A link left before the window existed is acted on at once.
  onPendingChatId();
}

// ---- state ---------------------------------------------------------------------------

QString MainWindowController::windowTitle() const {
  // With no active chat the layout rule gets a null name, which differs from a chat whose name is
  // empty.
  const auto& active = chat_->activeChat();
  return windowlayout::windowTitle(navigation_->selectedSection(), active ? &active->name : nullptr);
}

// A runtime being updated counts as not ready even though its binaries are present.
bool MainWindowController::runtimeReady() const {
  return agent_.runtime && agent_.runtime->hasBinaries() && !agent_.runtime->isUpdating();
}

// A snapshot built anew on each call, so the visibility rules work on current values. Without a
// workspace the last three fields keep the defaults of the struct.
windowlayout::AgentState MainWindowController::agentState() const {
  windowlayout::AgentState state;
  state.present = agent_.workspace != nullptr;
  state.runtimeReady = runtimeReady();
  if (agent_.workspace) {
    state.showSidebar = agent_.workspace->showSidebar();
    state.hasMessages = agent_.workspace->hasMessages();
    state.inputEmpty = agent_.workspace->currentInput().isEmpty();
  }
  return state;
}

bool MainWindowController::composerVisible() const {
  return windowlayout::composerVisible(navigation_->selectedSection(), agentState());
}

bool MainWindowController::agentPanelVisible() const {
  return windowlayout::agentPanelVisible(navigation_->selectedSection(), agentState());
}

bool MainWindowController::agentPanelControlsVisible() const {
  return windowlayout::agentPanelControlsVisible(navigation_->selectedSection(), agentState());
}

double MainWindowController::clampAgentPanelWidth(double width) { return windowlayout::clampAgentPanelWidth(width); }

// The clamped width is stored before the comparison, so it is written even when the panel does not
// move; the signal is kept for a real change.
void MainWindowController::setAgentPanelWidth(double width) {
  width = clampAgentPanelWidth(width);
  defaults_->set(agentSidebarWidthKey, width);
  if (qFuzzyCompare(width, agentPanelWidth_)) return;
  agentPanelWidth_ = width;
  Q_EMIT agentPanelWidthChanged();
}

bool MainWindowController::quickPromptsVisible() const {
  return windowlayout::quickPromptsVisible(navigation_->selectedSection(), agentState(),
                                           storedFlag(agentQuickPromptsDismissedKey));
}

// The request text is left out. The view sends back an index and chooseQuickPrompt looks the text
// up by it, so the order here must stay that of agentQuickPrompts.
QVariantList MainWindowController::quickPromptsVariant() const {
  QVariantList out;
  for (const AgentQuickPrompt& p : agentQuickPrompts())
    out.append(QVariantMap{{QStringLiteral("emoji"), p.emoji}, {QStringLiteral("title"), p.title}});
  return out;
}

bool MainWindowController::scrollToBottomVisible() const {
  return windowlayout::scrollToBottomVisible(!chat_->messages().isEmpty(), showScrollToBottom_, isInputFocused_,
                                             textArrivingBelow_);
}

// Arriving text alone is not enough: the button itself must be visible too.
bool MainWindowController::scrollToBottomStreaming() const { return textArrivingBelow_ && scrollToBottomVisible(); }

void MainWindowController::setTextArrivingBelow(bool on) {
  // An unchanged value ends here, as in the setters below, so a view that writes the same state
  // back does not set off another layout pass.
  if (on == textArrivingBelow_) return;
  textArrivingBelow_ = on;
  Q_EMIT layoutChanged();
}

void MainWindowController::setShowScrollToBottom(bool on) {
  if (on == showScrollToBottom_) return;
  showScrollToBottom_ = on;
  Q_EMIT layoutChanged();
}

void MainWindowController::setIsInputFocused(bool on) {
  if (on == isInputFocused_) return;
  isInputFocused_ = on;
  Q_EMIT layoutChanged();
}

void MainWindowController::setIsInputDropTargeted(bool on) {
  if (on == isInputDropTargeted_) return;
  isInputDropTargeted_ = on;
  Q_EMIT layoutChanged();
}

void MainWindowController::setInputBarHeight(double height) {
  // The comparison is relative, about one part in a trillion: rounding noise is ignored, while a
  // step from 0 to 40 counts as a change.
  if (qFuzzyCompare(height, inputBarHeight_)) return;
  inputBarHeight_ = height;
  Q_EMIT layoutChanged();
}

// A flag that was never stored reads as false, which is why the quick prompts count as not
// dismissed at first.
bool MainWindowController::storedFlag(const QString& key) const { return defaults_->boolean(key).value_or(false); }

void MainWindowController::openArtifact(const QString& id, const QVariantMap& artifact) { sheets_->openArtifact(id, artifact); }

// Both flags are set before the one signal, so a listener cannot see one changed without the
// other.
void MainWindowController::setBootstrap(bool running, bool done) {
  if (running == isBootstrapping_ && done == didBootstrap_) return;
  isBootstrapping_ = running;
  didBootstrap_ = done;
  Q_EMIT bootstrapChanged();
}

// ---- start-up ------------------------------------------------------------------------

void MainWindowController::appear() {
  // A second appearance stops the run of the first. The old run keeps its own flag, now raised,
  // and the new run gets a fresh one, so lowering a flag again is not needed and could not revive
  // an old run.
  if (startUpCancelled_) *startUpCancelled_ = true;
  startUpCancelled_ = std::make_shared<bool>(false);
  [](QPointer<MainWindowController> self, std::shared_ptr<bool> cancelled) -> QCoro::Task<void> {
    // Nothing awaits this task, so a failure is logged here or it would go unnoticed.
    try {
      if (self) co_await self->startUp(cancelled);
    } catch (const std::exception& e) {
      logLine(u"❌ [HomeView] Start-up failed: %1", e.what());
    }
  }(this, startUpCancelled_);
}

void MainWindowController::disappear() {
  // Cancelling is not immediate: the run continues until its current wait ends and it looks at the
  // flag.
  if (startUpCancelled_) *startUpCancelled_ = true;
}

// When checkAuth leaves the user signed out, the run still goes to its end: the bootstrap returns
// at once and neither tour is offered, but the paste monitor is installed.
QCoro::Task<void> MainWindowController::startUp(std::shared_ptr<bool> cancelled) {
  QPointer<MainWindowController> self(this);
  QPointer<WindowSession> session(session_);
  if (!session_->isAuthenticated()) {
    co_await session->checkAuth(false);
    if (!self || *cancelled) co_return;
  }
  co_await bootstrapChatDataIfNeeded(false, cancelled);
  if (!self || *cancelled) co_return;
  showAppOnboardingIfNeeded();
  showAgentOnboardingIfNeeded();
  setupImagePasteMonitor();
}

// Loads the chat data once, or again when forced, as after a reconnect or a sign-in. A null flag
// means the run cannot be cancelled.
QCoro::Task<void> MainWindowController::bootstrapChatDataIfNeeded(bool force, std::shared_ptr<bool> cancelled) {
  if (!session_->isAuthenticated()) co_return;
  // A bootstrap already runs: a forced one arriving now is dropped, not queued.
  if (isBootstrapping_) co_return;
  if (!force && didBootstrap_) co_return;
  QPointer<MainWindowController> self(this);
  // Marked as running before the first wait, because another call can arrive while loadData is
  // suspended and must be turned away by the test above. The done flag keeps its old value until
  // the data is there.
  setBootstrap(true, didBootstrap_);
  ChatViewModel* chat = chat_.get();
  co_await chat->loadData();
  if (!self) co_return;
  if (cancelled && *cancelled) {
    // The running mark must come down here as well, or later bootstraps would be turned away. The
    // done flag is left alone, so a cancelled first load is tried again at the next appearance.
    setBootstrap(false, didBootstrap_);
    co_return;
  }
  // Done is announced while still running. On a first load the listeners see running and done go
  // through true/false, true/true and false/true.
  setBootstrap(true, true);
  std::function<QCoro::Task<void>()> loadProjects = loadProjects_;
  chat_->prefetchRelatedData(loadProjects);
  setBootstrap(false, true);
}

void MainWindowController::showAppOnboardingIfNeeded() {
  if (session_->isAuthenticated()) sheets_->offerAppOnboarding();
}

// Called after start-up, on a change of section and when the runtime's binaries come or go, since
// any of the conditions may be the last to be met.
void MainWindowController::showAgentOnboardingIfNeeded() {
  if (!session_->isAuthenticated() || navigation_->selectedSection() != SidebarSection::Agent) return;
  if (!agent_.runtime || !agent_.runtime->hasBinaries() || agent_.runtime->isUpdating()) return;
  sheets_->offerAgentOnboarding();
}

void MainWindowController::setupImagePasteMonitor() {
  // Start-up runs again at each appearance; a second filter on the application would look at the
  // same key press once more.
  if (pasteMonitor_ || !monitorPasteKeys_) return;
  QPointer<FileIntake> intake(intake_);
  pasteMonitor_ = new PasteKeyMonitor([intake](const QMimeData& data) { return intake && intake->handlePaste(data); },
                                      this);
}

void MainWindowController::installAgentAttachmentSource() {
  if (!agent_.workspace) return;
  QPointer<MainWindowController> self(this);
  // Pending files live in the chat view model for both sections. The agent fetches them through
  // the first callback and empties the list through the second.
  agent_.workspace->setAttachmentSource(
      [self] { return self ? self->agentAttachments() : QList<AgentAttachment>(); },
      [self] {
        if (self) self->chat_->clearFileAttachments();
      });
}

// The ids are made anew on each call, so two calls for the same files give different ones. A file
// without a local URL gets an empty path, and one without a type becomes application/octet-stream.
QList<AgentAttachment> MainWindowController::agentAttachments() const {
  QList<AgentAttachment> out;
  for (const ChatFileAttachment& a : chat_->pendingFileAttachments()) {
    out.append({QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), a.filename,
                a.localURL ? a.localURL->toLocalFile() : QString(),
                a.mimeType.value_or(QStringLiteral("application/octet-stream")), a.fileSize});
  }
  return out;
}

// ---- handlers ------------------------------------------------------------------------

void MainWindowController::onNetworkAvailable() {
  logLine(QStringLiteral("📡 [HomeView] Network recovered — reconnecting"));
  [](QPointer<MainWindowController> self) -> QCoro::Task<void> {
    if (!self) co_return;
    if (!self->session_->isAuthenticated()) {
      QPointer<WindowSession> session(self->session_);
      // If this signs the session in, onAuthenticationChanged can start a bootstrap too. Whichever
      // comes second while the first is running finds isBootstrapping_ set and returns.
      co_await session->checkAuth(false);
      if (!self) co_return;
    }
    // The connection is renewed even when the session is still signed out; just the bootstrap ends
    // at once then. It is forced because an earlier load would otherwise make it return.
    self->chat_->backend().disconnect();
    self->chat_->connect();
    co_await self->bootstrapChatDataIfNeeded(true);
  }(this);
}

void MainWindowController::onAuthenticationChanged() {
  // A sign-out changes nothing here; the reconnect and the reload belong to a session that has
  // become valid.
  if (!session_->isAuthenticated()) return;
  chat_->backend().disconnect();
  chat_->connect();
  [](QPointer<MainWindowController> self) -> QCoro::Task<void> {
    if (!self) co_return;
    co_await self->bootstrapChatDataIfNeeded(true);
    if (self) self->showAppOnboardingIfNeeded();
  }(this);
}

void MainWindowController::onPendingChatId() {
  const std::optional<qint64> id = deepLinks_->pendingChatId();
  // No id is the usual case when installHandlers makes its first call.
  if (!id) return;
  [](QPointer<MainWindowController> self, qint64 chatId) -> QCoro::Task<void> {
    if (!self) co_return;
    ChatViewModel* chat = self->chat_.get();
    co_await chat->navigateToChat(chatId);
    // Cleared after the navigation has finished, so the link stays pending on the way. If the
    // window goes away meanwhile, the id is left set.
    if (self) self->deepLinks_->setPendingChatId(std::nullopt);
  }(this, *id);
}

void MainWindowController::onShouldFocusInput() {
  if (!chat_->shouldFocusInput()) return;
  // Lowered at once, which makes the flag a one-time request: the next one is a change again. The
  // focus itself follows 350 ms later.
  chat_->setShouldFocusInput(false);
  clock_->schedule(std::chrono::milliseconds(350), this, [this] { Q_EMIT inputFocusRequested(); });
}

// Connected only when there is a runtime, hence no null test. The layout is announced on each
// change because an update affects readiness too, while the tour is considered only when the
// presence of binaries flips.
void MainWindowController::onRuntimeChanged() {
  Q_EMIT layoutChanged();
  const bool has = agent_.runtime->hasBinaries();
  if (has == lastHasBinaries_) return;
  lastHasBinaries_ = has;
  showAgentOnboardingIfNeeded();
}

// ---- toolbar -------------------------------------------------------------------------

void MainWindowController::newChatOrSession() {
  if (navigation_->selectedSection() == SidebarSection::Agent) {
    // Without a session store the command does nothing in the agent section; it does not fall back
    // to a new chat.
    if (agent_.sessions) agent_.sessions->createSession(std::nullopt);
    return;
  }
  chat_->createChat();
}

void MainWindowController::setAgentPanelShown(bool shown) {
  if (agent_.workspace) agent_.workspace->setShowSidebar(shown);
  Q_EMIT layoutChanged();
}

void MainWindowController::selectAgentPanelTab(AgentSidebarTab tab) {
  if (agent_.workspace) agent_.workspace->setSidebarTab(tab);
}

// The translation is subtracted: starting at 300, a translation of -40 asks for 340, which
// setAgentPanelWidth then clamps.
void MainWindowController::dragAgentPanel(double widthAtStart, double translation) {
  // Measured from the width at the start of the drag, so the panel follows
  // the pointer instead of running away from it.
  setAgentPanelWidth(widthAtStart - translation);
}

// ---- sections ------------------------------------------------------------------------

void MainWindowController::sendToAgent(const QString& text) {
  // The new session comes first, so that the text set below lands in it and not in the one that
  // was open before.
  if (agent_.sessions) agent_.sessions->createSession(std::nullopt);
  navigation_->setSelectedSection(SidebarSection::Agent);
  if (agent_.workspace) {
    agent_.workspace->setCurrentInput(text);
    // The sending goes on by itself; this method returns without waiting for its result.
    [](QPointer<AgentWorkspace> agent) -> QCoro::Task<void> {
      if (agent) co_await agent->sendMessage();
    }(agent_.workspace);
  }
  // The skill may be installed by then: its card shows it after a reload.
  if (AgentSkills* skills = agent_.skills) {
    clock_->schedule(std::chrono::seconds(30), this, [skills] {
      [](AgentSkills* skills) -> QCoro::Task<void> { co_await skills->loadSkills(); }(skills);
    });
  }
}

void MainWindowController::agentProjectSessionCreated(const QString& /*sessionId*/, const QString& folderPath) {
  if (agent_.workspace) agent_.workspace->setWorkingDirectory(folderPath);
}

void MainWindowController::scrollToBottomPressed() {
  Q_EMIT scrollToBottomRequested();
  // Hidden at once, without waiting for the view to report that it has reached the bottom.
  setShowScrollToBottom(false);
}

void MainWindowController::chooseQuickPrompt(int index) {
  const auto& prompts = agentQuickPrompts();
  // The index comes from the view and is checked at both ends: with three cards, 0 to 2 pass while
  // -1 and 3 are ignored.
  if (!agent_.workspace || index < 0 || index >= prompts.size()) return;
  // The text is only placed in the input, replacing what was there; unlike sendToAgent, nothing is
  // sent.
  agent_.workspace->setCurrentInput(prompts.at(index).prompt);
  Q_EMIT inputFocusRequested();
}

void MainWindowController::dismissQuickPrompts() {
  // Stored before the signal, since quickPromptsVisible reads this flag when the views ask again.
  defaults_->set(agentQuickPromptsDismissedKey, true);
  Q_EMIT layoutChanged();
}

void MainWindowController::appOnboardingPrimaryAction() {
  navigation_->setSelectedSection(SidebarSection::Chats);
  // It runs a moment after the tour has gone: a question the user typed (the
  // main window showed before the tour came) or already sent meanwhile is
  // theirs, and a new chat would clear it from the composer or the screen.
  if (chat_->currentInput().isEmpty() && chat_->messages().isEmpty())
    chat_->createChat();
  else
    logLine(QStringLiteral("🧭 [HomeView] The tour's new chat left out: the chat screen holds the user's text"));
  // The focus is asked for in both cases, whether or not a new chat was made.
  clock_->schedule(std::chrono::milliseconds(250), this, [this] { Q_EMIT inputFocusRequested(); });
}

// Any kind other than agent is taken as the app tour, and the agent tour ignores runPrimaryAction.
// The primary action waits 200 ms and asks for the focus 250 ms after that, so the input gets it
// about 450 ms after the tour ends.
void MainWindowController::onboardingFinished(const QString& kind, bool runPrimaryAction) {
  if (kind == QLatin1String("agent")) {
    sheets_->agentOnboardingCompleted();
    return;
  }
  sheets_->appOnboardingCompleted();
  if (runPrimaryAction)
    clock_->schedule(std::chrono::milliseconds(200), this, [this] { appOnboardingPrimaryAction(); });
}

// ---- drop and paste ------------------------------------------------------------------

bool MainWindowController::canAcceptDrop(const QStringList& formats) const {
  // Judged by the formats alone: a list of URLs is accepted here although attachFiles may still
  // refuse its folders and remote links.
  return formats.contains(QStringLiteral("text/uri-list")) || !FileIntake::imageFormatOf(formats).isEmpty();
}

QString MainWindowController::imageFormat(const QStringList& formats) const { return FileIntake::imageFormatOf(formats); }

// Rebuilds MIME data from the loose parts, so such a drop takes the same path as a native one.
// Empty parts are left out; with neither URLs nor data, handleDrop finds nothing and returns
// false.
bool MainWindowController::dropItems(const QList<QUrl>& urls, const QString& format, const QByteArray& data) {
  QMimeData mime;
  if (!urls.isEmpty()) mime.setUrls(urls);
  if (!format.isEmpty() && !data.isEmpty()) mime.setData(format, data);
  return handleDrop(mime);
}

bool MainWindowController::handleDrop(const QMimeData& data) { return intake_->handleDrop(data); }
bool MainWindowController::handlePaste(const QMimeData& data) { return intake_->handlePaste(data); }

}  // namespace zorva
