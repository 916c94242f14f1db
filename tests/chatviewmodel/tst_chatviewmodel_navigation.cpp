// Opening chats against the stand-in: the cached list at start, cached
// messages first and the fresh ones after, a reply that comes back after the
// user moved on, a streaming chat left and re-entered, and the recovery of a
// generation that ended while the app was away.
#include "ChatViewModelTestSupport.h"

using namespace zorva;
using namespace zorva::test;

namespace {

Chat chatRecord(qint64 id, const QString& updatedAt, bool favorite, const QString& mode = QStringLiteral("aiplus")) {
  Chat c;
  c.id = id;
  c.name = QStringLiteral("Чат %1").arg(id);
  c.mode = mode;
  c.createdAt = updatedAt;
  c.updatedAt = updatedAt;
  c.userId = QStringLiteral("user-1");
  c.isFavorite = favorite;
  return c;
}

ChatMessage textMessage(qint64 id, qint64 chatId, ChatMessage::Role role, const QString& text) {
  ChatMessage m;
  m.id = id;
  m.chatId = chatId;
  m.role = role;
  m.createdAt = QStringLiteral("2025-01-01T00:00:00Z");
  m.content = QList<MessageContent>{MessageContent::text(text)};
  return m;
}

}  // namespace

class ChatViewModelNavigationTest : public QObject {
  Q_OBJECT
  ScreenFixture f;
  QList<SocketEvent> events;

  std::unique_ptr<ChatViewModel> makeViewModel() {
    auto vm = f.makeViewModel();
    vm->setStreamHandler(std::make_unique<RecordingStreamHandler>(&events));
    return vm;
  }
  // A chat on the stand-in with two messages; returns it as the client sees it.
  Chat serverChat(const QString& name, const QString& mode = QStringLiteral("aiplus")) {
    const QJsonObject o = f.chat->addChat(name, mode);
    const qint64 id = o.value(QStringLiteral("id")).toInteger();
    f.chat->setMessages(id, QJsonArray{ScreenFixture::message(id * 10 + 1, id, QStringLiteral("user"), ScreenFixture::text(name + " ?")),
                                       ScreenFixture::message(id * 10 + 2, id, QStringLiteral("ai"), ScreenFixture::text(name + " !"))});
    return json::decode<Chat>(o);
  }

 private Q_SLOTS:
  void init() {
    events.clear();
    UserDefaults::standard().remove(models::lastSelectedModelKey);
    QVERIFY(f.start());
  }
  void cleanup() { f.stop(); }

  void warmStartFromCache() {
    f.cache->cacheChats({chatRecord(1, "2025-01-01T00:00:00Z", false), chatRecord(2, "2025-01-03T00:00:00Z", false),
                         chatRecord(3, "2025-01-02T00:00:00Z", true)});
    test::LogCapture log;
    auto vm = makeViewModel();
    QCOMPARE(vm->chats().size(), 3);
    QCOMPARE(vm->chats().at(0).id, 3);
    QCOMPARE(vm->chats().at(1).id, 2);
    QVERIFY(log.contains(QStringLiteral("⚡ [ChatViewModel] Loaded 3 chats from cache instantly")));
    // Nothing on the network at construction: a load asked for now goes the
    // same way, and one sent before would be there ahead of it.
    QVERIFY(f.server->requests().isEmpty());
    test::wait(vm->loadChats());
    QCOMPARE(f.server->requests().size(), 1);
    QCOMPARE(f.server->requests().first().endpoint, QStringLiteral("/chats"));
  }

  // A new run: the list an earlier run stored is read off the window's
  // thread and shows when it arrives.
  void warmStartFromAnEarlierRun() {
    f.cache->cacheChats({chatRecord(901, "2025-01-01T00:00:00Z", false), chatRecord(902, "2025-01-03T00:00:00Z", false)});
    QVERIFY(f.cache->flushWrites());
    f.cache = std::make_unique<DataCacheManager>(UserDefaults::standard(), f.clock);
    // A long transcript to write first: the stored list's reading cannot
    // have ended while the view model is made.
    QList<ChatMessage> transcript;
    for (int i = 0; i < 20000; ++i) transcript << textMessage(i + 1, 77, ChatMessage::Role::user, QStringLiteral("строка"));
    f.cache->cacheMessages(transcript, 77);
    auto vm = makeViewModel();
    QVERIFY(vm->chats().isEmpty());  // nothing was read on this thread
    // The transcript's write and the reading behind it take as long as the
    // machine needs; only the hand-over to this thread is waited for below.
    QVERIFY(f.cache->flushWrites(120000));
    QVERIFY(spinUntil([&] { return vm->chats().size() == 2; }));
    QCOMPARE(vm->chats().first().id, 902);
  }

  void loadDataFetchesUserChatsAndConnects() {
    serverChat(QStringLiteral("Первый"));
    auto vm = makeViewModel();
    test::wait(vm->loadData());
    QVERIFY(vm->user());
    QCOMPARE(vm->chats().size(), 1);
    QCOMPARE(f.cache->getCachedChats()->size(), 1);
    QVERIFY(spinUntil([&] { return vm->connectionStatus() == QLatin1String("Connected"); }));
  }

