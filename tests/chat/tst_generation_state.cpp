// The stored generation record and the recovery check, with the chat service
// on a fake transport and clock (sleeps take no time) and the stand-in
// answering the message count.
#include "ChatServiceStandIn.h"
#include "ChatTestSupport.h"
#include "StandInServer.h"
#include "api/APIClient.h"
#include "chat/ChatService.h"
#include "chat/GenerationStateManager.h"
#include "platform/AppInfo.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QJsonArray>

using namespace zorva;
using namespace zorva::test;
using K = RecoveryResult::Kind;

Q_DECLARE_METATYPE(zorva::RecoveryResult::Kind)

class GenerationStateTest : public QObject {
  Q_OBJECT

  std::unique_ptr<standin::StandInServer> server;
  std::unique_ptr<standin::ChatServiceStandIn> chat;
  std::unique_ptr<APIClient> client;
  FakeClock clock;
  // Shared with the factory, which the service owns after init(), so tests can still reach
  // transports made later. The QPointers turn null once a transport is deleted.
  std::shared_ptr<QList<QPointer<FakeTransport>>> made;
  std::unique_ptr<ChatService> service;
  std::unique_ptr<GenerationStateManager> manager;
  qint64 chatId = 0;

  // Replaces the chat's messages with `count` minimal ones, ids 1 to count. Their content is alike
  // because the recovery tests depend on the number alone.
  void setServerMessages(int count) {
    QJsonArray messages;
    for (int i = 0; i < count; ++i)
      messages.append(QJsonObject{{QStringLiteral("id"), i + 1}, {QStringLiteral("createdAt"), QStringLiteral("t")},
                                  {QStringLiteral("chatId"), chatId}, {QStringLiteral("role"), QStringLiteral("user")},
                                  {QStringLiteral("usageTokens"), 0}});
    chat->setMessages(chatId, messages);
  }

  // Counts requests for this chat's messages, which shows whether the REST fallback ran.
  int messageRequests() const {
    return static_cast<int>(server->requestsTo(QStringLiteral("/chats/%1/messages").arg(chatId)).size());
  }

  // Runs the check, moving the fake clock to each timer as it falls due.
  RecoveryResult recoverDrivingClock() {
    // The coroutine holds its own reference to the result, so if the loop below gives up first, a
    // late finish still writes to live memory instead of a dead stack frame.
    auto state = std::make_shared<std::optional<RecoveryResult>>();
    auto& result = *state;
    // Captures nothing on purpose: parameters are copied into the coroutine frame, while captures
    // would stay in the lambda object.
    auto run = [](GenerationStateManager* m, ChatService* s, std::shared_ptr<std::optional<RecoveryResult>> out) -> QCoro::Task<void> {
      *out = co_await m->recoverIfNeeded(*s);
    };
    [[maybe_unused]] auto task = run(manager.get(), service.get(), state);
    QElapsedTimer timer;
    timer.start();
    while (!result && timer.elapsed() < 10000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      const auto delays = clock.pendingDelays();
      if (!delays.isEmpty() && server->requests().size() >= 1) clock.advance(delays.first());
    }
    // Giving up also yields K::failed, so a test that expects a failure must look at the reason or
    // the log as well as the kind.
    return result.value_or(RecoveryResult{K::failed, 0, QStringLiteral("did not finish")});
  }

 private Q_SLOTS:
  void init() {
    // The store is shared by the test functions, so a record left by an earlier one would
    // otherwise be recovered here.
    UserDefaults::standard().remove(GenerationStateManager::userDefaultsKey);
    server = std::make_unique<standin::StandInServer>();
    QVERIFY(server->listen());
    chat = std::make_unique<standin::ChatServiceStandIn>(*server);
    chatId = chat->addChat(QStringLiteral("Картинки")).value(QStringLiteral("id")).toInteger();
    client = std::make_unique<APIClient>(AppInfo(QJsonObject{{QStringLiteral("ZorvaAPIBaseURL"), server->apiBaseURL()}}),
                                         SecretStore::system(), UserDefaults::standard());
    client->setAuthToken(QStringLiteral("token-A"));
    auto factory = std::make_unique<FakeTransportFactory>();
    // Copied before the factory is moved into the service; after the move `factory` is null.
    made = factory->made;
    service = std::make_unique<ChatService>(*client, std::move(factory), clock);
    manager = std::make_unique<GenerationStateManager>(UserDefaults::standard(), clock);
  }

  void cleanup() {
    manager.reset();
    service.reset();
    client.reset();
    chat.reset();
    server.reset();
  }

