// The chat screen's life: which view model receives the socket's events and
// status texts, the organization switch in its order, connecting, the
// generation hint, the content signal, the model choice and the chat list.
#include "ChatViewModelTestSupport.h"

#include "platform/NotificationCenter.h"

using namespace zorva;
using namespace zorva::test;

namespace {

// Only for the order of an organization switch, which the real service
// cannot report: a call log, and a snapshot of the screen at each call.
class LoggingBackend : public ChatBackend {
 public:
  // Compared as a whole list in the tests, so the exact text and order of the entries matter. A
  // call that logs nothing stays invisible to those checks.
  QStringList calls;
  // Not owned, and set after construction because the view model itself needs the backend first.
  // disconnect() reads it without a null check, so it has to be set before a switch or a
  // disconnect can run.
  ChatViewModel* viewModel = nullptr;
  // May stay null; disconnect() then logs cached=0.
  DataCacheManager* cache = nullptr;
  QList<Chat> chats;
  bool failConnect = false;

  void setEventReceiver(QObject*, ChatService::EventHandler, ChatService::StatusHandler) override {
    calls << QStringLiteral("setEventReceiver");
  }
  // A coroutine, so the throw does not leave the call itself: the task keeps the exception and
  // raises it where the caller awaits it. The call is logged first, so a refused attempt is still
  // counted.
  QCoro::Task<void> connect() override {
    calls << QStringLiteral("connect");
    if (failConnect) throw TransportError(TransportError::Code::cannotConnectToHost, QStringLiteral("refused"));
    co_return;
  }
  // Takes its snapshot at the moment of the call, which turns the state of the screen into part of
  // the call order. The flags print as 0 or 1.
  void disconnect() override {
    // The screen must already be empty when the socket goes.
    calls << QStringLiteral("disconnect(messages=%1, chats=%2, active=%3, generating=%4, cached=%5)")
                 .arg(viewModel->messages().size())
                 .arg(viewModel->chats().size())
                 .arg(viewModel->hasActiveChat())
                 .arg(viewModel->isGenerating())
                 .arg(cache && cache->getCachedChats().has_value());
  }
  void createChat(const QString&, const QString&, const QStringList&, const QList<FileReference>&,
                  std::optional<qint64>) override {
    calls << QStringLiteral("createChat");
  }
  void sendMessage(qint64, const QString&, const QStringList&, const QList<FileReference>&) override {
    calls << QStringLiteral("sendMessage");
  }
  void stopGeneration(qint64) override { calls << QStringLiteral("stopGeneration"); }
  QCoro::Task<QList<Chat>> getChats() override {
    calls << QStringLiteral("getChats");
    co_return chats;
  }
  // This and the three below answer with empty values and log nothing, so they cannot disturb the
  // compared call order.
  QCoro::Task<QList<ChatMessage>> getMessages(qint64) override { co_return QList<ChatMessage>{}; }
  QCoro::Task<void> deleteChat(qint64) override { co_return; }
  QCoro::Task<Chat> renameChat(qint64, QString) override { co_return Chat{}; }
  QCoro::Task<Chat> setFavorite(qint64, bool) override { co_return Chat{}; }
};

Chat someChat(qint64 id) {
  Chat c;
  c.id = id;
  c.name = QStringLiteral("Чат");
  c.mode = QStringLiteral("aiplus");
  c.updatedAt = QStringLiteral("2025-01-01T00:00:00Z");
  return c;
}

}  // namespace

// Each slot gets a freshly started fixture. View models are locals of the slots, so they are gone
// before cleanup() stops the fixture, also when a check fails and returns early.
class ChatViewModelLifecycleTest : public QObject {
  Q_OBJECT
  ScreenFixture f;

  QJsonObject chatOf(qint64 id) const {
    for (const QJsonValue& c : f.chat->chats())
      if (c.toObject().value(QStringLiteral("id")).toInteger() == id) return c.toObject();
    return {};
  }

 private Q_SLOTS:
  // The model settings live in the shared defaults and outlast a test: modelChoice leaves "grok-2"
  // selected and "gemini-pro" enabled. They go before the start so that every slot begins as a
  // first launch.
  void init() {
    UserDefaults::standard().remove(models::enabledExtraModelIdsKey);
    UserDefaults::standard().remove(models::lastSelectedModelKey);
    QVERIFY(f.start());
  }
  void cleanup() { f.stop(); }