  void selectShowsCacheThenFresh_data() {
    QTest::addColumn<bool>("bare");
    QTest::addColumn<bool>("onDiskOnly");
    QTest::newRow("data object") << false << false;
    QTest::newRow("bare array") << true << false;
    QTest::newRow("stored by an earlier run") << false << true;
  }
  void selectShowsCacheThenFresh() {
    QFETCH(bool, bare);
    QFETCH(bool, onDiskOnly);
    f.storage->setBareMessageReplies(bare);
    const Chat chat = serverChat(QStringLiteral("Заметки"), QStringLiteral("claude-opus"));
    const QList<ChatMessage> cached{textMessage(1, chat.id, ChatMessage::Role::user, QStringLiteral("старое"))};
    f.cache->cacheMessages(cached, chat.id);
    if (onDiskOnly) {
      // A new run: nothing in memory, the transcript is read off the window's thread.
      QVERIFY(f.cache->flushWrites());
      f.cache = std::make_unique<DataCacheManager>(UserDefaults::standard(), f.clock);
    }
    f.storage->delayMessages(chat.id, 300);
    auto vm = makeViewModel();

    auto task = vm->selectChat(chat);
    // At once: the cached messages, the chat, its model (a transcript read
    // from disk as soon as it is decoded, long before the fetch).
    if (onDiskOnly) QVERIFY(test::spinUntil([&] { return vm->activeChat().has_value(); }));
    QCOMPARE(vm->messages(), cached);
    QCOMPARE(vm->activeChat()->id, chat.id);
    QCOMPARE(vm->selectedModel(), QStringLiteral("claude-opus"));
    test::wait(std::move(task));
    QCOMPARE(vm->messages().size(), 2);
    QCOMPARE(vm->messages().at(1).text(), QStringLiteral("Заметки !"));
    QCOMPARE(f.cache->getCachedMessages(chat.id)->size(), 2);
  }

  void unknownModeKeepsModel() {
    const Chat chat = serverChat(QStringLiteral("Старый"), QStringLiteral("gpt-4o-legacy"));
    auto vm = makeViewModel();
    vm->setSelectedModel(QStringLiteral("gemini-pro"));
    test::LogCapture log;
    test::wait(vm->selectChat(chat));
    QCOMPARE(vm->selectedModel(), QStringLiteral("gemini-pro"));
    QVERIFY(log.contains(QStringLiteral("⚠️ [ChatViewModel] Chat mode 'gpt-4o-legacy' not found in models catalog")));
  }

  void lateReplyOnlyWritesCache() {
    const Chat slow = serverChat(QStringLiteral("Медленный"));
    const Chat quick = serverChat(QStringLiteral("Быстрый"));
    f.storage->delayMessages(slow.id, 400);
    auto vm = makeViewModel();
    auto first = vm->selectChat(slow);
    test::wait(vm->selectChat(quick));
    test::wait(std::move(first));
    QCOMPARE(vm->activeChat()->id, quick.id);
    QCOMPARE(vm->messages().at(0).text(), QStringLiteral("Быстрый ?"));
    QCOMPARE(f.cache->getCachedMessages(slow.id)->at(0).text(), QStringLiteral("Медленный ?"));
  }

  void streamingChatIsParkedAndRestored() {
    const Chat a = serverChat(QStringLiteral("Пишет"));
    const Chat b = serverChat(QStringLiteral("Другой"));
    auto vm = makeViewModel();
    test::wait(vm->selectChat(a));
    vm->setIsGenerating(true);
    const QList<ChatMessage> streaming = vm->messages();

    test::wait(vm->selectChat(b));
    QVERIFY(!vm->isGenerating());
    QCOMPARE(vm->activeGenerationChats().value(a.id), streaming);

    test::LogCapture log;
    test::wait(vm->selectChat(a));
    QVERIFY(vm->isGenerating());
    QCOMPARE(vm->messages(), streaming);
    QVERIFY(!vm->activeGenerationChats().contains(a.id));
    QVERIFY(log.contains(QStringLiteral("⏳ [ChatViewModel] Skipping message refresh — streaming in progress")));

    // A new chat stops showing it as generating but sends no abort.
    vm->createChat();
    QVERIFY(!vm->isGenerating());
    QVERIFY(!vm->hasActiveChat());
    QVERIFY(vm->messages().isEmpty());
    // A stop sent now reaches the service after any frame the new chat sent.
    test::wait(vm->selectChat(b));
    vm->setIsGenerating(true);
    vm->stopGeneration();
    QVERIFY(spinUntil([&] {
      for (const QJsonObject& frame : f.chat->receivedFrames())
        if (frame.value(QStringLiteral("event")).toString() == QLatin1String("abort")) return true;
      return false;
    }));
    qsizetype aborts = 0;
    for (const QJsonObject& frame : f.chat->receivedFrames())
      aborts += frame.value(QStringLiteral("event")).toString() == QLatin1String("abort");
    QCOMPARE(aborts, 1);
  }