  void record() {
    test::LogCapture log;
    manager->markStarted(4182, 6, QStringLiteral("image"), std::nullopt);
    QVERIFY(log.lines().contains(QStringLiteral("📌 [GenerationState] Marked started: chatId=4182, type=image, msgCount=6")));
    const QByteArray stored = *UserDefaults::standard().data(GenerationStateManager::userDefaultsKey);
    const QJsonObject o = QJsonDocument::fromJson(stored).object();
    // A missing name leaves the key out altogether instead of storing null.
    QVERIFY(!o.contains(QStringLiteral("chatName")));
    // The stored time counts seconds from the reference date, so the offset is subtracted from the
    // clock's value.
    QCOMPARE(o.value(QStringLiteral("startedAt")).toDouble(), clock.now() - GenerationStateManager::referenceDateOffset);
    const auto pending = manager->getPending();
    QVERIFY(pending);
    QCOMPARE(pending->chatId, 4182);
    QVERIFY(!pending->chatName);
    // Starting again replaces the earlier record; there is one slot, and a negative chat id is
    // accepted.
    manager->markStarted(-1, 2, QStringLiteral("text"), QStringLiteral("Новая"));
    QCOMPARE(manager->getPending()->chatName, QStringLiteral("Новая"));
    log.clear();
    manager->markCompleted();
    // Completing with nothing pending is harmless and still writes its log line, hence the count
    // of 2.
    manager->markCompleted();
    QCOMPARE(log.lines().count(QStringLiteral("📌 [GenerationState] Marked completed")), 2);
    QVERIFY(!manager->getPending());
  }

  void undecodableRecordIsLeftAlone() {
    // Valid JSON that lacks fields of the record. getPending() must report nothing yet leave the
    // bytes in place, and recovery must treat it as no record.
    UserDefaults::standard().set(GenerationStateManager::userDefaultsKey, QByteArray("{\"chatId\":1}"));
    QVERIFY(!manager->getPending());
    QVERIFY(UserDefaults::standard().data(GenerationStateManager::userDefaultsKey));
    QCOMPARE(recoverDrivingClock().kind, K::nothingToRecover);
  }

  void nothingToRecoverLogsNothing() {
    test::LogCapture log;
    QCOMPARE(recoverDrivingClock().kind, K::nothingToRecover);
    QVERIFY(log.lines().isEmpty());
  }

  void staleThreshold_data() {
    QTest::addColumn<double>("age");
    QTest::addColumn<bool>("stale");
    // The boundary is exclusive: exactly 600 s is still fresh, and a millisecond more is stale.
    QTest::newRow("600 s") << 600.0 << false;
    QTest::newRow("600.001 s") << 600.001 << true;
  }
  void staleThreshold() {
    QFETCH(double, age);
    QFETCH(bool, stale);
    manager->markStarted(chatId, 1, QStringLiteral("text"), std::nullopt);
    clock.advance(age);
    QCOMPARE(manager->isStale(*manager->getPending()), stale);
    // The fresh row ends here, since recovery would go on to the connection steps that other tests
    // cover.
    if (!stale) return;
    test::LogCapture log;
    const RecoveryResult result = recoverDrivingClock();
    QCOMPARE(result.kind, K::failed);
    QCOMPARE(result.reason, QStringLiteral("Generation timed out"));
    QVERIFY(!manager->getPending());
    QVERIFY(log.lines().contains(QStringLiteral("🔄 [GenerationState] Stale generation (>10min), clearing")));
    // A stale record is dropped without asking the service for messages.
    QCOMPARE(messageRequests(), 0);
  }

  void streamEndsDuringConnectedWait() {
    [[maybe_unused]] auto connecting = service->connect();
    QVERIFY(spinUntil([&] { return !made->isEmpty(); }));
    // Opening the transport makes the service count as connected, so the check takes the 3 s
    // replay wait instead of reconnecting.
    made->last()->emitOpened();
    manager->markStarted(chatId, 2, QStringLiteral("text"), std::nullopt);
    clock.advance(12.5);
    std::optional<RecoveryResult> result;
    test::LogCapture log;
    auto run = [&]() -> QCoro::Task<void> { result = co_await manager->recoverIfNeeded(*service); };
    [[maybe_unused]] auto task = run();
    // Can be checked at once, because the coroutine runs inside the call until its first
    // suspension. The 12.5 s advance above gives the age of 12.500s.
    QVERIFY(log.lines().contains(QStringLiteral("🔄 [GenerationState] Recovery check: chatId=%1, type=text, age=12.500s").arg(chatId)));
    QVERIFY(log.lines().contains(QStringLiteral("🔄 [GenerationState] WebSocket connected, waiting 3s for replay...")));
    // Two of the three seconds pass without a result. The record is then cleared, and the last
    // second lets the check find it gone, which it reads as a resumed stream.
    clock.advance(2);
    QVERIFY(!result);
    manager->markCompleted();  // the replayed stream ended
    clock.advance(1);
    QVERIFY(spinUntil([&] { return result.has_value(); }));
    QCOMPARE(result->kind, K::streamResumed);
    QVERIFY(log.lines().contains(QStringLiteral("🔄 [GenerationState] Stream resumed via WebSocket replay")));
    QCOMPARE(messageRequests(), 0);
  }