  void newestViewModelReceivesEvents() {
    // Declared before the view models, so the lists outlive the handlers that write into them
    // through a pointer.
    QList<SocketEvent> first, second;
    auto a = f.makeViewModel();
    a->setStreamHandler(std::make_unique<RecordingStreamHandler>(&first));
    auto b = f.makeViewModel();
    b->setStreamHandler(std::make_unique<RecordingStreamHandler>(&second));

    b->connect();
    QVERIFY(spinUntil([&] { return b->connectionStatus() == QLatin1String("Connected") && f.chat->hasOpenSocket(); }));
    QCOMPARE(a->connectionStatus(), QStringLiteral("Connecting..."));

    f.chat->sendFrame(QJsonObject{{QStringLiteral("event"), QStringLiteral("chunk")},
                                  {QStringLiteral("data"), QJsonObject{{QStringLiteral("content"), QStringLiteral("раз")}}}});
    f.chat->sendFrame(QJsonObject{{QStringLiteral("event"), QStringLiteral("chunk")},
                                  {QStringLiteral("data"), QJsonObject{{QStringLiteral("content"), QStringLiteral("два")}}}});
    // Keeps the text chunks only, so other events on the socket do not change the counts.
    auto chunks = [](const QList<SocketEvent>& events) {
      QStringList out;
      for (const SocketEvent& e : events)
        if (e.kind == SocketEvent::Kind::textChunk) out << e.text;
      return out;
    };
    QVERIFY(spinUntil([&] { return chunks(second).size() == 2; }));
    QCOMPARE(chunks(second), QStringList({"раз", "два"}));  // in order
    // Stricter than the chunk filter: the older view model got no event of any kind.
    QVERIFY(first.isEmpty());

    // Gone: the older view model does not take over.
    b.reset();
    f.chat->sendFrame(QJsonObject{{QStringLiteral("event"), QStringLiteral("chunk")},
                                  {QStringLiteral("data"), QJsonObject{{QStringLiteral("content"), QStringLiteral("три")}}}});
    // A newer view model takes the next frame on the same socket: by then the
    // one before it has been handled.
    QList<SocketEvent> third;
    auto c = f.makeViewModel();
    c->setStreamHandler(std::make_unique<RecordingStreamHandler>(&third));
    f.chat->sendFrame(QJsonObject{{QStringLiteral("event"), QStringLiteral("chunk")},
                                  {QStringLiteral("data"), QJsonObject{{QStringLiteral("content"), QStringLiteral("четыре")}}}});
    // "три" may reach the new view model as well, if it registers before that frame is delivered,
    // so this looks for "четыре" instead of comparing the whole list.
    QVERIFY(spinUntil([&] { return chunks(third).contains(QStringLiteral("четыре")); }));
    QVERIFY(first.isEmpty());
    QCOMPARE(chunks(second).size(), 2);
  }

  void organizationSwitchRunsInOrder() {
    LoggingBackend backend;
    // Chat 7 is what the service returns after the switch, while chat 1 below stands for the old
    // organization.
    backend.chats = {someChat(7)};
    ChatViewModel::Dependencies deps;
    deps.backend = &backend;
    deps.clock = &f.clock;
    deps.api = f.client.get();
    deps.cache = f.cache.get();
    deps.generationState = f.generationState.get();
    ChatViewModel vm(deps);
    backend.viewModel = &vm;
    backend.cache = f.cache.get();
    // Fills the cache, so that cached=0 in the log means it was emptied and not that it never held
    // anything. The message, active chat and generating flag set below serve the same purpose.
    f.cache->cacheChats({someChat(1)});
    vm.setActiveChat(someChat(1));
    vm.setMessages({ChatMessage{}});
    vm.setCurrentInput(QStringLiteral("черновик"));
    vm.setIsGenerating(true);
    vm.setSelectedModel(QStringLiteral("claude-opus"));
    // Drops what the setup logged; only the calls of the switch are compared.
    backend.calls.clear();

    // Has to exist before the post, or the first line of the switch would be missed.
    test::LogCapture log;
    NotificationCenter::defaultCenter().post(notifications::organizationDidChange);
    QVERIFY(spinUntil([&] { return log.contains(QStringLiteral("🏢 [ChatViewModel] Organization switch complete")); }));
    // The exact list also shows what is not called: the running generation is dropped without a
    // stopGeneration.
    QCOMPARE(backend.calls, QStringList({"disconnect(messages=0, chats=0, active=0, generating=0, cached=0)", "getChats", "connect"}));
    QCOMPARE(vm.currentInput(), QString());
    QCOMPARE(vm.chats().size(), 1);  // the new organization's list
    QCOMPARE(vm.selectedModel(), QStringLiteral("claude-opus"));  // left alone
    QVERIFY(log.lines().indexOf(QStringLiteral("🏢 [ChatViewModel] Organization changed notification received!")) >= 0);
  }

