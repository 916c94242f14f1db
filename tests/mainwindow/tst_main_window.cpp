// The main window's state and start-up, its handlers and layout rules,
// against the loopback stand-in with fakes of the session and the agent.
#include "MainWindowTestSupport.h"
#include "app/DeepLinkHandler.h"
#include "platform/NotificationCenter.h"
#include "sidebar/SidebarRenameDialogs.h"

#include <QSignalSpy>

using namespace zorva;
using namespace zorva::test;

class MainWindowTest : public QObject {
  Q_OBJECT

  WindowFixture f;

  // Installed, updating: as the runtime's seam reports them.
  using RuntimeStates = QList<std::pair<bool, bool>>;

  static int count(const CallLog& log, const QString& call) { return static_cast<int>(log.count(call)); }

  void bootstrapped(MainWindowController& w) {
    QVERIFY(spinUntil([&] { return w.didBootstrapChatData() && !w.isBootstrappingChatData(); }));
  }

 private Q_SLOTS:
  void init() {
    UserDefaults::standard().remove(WindowSheets::hasSeenAppOnboardingKey);
    UserDefaults::standard().remove(WindowSheets::hasSeenAgentOnboardingKey);
    UserDefaults::standard().remove(MainWindowController::agentQuickPromptsDismissedKey);
    UserDefaults::standard().remove(MainWindowController::agentSidebarWidthKey);
    DeepLinkHandler::shared().setPendingChatId(std::nullopt);
    QVERIFY(f.start());
    f.screen.chat->addChat(QStringLiteral("Первый"));
    f.screen.chat->addChat(QStringLiteral("Второй"));
  }
  void cleanup() { f.stop(); }

  // ---- start-up and the bootstrap ---------------------------------------------------

  void startUpLoadsOnceThenOffersTheTour() {
    auto w = f.makeWindow();
    w->appear();
    bootstrapped(*w);
    QCOMPARE(count(f.log, QStringLiteral("getChats")), 1);
    QVERIFY(!f.log.contains(QStringLiteral("checkAuth")));  // already signed in
    QCOMPARE(w->chat()->chats().size(), 2);
    QVERIFY(w->sheets()->showingAppOnboarding());  // no delay on a first start
    QVERIFY(!w->sheets()->showingAgentOnboarding());

    // A second appearance does not load again; a forced bootstrap does.
    w->appear();
    deliverQueued();
    QCOMPARE(count(f.log, QStringLiteral("getChats")), 1);
    wait(w->bootstrapChatDataIfNeeded(true));
    QCOMPARE(count(f.log, QStringLiteral("getChats")), 2);
    QVERIFY(w->didBootstrapChatData());
    QVERIFY(!w->isBootstrappingChatData());

    // The tour seen once is not offered again, in any window.
    w->sheets()->appOnboardingCompleted();
    auto second = f.makeWindow();
    second->appear();
    bootstrapped(*second);
    QVERIFY(!second->sheets()->showingAppOnboarding());
  }

  void forcedBootstrapDuringALoadIsDropped() {
    auto w = f.makeWindow();
    f.backend->hold();
    w->appear();
    QVERIFY(spinUntil([&] { return w->isBootstrappingChatData(); }));
    QVERIFY(spinUntil([&] { return f.log.contains(QStringLiteral("getChats")); }));
    wait(w->bootstrapChatDataIfNeeded(true));  // returns at once
    QVERIFY(w->isBootstrappingChatData());
    f.backend->release();
    bootstrapped(*w);
    deliverQueued();
    QCOMPARE(count(f.log, QStringLiteral("getChats")), 1);
  }

  void leavingDuringTheLoadLeavesTheWindowNotBootstrapped() {
    auto w = f.makeWindow();
    f.backend->hold();
    w->appear();
    QVERIFY(spinUntil([&] { return f.log.contains(QStringLiteral("getChats")); }));
    w->disappear();
    f.backend->release();
    QVERIFY(spinUntil([&] { return !w->isBootstrappingChatData(); }));
    QVERIFY(!w->didBootstrapChatData());
    QVERIFY(!w->sheets()->showingAppOnboarding());  // the rest of the start-up did not run
    // The next appearance loads again.
    w->appear();
    bootstrapped(*w);
    QCOMPARE(count(f.log, QStringLiteral("getChats")), 2);

    // A window destroyed mid-load: the load ends without it.
    auto gone = f.makeWindow();
    f.backend->hold();
    gone->appear();
    QVERIFY(spinUntil([&] { return count(f.log, QStringLiteral("getChats")) == 3; }));
    gone.reset();
    f.backend->release();
    // A load started after the released one ends after it, on the same
    // service: by then the window-less load has ended too.
    auto control = f.makeWindow();
    control->appear();
    bootstrapped(*control);
    control.reset();
    auto fresh = f.makeWindow();
    QVERIFY(!fresh->didBootstrapChatData());
  }