  void outcomesAfterReconnectGivesUp_data() {
    QTest::addColumn<int>("local");
    QTest::addColumn<int>("server");
    QTest::addColumn<K>("kind");
    QTest::addColumn<QString>("line");
    QTest::newRow("same count") << 5 << 5 << K::stillInProgress
                                << QStringLiteral("🔄 [GenerationState] Same message count (5), still in progress");
    // Only a larger count means completion, so 3 against 5 is still in progress. The logged number
    // is the service's, not the local one.
    QTest::newRow("fewer on the service") << 5 << 3 << K::stillInProgress
                                          << QStringLiteral("🔄 [GenerationState] Same message count (3), still in progress");
    QTest::newRow("more on the service") << 5 << 7 << K::completedWhileAway
                                         << QStringLiteral("🔄 [GenerationState] Server has 7 messages vs 5 local - completed while away!");
  }
  void outcomesAfterReconnectGivesUp() {
    QFETCH(int, local);
    QFETCH(int, server);
    QFETCH(K, kind);
    QFETCH(QString, line);
    // `server` is the fetched count here and hides the member of the same name;
    // setServerMessages() and messageRequests() still use the member.
    setServerMessages(server);
    manager->markStarted(chatId, local, QStringLiteral("image"), std::nullopt);
    test::LogCapture log;
    // No transport is ever opened, so the reconnect runs out its 5 s and the check falls back to
    // REST.
    const RecoveryResult result = recoverDrivingClock();
    QCOMPARE(result.kind, kind);
    QVERIFY(log.lines().contains(QStringLiteral("🔄 [GenerationState] WebSocket not connected, attempting reconnect...")));
    QVERIFY(log.lines().contains(QStringLiteral("🔌 [ChatService] reconnectAndWait: timed out after 5s")));
    QVERIFY(log.lines().contains(QStringLiteral("🔄 [GenerationState] No WebSocket replay, trying REST fallback...")));
    QVERIFY2(log.lines().contains(line), qPrintable(log.lines().join(QLatin1Char('\n'))));
    QCOMPARE(messageRequests(), 1);
    if (kind == K::completedWhileAway) {
      QCOMPARE(result.serverMessageCount, server);
      // Completion clears the record, while a generation still in progress keeps it for a later
      // check.
      QVERIFY(!manager->getPending());
    } else {
      QVERIFY(manager->getPending());
    }
  }

  void streamResumedAfterReconnect() {
    manager->markStarted(chatId, 1, QStringLiteral("text"), std::nullopt);
    std::optional<RecoveryResult> result;
    auto run = [&]() -> QCoro::Task<void> { result = co_await manager->recoverIfNeeded(*service); };
    [[maybe_unused]] auto task = run();
    // Waits until the reconnect has asked a transport to open, as there is nothing to answer
    // before that.
    QVERIFY(spinUntil([&] { return !made->isEmpty() && made->last()->openCalled; }));
    test::LogCapture log;
    made->last()->emitOpened();  // the wait ends early
    QVERIFY(spinUntil([&] { return log.contains(QStringLiteral("🔌 [ChatService] reconnectAndWait: connected=true")); }));
    test::deliverQueued();
    // Stands for the replayed stream ending; the 5 s that follow run out the remaining wait, and
    // no REST request may be made.
    manager->markCompleted();
    clock.advance(5);
    QVERIFY(spinUntil([&] { return result.has_value(); }));
    QCOMPARE(result->kind, K::streamResumed);
    QCOMPARE(messageRequests(), 0);
  }

  void failingRequestKeepsTheRecord() {
    manager->markStarted(-1, 1, QStringLiteral("text"), std::nullopt);  // a chat that never got created
    test::LogCapture log;
    const RecoveryResult result = recoverDrivingClock();
    QCOMPARE(result.kind, K::failed);
    QVERIFY(!result.reason.isEmpty());
    QVERIFY(log.contains(QStringLiteral("❌ [GenerationState] REST fallback failed: ")));
    // Unlike a stale record, one whose check failed is kept, so recovery can be tried again.
    QVERIFY(manager->getPending());
  }
};

ZORVA_TEST_MAIN(GenerationStateTest)
#include "tst_generation_state.moc"