  void failedConnectShowsFailed() {
    LoggingBackend backend;
    backend.failConnect = true;
    ChatViewModel::Dependencies deps;
    deps.backend = &backend;
    deps.clock = &f.clock;
    deps.api = f.client.get();
    deps.cache = f.cache.get();
    deps.generationState = f.generationState.get();
    ChatViewModel vm(deps);
    backend.viewModel = &vm;
    test::LogCapture log;
    vm.connect();
    QVERIFY(spinUntil([&] { return vm.connectionStatus() == QLatin1String("Failed"); }));
    // The failure must be the first line since the capture began, so a new log line earlier in
    // connect() would break this check.
    QVERIFY(log.lines().first().startsWith(QStringLiteral("❌ [ChatViewModel] Failed to connect: ")));
  }

  void generationHint() {
    auto vm = f.makeViewModel();
    // Fires while nothing is generating: nothing shows.
    vm->startGenerationHintTimer();
    // The hint is due somewhere between 59 and 61 seconds: the timer has run out here, and only
    // the generating flag keeps the hint away.
    f.clock.advance(61);
    QVERIFY(!vm->generationHint());

    vm->setIsGenerating(true);
    vm->startGenerationHintTimer();
    f.clock.advance(59);
    QVERIFY(!vm->generationHint());
    // 59 + 2 = 61 seconds since the timer started, just past the due time.
    f.clock.advance(2);
    QCOMPARE(vm->generationHint(), std::optional<QString>(QStringLiteral("Это может занять время...")));
    vm->stopGenerationHintTimer();
    QVERIFY(!vm->generationHint());

    // A stop cancels the pending hint.
    vm->startGenerationHintTimer();
    // The view model is still generating here, so it is the cancelled timer and not the flag that
    // keeps the hint from showing.
    vm->stopGenerationHintTimer();
    f.clock.advance(120);
    QVERIFY(!vm->generationHint());
    // No timer is left on the fake clock, neither from the hint that fired nor from the cancelled
    // one.
    QVERIFY(f.clock.pendingDelays().isEmpty());
  }

  void modelChoice() {
    auto vm = f.makeViewModel();
    // First launch.
    QCOMPARE(vm->selectedModel(), QStringLiteral("aiplus"));
    QCOMPARE(vm->availableModels().size(), 1);
    QVERIFY(!vm->hasExtraModelsEnabled());

    QSignalSpy modelsChanged(vm.get(), &ChatViewModel::modelsChanged);
    vm->toggleExtraModel(QStringLiteral("gemini-pro"));
    vm->toggleExtraModel(QStringLiteral("claude-opus"));
    // One signal for each toggle.
    QCOMPARE(modelsChanged.count(), 2);
    QStringList ids;
    for (const auto& m : vm->availableModels()) ids << m.id;
    // The list does not follow the order of toggling: "gemini-pro" was enabled first but comes
    // last.
    QCOMPARE(ids, QStringList({"aiplus", "claude-opus", "gemini-pro"}));
    const auto stored = UserDefaults::standard().data(models::enabledExtraModelIdsKey);
    QVERIFY(stored);
    QCOMPARE(models::decodeEnabledSet(*stored), (QSet<QString>{"gemini-pro", "claude-opus"}));
    // Another window sees the same set at once.
    auto other = f.makeViewModel();
    // Neither window is rebuilt between the toggles, so the enabled set has to be shared and not
    // copied when a view model is made.
    QVERIFY(other->isExtraModelEnabled(QStringLiteral("claude-opus")));
    vm->toggleExtraModel(QStringLiteral("claude-opus"));
    QVERIFY(!other->isExtraModelEnabled(QStringLiteral("claude-opus")));

    // The choice is remembered, even an unknown id, and a new window starts with it.
    vm->setSelectedModel(QStringLiteral("retired-model"));
    // An id outside the catalog has no model info, yet it is kept and stored as it is.
    QVERIFY(!vm->selectedModelInfo());
    QCOMPARE(UserDefaults::standard().string(models::lastSelectedModelKey), std::optional<QString>("retired-model"));
    vm->setSelectedModel(QStringLiteral("grok-2"));
    QCOMPARE(f.makeViewModel()->selectedModel(), QStringLiteral("grok-2"));
    // Assigning the same value writes it again.
    UserDefaults::standard().remove(models::lastSelectedModelKey);
    // Returning early on an equal value would leave the removed key missing.
    vm->setSelectedModel(QStringLiteral("grok-2"));
    QCOMPARE(UserDefaults::standard().string(models::lastSelectedModelKey), std::optional<QString>("grok-2"));
  }