  // What can happen while the start-up's load is out, and the window's state once it is back.
  void interleavingsDuringTheLoad_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("bootstrapped");
    QTest::addColumn<bool>("reconnected");
    QTest::addColumn<bool>("tour");
    QTest::newRow("nothing") << "none" << true << false << true;
    QTest::newRow("forced bootstrap: dropped") << "forced" << true << false << true;
    QTest::newRow("network back: reconnects, no second load") << "network" << true << true << true;
    QTest::newRow("signed in again: reconnects, no second load") << "signIn" << true << true << true;
    QTest::newRow("window left") << "disappear" << false << false << false;
    // The new start-up finds a load running and does not wait for it.
    QTest::newRow("window left and back") << "reappear" << false << false << true;
  }
  void interleavingsDuringTheLoad() {
    QFETCH(QString, event);
    QFETCH(bool, bootstrapped);
    QFETCH(bool, reconnected);
    QFETCH(bool, tour);
    auto w = f.makeWindow();
    f.backend->hold();
    w->appear();
    QVERIFY(spinUntil([&] { return f.log.contains(QStringLiteral("getChats")); }));
    if (event == QLatin1String("forced")) wait(w->bootstrapChatDataIfNeeded(true));
    if (event == QLatin1String("network")) NotificationCenter::defaultCenter().post(notifications::networkDidBecomeAvailable);
    if (event == QLatin1String("signIn")) f.session->setAuthenticated(true);
    if (event == QLatin1String("disappear") || event == QLatin1String("reappear")) w->disappear();
    if (event == QLatin1String("reappear")) w->appear();
    deliverQueued();
    f.backend->release();
    QVERIFY(spinUntil([&] { return !w->isBootstrappingChatData(); }));
    deliverQueued();
    QCOMPARE(w->didBootstrapChatData(), bootstrapped);
    QCOMPARE(count(f.log, QStringLiteral("getChats")), 1);
    QCOMPARE(f.log.contains(QStringLiteral("disconnect")), reconnected);
    QCOMPARE(w->sheets()->showingAppOnboarding(), tour);
    QCOMPARE(w->chat()->chats().size(), 2);  // the list arrived in every case
  }

  void invalidSessionIsCheckedAndNothingLoads() {
    f.session->authenticated = false;
    f.session->checkSucceeds = false;
    auto w = f.makeWindow();
    w->appear();
    QVERIFY(spinUntil([&] { return f.log.contains(QStringLiteral("checkAuth")); }));
    deliverQueued();
    QCOMPARE(f.log, CallLog{QStringLiteral("checkAuth")});
    QVERIFY(!w->didBootstrapChatData());
    QVERIFY(!w->sheets()->showingAppOnboarding());
  }

  // ---- handlers ---------------------------------------------------------------------

  void handlerOrder_data() {
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("checkSucceeds");
    QTest::addColumn<CallLog>("expected");
    const QString check = QStringLiteral("checkAuth"), dis = QStringLiteral("disconnect"),
                  con = QStringLiteral("connect"), chats = QStringLiteral("getChats");
    // loadData ends by connecting too.
    QTest::newRow("network back, signed in") << "network" << true << true << CallLog{dis, con, chats, con};
    // The check that signs in also runs the sign-in handler; the network's
    // forced bootstrap is then dropped, as one already runs.
    QTest::newRow("network back, session checked first")
        << "network" << false << true << CallLog{check, dis, con, dis, con, chats, con};
    QTest::newRow("network back, session invalid: reconnect only")
        << "network" << false << false << CallLog{check, dis, con};
    QTest::newRow("signed in") << "signIn" << false << true << CallLog{dis, con, chats, con};
    QTest::newRow("answer finished") << "answer" << true << true << CallLog{QStringLiteral("refreshUserData")};
  }
  void handlerOrder() {
    QFETCH(QString, trigger);
    QFETCH(bool, signedIn);
    QFETCH(bool, checkSucceeds);
    QFETCH(CallLog, expected);
    f.session->authenticated = signedIn;
    f.session->checkSucceeds = checkSucceeds;
    auto w = f.makeWindow();
    auto& center = NotificationCenter::defaultCenter();
    if (trigger == QLatin1String("network")) center.post(notifications::networkDidBecomeAvailable);
    if (trigger == QLatin1String("signIn")) f.session->setAuthenticated(true);
    if (trigger == QLatin1String("answer")) center.post(notifications::didCompleteAIResponse);
    QVERIFY(spinUntil([&] { return f.log.size() >= expected.size(); }));
    deliverQueued();
    QCOMPARE(f.log, expected);
    if (expected.contains(QStringLiteral("getChats"))) {
      bootstrapped(*w);
      // The tour comes with a sign-in (also one made by the session check).
      QCOMPARE(w->sheets()->showingAppOnboarding(), !signedIn);
    }
  }

  void networkBackDuringABootstrapStillReconnects() {
    auto w = f.makeWindow();
    f.backend->hold();
    w->appear();
    QVERIFY(spinUntil([&] { return f.log.contains(QStringLiteral("getChats")); }));
    NotificationCenter::defaultCenter().post(notifications::networkDidBecomeAvailable);
    QVERIFY(spinUntil([&] { return f.log.contains(QStringLiteral("disconnect")); }));
    f.backend->release();
    bootstrapped(*w);
    deliverQueued();
    QCOMPARE(count(f.log, QStringLiteral("getChats")), 1);
  }

  void notificationLinkIsConsumedOnce() {
    qint64 second = 0;
    {
      auto first = f.makeWindow();
      first->appear();
      bootstrapped(*first);
      second = first->chat()->chats().at(1).id;
      // A link while the window is up: opened, then cleared.
      DeepLinkHandler::shared().setPendingChatId(second);
      QVERIFY(spinUntil([&] { return first->chat()->activeChat() && first->chat()->activeChat()->id == second; }));
      QVERIFY(spinUntil([] { return !DeepLinkHandler::shared().pendingChatId(); }));
      QCOMPARE(first->windowTitle(), first->chat()->activeChat()->name);
    }
    // A link left before a window exists is opened when it is made (from the cached list).
    DeepLinkHandler::shared().setPendingChatId(second);
    {
      auto w = f.makeWindow();
      QVERIFY(spinUntil([&] { return w->chat()->activeChat() && w->chat()->activeChat()->id == second; }));
      QVERIFY(spinUntil([] { return !DeepLinkHandler::shared().pendingChatId(); }));
    }
    // Consumed: the next window opens nothing.
    auto next = f.makeWindow();
    deliverQueued();
    QVERIFY(!next->chat()->activeChat());
    QCOMPARE(next->windowTitle(), QStringLiteral("Zorva AI"));

    // A chat that is not listed opens nothing; the link is cleared all the same.
    DeepLinkHandler::shared().setPendingChatId(424242);
    QVERIFY(spinUntil([] { return !DeepLinkHandler::shared().pendingChatId(); }));
    QVERIFY(!next->chat()->activeChat());
  }

  // The sidebar's rename goes round the service and the list, not through
  // the open chat: the title follows the row all the same.
  void titleFollowsARenameFromTheSidebar() {
    auto w = f.makeWindow();
    w->appear();
    bootstrapped(*w);
    const Chat chat = w->chat()->chats().at(0);
    wait(w->chat()->selectChat(chat));
    QCOMPARE(w->windowTitle(), chat.name);
    QSignalSpy titles(w.get(), &MainWindowController::windowTitleChanged);
    SidebarRenameDialogs dialogs(w->chat(), nullptr);
    dialogs.openForChat(chat);
    dialogs.setChatRenameText(QStringLiteral("Отпуск в горах"));
    wait(dialogs.saveChatRename());
    QCOMPARE(w->chat()->chats().at(w->chat()->chatsModel()->indexOfId(chat.id)).name, QStringLiteral("Отпуск в горах"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Отпуск в горах"));
    QVERIFY(!titles.isEmpty());
  }

  void focusRequestIsConsumedAndDelayed() {
    auto w = f.makeWindow();
    QSignalSpy focus(w.get(), &MainWindowController::inputFocusRequested);
    w->chat()->createChat();
    QVERIFY(!w->chat()->shouldFocusInput());  // reset at once
    QCOMPARE(focus.size(), 0);
    f.screen.clock.advance(0.3);
    QCOMPARE(focus.size(), 0);
    f.screen.clock.advance(0.1);
    QCOMPARE(focus.size(), 1);
  }

  void toursFromNotificationsAndTheAgentSection() {
    UserDefaults::standard().set(WindowSheets::hasSeenAppOnboardingKey, true);
    auto w = f.makeWindow(true);
    w->appear();
    bootstrapped(*w);
    QVERIFY(!w->sheets()->showingAppOnboarding());
    // The agent tour waits for the runtime.
    w->navigation()->setSelectedSection(SidebarSection::Agent);
    QVERIFY(!w->sheets()->showingAgentOnboarding());
    f.runtime.set(true, false);
    QVERIFY(w->sheets()->showingAgentOnboarding());
    w->sheets()->agentOnboardingCompleted();
    QVERIFY(UserDefaults::standard().boolean(WindowSheets::hasSeenAgentOnboardingKey).value_or(false));
    // The notifications raise the tours without their tests.
    w->navigation()->setSelectedSection(SidebarSection::Chats);
    NotificationCenter::defaultCenter().post(notifications::showAgentOnboarding);
    QCOMPARE(w->navigation()->selectedSection(), SidebarSection::Agent);
    QVERIFY(w->sheets()->showingAgentOnboarding());
    NotificationCenter::defaultCenter().post(notifications::showAppOnboarding);
    QVERIFY(w->sheets()->showingAppOnboarding());
  }

  // The runtime's states one after another, as the updater publishes them,
  // while the agent section shows: the tour is never raised over a running
  // install; a runtime that came in place during the install is noticed then,
  // so its tour waits for the next visit of the section.
  void agentTourAsTheRuntimeArrives_data() {
    QTest::addColumn<RuntimeStates>("states");
    QTest::addColumn<bool>("atOnce");
    QTest::addColumn<bool>("onReturn");
    using States = RuntimeStates;
    QTest::newRow("found installed") << States{{true, false}} << true << true;
    QTest::newRow("a first install, in place before it ends") << States{{false, true}, {true, true}, {true, false}} << false << true;
    QTest::newRow("a first install still running") << States{{false, true}, {true, true}} << false << false;
    QTest::newRow("a first install that failed") << States{{false, true}, {false, false}} << false << false;
  }
  void agentTourAsTheRuntimeArrives() {
    QFETCH(RuntimeStates, states);
    QFETCH(bool, atOnce);
    QFETCH(bool, onReturn);
    UserDefaults::standard().set(WindowSheets::hasSeenAppOnboardingKey, true);
    f.runtime.set(false, false);
    auto w = f.makeWindow(true);
    w->appear();
    bootstrapped(*w);
    w->navigation()->setSelectedSection(SidebarSection::Agent);
    QVERIFY(!w->sheets()->showingAgentOnboarding());
    for (const auto& [installed, updating] : states) f.runtime.set(installed, updating);
    QCOMPARE(w->sheets()->showingAgentOnboarding(), atOnce);
    w->navigation()->setSelectedSection(SidebarSection::Chats);
    w->navigation()->setSelectedSection(SidebarSection::Agent);
    QCOMPARE(w->sheets()->showingAgentOnboarding(), onReturn);
  }

  // A tour ended by its guide: the flag and the sheet go at once; only the app
  // tour's own button leads into a new chat, once the sheet has gone.
  void toursEndedByTheGuide() {
    auto w = f.makeWindow(true);
    w->appear();
    bootstrapped(*w);
    QVERIFY(w->sheets()->showingAppOnboarding());
    w->navigation()->setSelectedSection(SidebarSection::Media);
    QSignalSpy focus(w.get(), &MainWindowController::inputFocusRequested);
    w->onboardingFinished(QStringLiteral("app"), true);
    QVERIFY(!w->sheets()->showingAppOnboarding());
    QVERIFY(UserDefaults::standard().boolean(WindowSheets::hasSeenAppOnboardingKey).value_or(false));
    f.screen.clock.advance(0.19);
    QCOMPARE(w->navigation()->selectedSection(), SidebarSection::Media);
    f.screen.clock.advance(0.02);
    QCOMPARE(w->navigation()->selectedSection(), SidebarSection::Chats);
    f.screen.clock.advance(0.4);
    QVERIFY(focus.size() >= 1);

    // Closed or skipped, and the agent tour whatever its button: nothing more happens.
    w->navigation()->setSelectedSection(SidebarSection::Media);
    w->sheets()->setShowingAppOnboarding(true);
    w->onboardingFinished(QStringLiteral("app"), false);
    w->sheets()->setShowingAgentOnboarding(true);
    w->onboardingFinished(QStringLiteral("agent"), true);
    QVERIFY(!w->sheets()->showingAppOnboarding() && !w->sheets()->showingAgentOnboarding());
    QVERIFY(UserDefaults::standard().boolean(WindowSheets::hasSeenAgentOnboardingKey).value_or(false));
    f.screen.clock.advance(1);
    QCOMPARE(w->navigation()->selectedSection(), SidebarSection::Media);
  }

  // The tour's new chat comes a moment after the tour has gone: what the user
  // typed before it came, or sent in that moment, is not cleared by it.
  void theToursNewChatKeepsWhatTheUserBegan_data() {
    QTest::addColumn<bool>("sent");
    QTest::newRow("a question typed") << false;
    QTest::newRow("a question sent") << true;
  }
  void theToursNewChatKeepsWhatTheUserBegan() {
    QFETCH(bool, sent);
    auto w = f.makeWindow(true);
    w->appear();
    bootstrapped(*w);
    QVERIFY(w->sheets()->showingAppOnboarding());
    w->navigation()->setSelectedSection(SidebarSection::Media);
    QSignalSpy focus(w.get(), &MainWindowController::inputFocusRequested);
    ChatViewModel* chat = w->chat();
    chat->setCurrentInput(QStringLiteral("Вопрос"));
    w->onboardingFinished(QStringLiteral("app"), true);
    if (sent) {
      test::wait(chat->sendMessage());
      QCOMPARE(chat->messages().size(), 2);
    }
    f.screen.clock.advance(0.21);
    QCOMPARE(w->navigation()->selectedSection(), SidebarSection::Chats);
    QCOMPARE(chat->currentInput(), sent ? QString() : QStringLiteral("Вопрос"));
    QCOMPARE(!chat->messages().isEmpty(), sent);
    if (sent) QCOMPARE(chat->messages().first().text(), QStringLiteral("Вопрос"));
    f.screen.clock.advance(0.3);
    QVERIFY(focus.size() >= 1);
  }

  // ---- layout rules -----------------------------------------------------------------

  void composerBySection_data() {
    QTest::addColumn<SidebarSection>("section");
    QTest::addColumn<QString>("runtime");  // none, installed, updating
    QTest::addColumn<bool>("composer");
    using S = SidebarSection;
    for (const QString& runtime : {QStringLiteral("none"), QStringLiteral("installed"), QStringLiteral("updating")}) {
      const QByteArray r = runtime.toUtf8();
      QTest::addRow("chats %s", r.constData()) << S::Chats << runtime << true;
      QTest::addRow("media %s", r.constData()) << S::Media << runtime << false;
      QTest::addRow("projects %s", r.constData()) << S::Projects << runtime << false;
      QTest::addRow("skills %s", r.constData()) << S::AgentSkills << runtime << false;
      // The agent's screen has a composer of its own.
      QTest::addRow("agent %s", r.constData()) << S::Agent << runtime << false;
    }
  }
  void composerBySection() {
    QFETCH(SidebarSection, section);
    QFETCH(QString, runtime);
    QFETCH(bool, composer);
    auto w = f.makeWindow(true);
    f.runtime.set(runtime != QLatin1String("none"), runtime == QLatin1String("updating"));
    w->navigation()->setSelectedSection(section);
    QCOMPARE(w->composerVisible(), composer);
  }

  void toolbarSwitchAndNewChat_data() {
    QTest::addColumn<SidebarSection>("from");
    QTest::addColumn<SidebarSection>("afterChat");
    QTest::addColumn<SidebarSection>("afterAgent");
    QTest::addColumn<QString>("help");
    using S = SidebarSection;
    QTest::newRow("chats") << S::Chats << S::Chats << S::Agent << "Новый чат";
    QTest::newRow("media") << S::Media << S::Media << S::Agent << "Новый чат";
    QTest::newRow("projects") << S::Projects << S::Projects << S::Agent << "Новый чат";
    QTest::newRow("agent") << S::Agent << S::Chats << S::Agent << "Новая сессия агента";
    QTest::newRow("skills") << S::AgentSkills << S::Chats << S::AgentSkills << "Новый чат";
  }
  void toolbarSwitchAndNewChat() {
    QFETCH(SidebarSection, from);
    QFETCH(SidebarSection, afterChat);
    QFETCH(SidebarSection, afterAgent);
    QFETCH(QString, help);
    auto w = f.makeWindow(true);
    w->navigation()->setSelectedSection(from);
    QCOMPARE(w->navigation()->newChatHelp(), help);
    w->chat()->setCurrentInput(QStringLiteral("черновик"));
    w->newChatOrSession();
    // A new agent session in the agent section; a new chat everywhere else, section kept.
    QCOMPARE(f.log.contains(QStringLiteral("createSession:none")), from == SidebarSection::Agent);
    QCOMPARE(w->chat()->currentInput().isEmpty(), from != SidebarSection::Agent);
    QCOMPARE(w->navigation()->selectedSection(), from);
    w->navigation()->switchToChat();
    QCOMPARE(w->navigation()->selectedSection(), afterChat);
    w->navigation()->setSelectedSection(from);
    w->navigation()->switchToAgent();
    QCOMPARE(w->navigation()->selectedSection(), afterAgent);
  }

  void agentPanelWidthIsClampedAndStored_data() {
    QTest::addColumn<double>("start");
    QTest::addColumn<QList<double>>("drag");  // translations of one drag
    QTest::addColumn<double>("width");
    QTest::newRow("left widens") << 360.0 << QList<double>{-10, -20, -40} << 400.0;
    QTest::newRow("far left stops at 600") << 360.0 << QList<double>{-100, -900} << 600.0;
    QTest::newRow("far right stops at 300") << 360.0 << QList<double>{50, 400} << 300.0;
    QTest::newRow("back and forth") << 360.0 << QList<double>{-50, 20} << 340.0;
  }
  void agentPanelWidthIsClampedAndStored() {
    QFETCH(double, start);
    QFETCH(QList<double>, drag);
    QFETCH(double, width);
    auto w = f.makeWindow(true);
    QCOMPARE(w->agentPanelWidth(), MainWindowController::defaultAgentPanelWidth);
    for (double t : drag) w->dragAgentPanel(start, t);
    QCOMPARE(w->agentPanelWidth(), width);
    QCOMPARE(UserDefaults::standard().number(MainWindowController::agentSidebarWidthKey), std::optional<double>(width));
    // Another window reads the stored width; a stored value out of range is limited.
    QCOMPARE(f.makeWindow(true)->agentPanelWidth(), width);
    UserDefaults::standard().set(MainWindowController::agentSidebarWidthKey, 5000.0);
    QCOMPARE(f.makeWindow(true)->agentPanelWidth(), 600.0);
  }

  void agentPanelOnlyInTheAgentSection() {
    auto w = f.makeWindow(true);
    w->navigation()->setSelectedSection(SidebarSection::Agent);
    QVERIFY(w->agentPanelControlsVisible());
    QVERIFY(!w->agentPanelVisible());
    w->setAgentPanelShown(true);
    QVERIFY(w->agentPanelVisible());
    w->selectAgentPanelTab(AgentSidebarTab::Plan);
    QCOMPARE(f.agent->tab, AgentSidebarTab::Plan);
    // Leaving the section hides panel and controls; the flag stays.
    w->navigation()->setSelectedSection(SidebarSection::Chats);
    QVERIFY(!w->agentPanelVisible());
    QVERIFY(!w->agentPanelControlsVisible());
    QVERIFY(f.agent->sidebar);
    // A session the sidebar made in a folder: the agent works there.
    w->agentProjectSessionCreated(QStringLiteral("s1"), QStringLiteral("/home/u/проект"));
    QCOMPARE(f.agent->folder, std::optional<QString>(QStringLiteral("/home/u/проект")));
    // Without an agent there is nothing to show.
    auto bare = f.makeWindow(false);
    bare->navigation()->setSelectedSection(SidebarSection::Agent);
    QVERIFY(!bare->agentPanelControlsVisible());
    QVERIFY(!bare->composerVisible());
    QVERIFY(!bare->quickPromptsVisible());
  }

  void scrollToBottomButton() {
    auto w = f.makeWindow();
    w->setShowScrollToBottom(true);
    QVERIFY(!w->scrollToBottomVisible());  // no messages
    w->setTextArrivingBelow(true);
    QVERIFY(!w->scrollToBottomVisible());
    w->setTextArrivingBelow(false);
    w->chat()->setMessages({ChatMessage::fromJson(json::Object(
        ScreenFixture::message(1, 1, QStringLiteral("user"), ScreenFixture::text(QStringLiteral("привет")))))});
    QVERIFY(w->scrollToBottomVisible());
    w->setIsInputFocused(true);
    QVERIFY(!w->scrollToBottomVisible());
    // An answer arriving out of sight shows the button in its streaming
    // state, composer focus or not; with the end in sight it goes again.
    w->setShowScrollToBottom(false);
    w->setTextArrivingBelow(true);
    QVERIFY(w->scrollToBottomVisible());
    QVERIFY(w->scrollToBottomStreaming());
    w->setIsInputFocused(false);
    QVERIFY(w->scrollToBottomVisible());
    QVERIFY(w->scrollToBottomStreaming());
    w->setTextArrivingBelow(false);
    QVERIFY(!w->scrollToBottomVisible());
    QVERIFY(!w->scrollToBottomStreaming());
    w->setShowScrollToBottom(true);
    QVERIFY(w->scrollToBottomVisible());
    QVERIFY(!w->scrollToBottomStreaming());
    QSignalSpy scroll(w.get(), &MainWindowController::scrollToBottomRequested);
    w->scrollToBottomPressed();
    QCOMPARE(scroll.size(), 1);
    QVERIFY(!w->scrollToBottomVisible());
  }

  void quickPrompts() {
    auto w = f.makeWindow(true);
    f.runtime.set(true, false);
    UserDefaults::standard().set(WindowSheets::hasSeenAgentOnboardingKey, true);
    QVERIFY(!w->quickPromptsVisible());  // chats section
    w->navigation()->setSelectedSection(SidebarSection::Agent);
    QVERIFY(w->quickPromptsVisible());
    QCOMPARE(w->quickPromptsVariant().size(), 3);
    f.agent->setCurrentInput(QStringLiteral(" "));  // a single space hides them
    QVERIFY(!w->quickPromptsVisible());
    f.agent->setCurrentInput(QString());
    QSignalSpy focus(w.get(), &MainWindowController::inputFocusRequested);
    w->chooseQuickPrompt(1);
    QVERIFY(f.agent->input.startsWith(QStringLiteral("Создай одностраничный PDF-отчёт")));
    QCOMPARE(f.agent->input.count(QLatin1Char('\n')), 16);  // 17 lines
    QCOMPARE(focus.size(), 1);
    QVERIFY(!w->quickPromptsVisible());
    QVERIFY(!f.log.join(QLatin1Char(',')).contains(QStringLiteral("agent.sendMessage")));  // nothing sent
    f.agent->setCurrentInput(QString());
    QVERIFY(w->quickPromptsVisible());
    f.runtime.set(true, true);  // an update hides them
    QVERIFY(!w->quickPromptsVisible());
    f.runtime.set(true, false);
    w->dismissQuickPrompts();
    QVERIFY(!w->quickPromptsVisible());
    auto other = f.makeWindow(true);
    other->navigation()->setSelectedSection(SidebarSection::Agent);
    QVERIFY(!other->quickPromptsVisible());  // for good
  }

  void projectAndSkillCallbacks() {
    auto w = f.makeWindow(true);
    w->appear();
    bootstrapped(*w);
    w->navigation()->setSelectedSection(SidebarSection::Projects);
    w->navigation()->openProject(7, QStringLiteral("Исследование"));
    w->chat()->setCurrentInput(QStringLiteral("черновик"));
    w->navigation()->createChatInProject();
    QCOMPARE(w->navigation()->selectedSection(), SidebarSection::Chats);
    QVERIFY(!w->navigation()->selectedProjectId());
    QCOMPARE(w->chat()->activeProjectId(), std::optional<qint64>(7));
    QVERIFY(w->chat()->currentInput().isEmpty());

    // Opening a project's chat: the project is set before the section changes.
    w->navigation()->setSelectedSection(SidebarSection::Projects);
    w->navigation()->openProject(8, QStringLiteral("Другой"));
    const Chat chat = w->chat()->chats().first();
    std::optional<qint64> projectWhenSwitched;
    QObject::connect(w->navigation(), &WindowNavigation::selectedSectionChanged, w.get(),
                     [&] { projectWhenSwitched = w->chat()->activeProjectId(); });
    w->navigation()->selectChatInProject(chat);
    QCOMPARE(projectWhenSwitched, std::optional<qint64>(8));
    QCOMPARE(w->navigation()->selectedSection(), SidebarSection::Chats);
    QVERIFY(spinUntil([&] { return w->chat()->activeChat() && w->chat()->activeChat()->id == chat.id; }));

    // A skill's request goes to the agent; the skills reload 30 s later.
    f.log.clear();
    w->navigation()->setSelectedSection(SidebarSection::AgentSkills);
    w->sendToAgent(QStringLiteral("Установи навык"));
    QCOMPARE(w->navigation()->selectedSection(), SidebarSection::Agent);
    QCOMPARE(f.agent->input, QStringLiteral("Установи навык"));
    QVERIFY(spinUntil([&] { return f.log.contains(QStringLiteral("agent.sendMessage:Установи навык")); }));
    QCOMPARE(f.log.first(), QStringLiteral("createSession:none"));
    QVERIFY(!f.log.contains(QStringLiteral("loadSkills")));
    f.screen.clock.advance(30);
    QVERIFY(spinUntil([&] { return f.log.contains(QStringLiteral("loadSkills")); }));
  }

  void composerFilesGoToTheAgent() {
    auto w = f.makeWindow(true);
    QVERIFY(f.agent->get);
    QCOMPARE(f.agent->get().size(), 0);
    w->chat()->addFileAttachment(QStringLiteral("a.txt"), 12, QStringLiteral("text/plain"),
                                 QUrl::fromLocalFile(QStringLiteral("/tmp/x/a.txt")));
    w->chat()->addFileAttachment(QStringLiteral("b.json"), 5, std::nullopt, QUrl::fromLocalFile(QStringLiteral("/tmp/x/b.json")));
    const QList<AgentAttachment> first = f.agent->get();
    QCOMPARE(first.size(), 2);
    QCOMPARE(first.at(0).filename, QStringLiteral("a.txt"));
    QCOMPARE(first.at(0).localPath, QStringLiteral("/tmp/x/a.txt"));
    QCOMPARE(first.at(0).mimeType, QStringLiteral("text/plain"));
    QCOMPARE(first.at(0).fileSize, 12);
    QCOMPARE(first.at(1).mimeType, QStringLiteral("application/octet-stream"));
    QVERIFY(first.at(0).id != w->chat()->pendingFileAttachments().at(0).id.toString(QUuid::WithoutBraces).toUpper());
    QVERIFY(f.agent->get().at(0).id != first.at(0).id);  // a new id each time
    w->chat()->setFileValidationErrorText(QStringLiteral("ошибка"));
    f.agent->clear();
    QVERIFY(w->chat()->pendingFileAttachments().isEmpty());
    QVERIFY(!w->chat()->fileValidationError());
    // A window that is gone hands over nothing.
    w.reset();
    QVERIFY(!f.agent->get);
  }

  void artifactSheetSelection() {
    auto w = f.makeWindow();
    w->openArtifact(QStringLiteral("a1"), {{QStringLiteral("title"), QStringLiteral("План")}});
    QCOMPARE(w->sheets()->selectedArtifactId(), QStringLiteral("a1"));
    QCOMPARE(w->sheets()->selectedArtifact().value(QStringLiteral("title")).toString(), QStringLiteral("План"));
    // Another artifact replaces the content; closing clears both.
    w->openArtifact(QStringLiteral("a2"), {{QStringLiteral("title"), QStringLiteral("Код")}});
    QCOMPARE(w->sheets()->selectedArtifact().value(QStringLiteral("title")).toString(), QStringLiteral("Код"));
    w->sheets()->setSelectedArtifactId(QString());
    QVERIFY(w->sheets()->selectedArtifact().isEmpty());
  }

  void proInfoLeadsToTheModelsSettings() {
    auto w = f.makeWindow();
    w->sheets()->setShowingZorvaProInfo(true);
    w->sheets()->addModelsFromProInfo();
    QVERIFY(!w->sheets()->showingZorvaProInfo());
    QVERIFY(!w->sheets()->showingModelsSettings());
    f.screen.clock.advance(0.3);
    QVERIFY(w->sheets()->showingModelsSettings());
  }

  void dictationOnboardingBringsThePromoBack() {
    auto w = f.makeWindow();
    QVERIFY(w->sheets()->showDictationPromo());
    w->sheets()->setShowDictationPromo(false);
    w->sheets()->requestDictationOnboarding();
    QVERIFY(w->sheets()->showDictationOnboarding());
    w->sheets()->dictationOnboardingClosed();
    QVERIFY(!w->sheets()->showDictationOnboarding());
    QVERIFY(w->sheets()->showDictationPromo());
  }

  void menuNewChatStartsANewChat() {
    auto w = f.makeWindow();
    w->chat()->setCurrentInput(QStringLiteral("черновик"));
    NotificationCenter::defaultCenter().post(notifications::newChat);
    QVERIFY(w->chat()->currentInput().isEmpty());
  }
};

ZORVA_TEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