  void prefetchOfRecentChats() {
    QList<Chat> made;
    for (int i = 0; i < 6; ++i) made << serverChat(QStringLiteral("Чат %1").arg(i));
    auto vm = makeViewModel();
    test::wait(vm->loadChats());
    const qint64 fresh = vm->chats().at(1).id;
    f.cache->cacheMessages({}, fresh);  // fetched just now
    f.server->clearRequests();
    int projectLoads = 0;
    test::LogCapture log;
    vm->prefetchRelatedData([&]() -> QCoro::Task<void> {
      ++projectLoads;
      co_return;
    });
    QVERIFY(spinUntil([&] { return log.contains(QStringLiteral("🔮 [ChatViewModel] Prefetch complete")); }));
    QCOMPARE(projectLoads, 1);  // the projects were never fetched: stale
    QStringList fetched;
    for (const auto& r : f.server->requests()) fetched << r.endpoint;
    QStringList expected;
    for (int i = 0; i < 5; ++i)
      if (vm->chats().at(i).id != fresh) expected << QStringLiteral("/chats/%1/messages").arg(vm->chats().at(i).id);
    QCOMPARE(fetched, expected);
    QCOMPARE(f.cache->getCachedMessages(vm->chats().at(0).id)->size(), 2);
  }

  void navigateToUnknownChatClearsNotice() {
    auto vm = makeViewModel();
    vm->setCompletedInOtherChat(ChatViewModel::CompletedInOtherChat{5, QStringLiteral("Чат")});
    test::wait(vm->navigateToChat(987654));
    QVERIFY(!vm->completedInOtherChat());
    QVERIFY(!vm->hasActiveChat());
  }

  void newChatInProject() {
    auto vm = makeViewModel();
    vm->setCurrentInput(QStringLiteral("черновик"));
    vm->createChatInProject(77, QStringLiteral("Проект"));
    QCOMPARE(vm->activeProjectId(), std::optional<qint64>(77));
    QCOMPARE(vm->currentInput(), QString());
    QVERIFY(vm->shouldFocusInput());
    vm->setCurrentInput(QStringLiteral("Привет"));
    test::wait(vm->sendMessage());
    QJsonObject frame;
    QVERIFY(spinUntil([&] {
      for (const QJsonObject& fr : f.chat->receivedFrames())
        if (fr.value(QStringLiteral("event")).toString() == QLatin1String("create")) frame = fr;
      return !frame.isEmpty();
    }));
    QCOMPARE(frame.value(QStringLiteral("data")).toObject().value(QStringLiteral("projectId")).toInteger(), 77);
    // The pending record: no chat yet, no messages counted.
    const auto pending = f.generationState->getPending();
    QVERIFY(pending);
    QCOMPARE(pending->chatId, -1);
    QCOMPARE(pending->lastMessageCount, 0);
    QCOMPARE(pending->type, QStringLiteral("text"));
  }

  void recoveryOfGenerationFinishedInAnotherChat() {
    const Chat away = serverChat(QStringLiteral("Фоновый"));
    auto vm = makeViewModel();
    f.generationState->markStarted(away.id, 1, QStringLiteral("text"), std::nullopt);

    test::LogCapture log;
    auto task = vm->recoverFromBackground();
    QVERIFY(vm->isRecovering());
    auto second = vm->recoverFromBackground();  // while the first waits
    QVERIFY(log.contains(QStringLiteral("🔄 [ChatViewModel] Recovery already in progress, skipping")));
    QVERIFY(spinUntil([&] {
      f.clock.advance(1);
      return !vm->isRecovering();
    }, 10000));
    test::wait(std::move(task));
    QVERIFY(log.contains(QStringLiteral("🔄 [ChatViewModel] Generation completed while away, fetching messages...")));
    // Not open here and not in the list: the notice falls back to "Chat".
    QCOMPARE(vm->completedInOtherChat(), (std::optional<ChatViewModel::CompletedInOtherChat>({away.id, QStringLiteral("Chat")})));
    QVERIFY(!f.generationState->getPending());
    f.clock.advance(5.1);
    QVERIFY(!vm->completedInOtherChat());
  }

  void recoveryReloadsOpenChat() {
    const Chat open = serverChat(QStringLiteral("Открытый"));
    auto vm = makeViewModel();
    vm->setActiveChat(open);
    vm->setIsGenerating(true);
    vm->setCurrentToolStatus(QStringLiteral("Думаю..."));
    f.generationState->markStarted(open.id, 1, QStringLiteral("text"), open.name);
    auto task = vm->recoverFromBackground();
    QVERIFY(spinUntil([&] {
      f.clock.advance(1);
      return !vm->isRecovering();
    }, 10000));
    test::wait(std::move(task));
    QCOMPARE(vm->messages().size(), 2);
    QVERIFY(!vm->isGenerating());
    QVERIFY(!vm->currentToolStatus());
    QCOMPARE(f.cache->getCachedMessages(open.id)->size(), 2);
    QVERIFY(!f.generationState->getPending());
  }
};

ZORVA_TEST_MAIN(ChatViewModelNavigationTest)
#include "tst_chatviewmodel_navigation.moc"