  void userFetchLeavesFreeModel() {
    auto vm = f.makeViewModel();
    vm->setSelectedModel(QStringLiteral("gpt-3.5"));
    // With no chat open, the fetch moves the choice from "gpt-3.5" to "aiplus".
    test::wait(vm->fetchCurrentUser());
    QVERIFY(vm->user());
    QCOMPARE(vm->selectedModel(), QStringLiteral("aiplus"));

    // With a chat open the choice stays.
    vm->setSelectedModel(QStringLiteral("gpt-3.5"));
    vm->setActiveChat(someChat(5));
    test::wait(vm->fetchCurrentUser());
    QCOMPARE(vm->selectedModel(), QStringLiteral("gpt-3.5"));
  }

  void chatListOperations() {
    const qint64 a = f.chat->addChat(QStringLiteral("Первый"))[QStringLiteral("id")].toInteger();
    const qint64 b = f.chat->addChat(QStringLiteral("Второй"))[QStringLiteral("id")].toInteger();
    const qint64 c = f.chat->addChat(QStringLiteral("Третий"))[QStringLiteral("id")].toInteger();
    auto vm = f.makeViewModel();
    test::wait(vm->loadChats());
    QCOMPARE(vm->chats().size(), 3);

    // A favourite moves to the top.
    test::wait(vm->toggleFavorite(vm->chats().at(vm->chatsModel()->indexOfId(c))));
    QCOMPARE(vm->chats().first().id, c);
    QVERIFY(vm->chats().first().isFavorite);

    // A rename changes the row in place and the open chat.
    vm->setActiveChat(vm->chats().at(vm->chatsModel()->indexOfId(b)));
    const int rowBefore = vm->chatsModel()->indexOfId(b);
    test::wait(vm->renameChat(*vm->activeChat(), QStringLiteral("Переименован")));
    QCOMPARE(vm->chatsModel()->indexOfId(b), rowBefore);
    QCOMPARE(vm->activeChat()->name, QStringLiteral("Переименован"));
    // The new name has reached the server too, not just the row and the open chat.
    QCOMPARE(chatOf(b).value(QStringLiteral("name")).toString(), QStringLiteral("Переименован"));

    // Deleting another chat leaves the transcript; deleting the open one empties it.
    vm->setMessages({ChatMessage{}});
    // Declared before the context object, so the list the observer appends to is destroyed after
    // it.
    QList<QVariantMap> deleted;
    QObject context;
    NotificationCenter::defaultCenter().observe(notifications::projectChatDeleted, &context,
                                                [&](const Notification& n) { deleted << n.userInfo; });
    test::wait(vm->deleteChat(vm->chats().at(vm->chatsModel()->indexOfId(a))));
    QVERIFY(vm->hasActiveChat());
    QCOMPARE(vm->messages().size(), 1);
    test::wait(vm->deleteChat(*vm->activeChat()));
    QVERIFY(!vm->hasActiveChat());
    QVERIFY(vm->messages().isEmpty());
    QCOMPARE(vm->chats().size(), 1);
    // Notices are waited for, one for each successful delete, and arrive in the order of the
    // deletes: a, then b.
    QVERIFY(spinUntil([&] { return deleted.size() == 2; }));
    QCOMPARE(deleted.at(0).value(QStringLiteral("chatId")).toLongLong(), a);
    QCOMPARE(deleted.at(1).value(QStringLiteral("chatId")).toLongLong(), b);

    // A failure changes nothing.
    test::LogCapture log;
    Chat gone = someChat(424242);
    test::wait(vm->deleteChat(gone));
    QCOMPARE(vm->chats().size(), 1);
    QVERIFY(log.lines().last().startsWith(QStringLiteral("❌ [ChatViewModel] Error deleting chat: ")));
  }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc file has to be included below, after
// the class.
ZORVA_TEST_MAIN(ChatViewModelLifecycleTest)
#include "tst_chatviewmodel_lifecycle.moc"
