// The chat socket's connection state machine with a fake transport and a fake
// clock: back-off with its jitter, the queue, stale callbacks, the heartbeat
// and the wait for a reconnect. The ticket comes from the real stand-in.
#include "ChatServiceStandIn.h"
#include "ChatTestSupport.h"
#include "StandInServer.h"
#include "api/APIClient.h"
#include "chat/ChatService.h"
#include "platform/AppInfo.h"
#include "platform/NotificationCenter.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QUrlQuery>

using namespace zorva;
using namespace zorva::test;

// Every test gets its own server, client, clock and service from init() and then plays the other
// end of the socket by hand. A connect first fetches a ticket over real HTTP and then makes a
// FakeTransport, on which the test emits opened, text, pong, closed or failed. Two kinds of time
// are in play: spinUntil() runs the event loop until real replies have arrived, while back-off,
// heartbeat and time limits move only with clock->advance(). A test therefore waits for the
// transport or the scheduled timer first and advances the clock second. The results are read from
// the frames sent, the recorded events and statuses, and the log.
class ChatConnectionTest : public QObject {
  Q_OBJECT

  std::unique_ptr<standin::StandInServer> server;
  // Built on the server above and so must go before it. cleanup() and the member order both see to
  // that.
  std::unique_ptr<standin::ChatServiceStandIn> chat;
  std::unique_ptr<APIClient> client;
  // The service holds on to this clock, so it has to outlive the service. cleanup() destroys the
  // service before init() puts a new clock here.
  std::unique_ptr<FakeClock> clock;
  // Shared with the factory, which is moved into the service. This copy is how the test still
  // reaches the transports made later.
  std::shared_ptr<QList<QPointer<FakeTransport>>> made;
  std::unique_ptr<ChatService> service;
  // The callbacks set in init() are bound to this object's lifetime. receiverRules shows that a
  // destroyed receiver gets nothing.
  std::unique_ptr<QObject> receiver;
  QList<SocketEvent> events;
  QStringList statuses;

  // Null when no transport has been made and also when the service has deleted the last one, since
  // the list holds guarded pointers.
  FakeTransport* latest() const { return made->isEmpty() ? nullptr : made->last().data(); }

  // connect() and wait until it has made a transport (the ticket is a real request).
  FakeTransport* connectAndWaitForTransport() {
    // The list only grows, so comparing its size finds a new transport even when an older one is
    // still there.
    const auto before = made->size();
    [[maybe_unused]] auto task = service->connect();
    // Gives null when no transport appears in time. Callers check the pointer with QVERIFY before
    // using it.
    if (!spinUntil([&] { return made->size() > before; })) return nullptr;
    return latest();
  }

  FakeTransport* openConnection() {
    FakeTransport* t = connectAndWaitForTransport();
    if (t) t->emitOpened();
    return t;
  }

  // Counts the real ticket requests, which is how the tests tell one connection attempt from
  // several.
  int ticketRequests() const { return static_cast<int>(server->requestsTo(QStringLiteral("/sockets/ticket")).size()); }

 private Q_SLOTS:
  void init() {
    // The defaults are shared by the whole process, so an organization chosen elsewhere would
    // otherwise carry over into this client.
    UserDefaults::standard().remove(APIClient::currentOrganizationKey);
    server = std::make_unique<standin::StandInServer>();
    QVERIFY(server->listen());
    chat = std::make_unique<standin::ChatServiceStandIn>(*server);
    client = std::make_unique<APIClient>(AppInfo(QJsonObject{{QStringLiteral("ZorvaAPIBaseURL"), server->apiBaseURL()}}),
                                         SecretStore::system(), UserDefaults::standard());
    client->setAuthToken(QStringLiteral("token-A"));
    clock = std::make_unique<FakeClock>();
    auto factory = std::make_unique<FakeTransportFactory>();
    // Taken before the factory is moved away on the next line. Afterwards the test could no longer
    // reach the list.
    made = factory->made;
    service = std::make_unique<ChatService>(*client, std::move(factory), *clock);
    receiver = std::make_unique<QObject>();
    events.clear();
    statuses.clear();
    service->setEventReceiver(
        receiver.get(), [this](const SocketEvent& e) { events.append(e); }, [this](const QString& s) { statuses.append(s); });
  }

  void cleanup() {
    service.reset();
    client.reset();
    chat.reset();
    server.reset();
  }

  void handshakeRequest() {
    FakeTransport* t = connectAndWaitForTransport();
    QVERIFY(t);
    QVERIFY(t->openCalled);
    const QUrl url = t->request.url();
    QCOMPARE(url.scheme(), QStringLiteral("ws"));  // the loopback stand-in; see socketAddress
    QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(url.port(), int(server->port()));
    QCOMPARE(url.path(), QStringLiteral("/ws/v1/chats"));
    // "&", "+" and "=" of the ticket stay inside the one query value.
    QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("ticket"), QUrl::FullyDecoded), chat->issuedTickets().last());
    // An unescaped "&" in the ticket would split it into a second item, so the count of one shows
    // that it was encoded.
    QCOMPARE(QUrlQuery(url).queryItems().size(), 1);
    QCOMPARE(t->request.rawHeader("Origin"), QByteArray("https://127.0.0.1"));
    QCOMPARE(t->request.rawHeader("Authorization"), QByteArray("Bearer token-A"));
    // A transport that exists but has not reported opened counts as connecting. Only the opened
    // signal turns that into connected.
    QVERIFY(!service->getIsConnected());
    QVERIFY(service->isConnecting());
    t->emitOpened();
    QVERIFY(service->getIsConnected());
    QCOMPARE(statuses, QStringList{QStringLiteral("Connected")});
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].kind, SocketEvent::Kind::connected);
  }

  void socketAddress_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("override");
    QTest::addColumn<QString>("expected");
    QTest::newRow("service") << "https://api.zorva.net/api/v1" << "" << "wss://api.zorva.net";
    QTest::newRow("loopback http") << "http://127.0.0.1:8123/api/v1" << "" << "ws://127.0.0.1:8123";
    // Any other host gets wss even when the base says http, and the port 80 that belonged to plain
    // http is left out.
    QTest::newRow("remote http stays wss") << "http://example.org:80/api/v1" << "" << "wss://example.org";
    // The trailing slash is removed. Otherwise joining it with the path would give
    // "//ws/v1/chats".
    QTest::newRow("override") << "https://api.zorva.net/api/v1" << "ws://127.0.0.1:9/" << "ws://127.0.0.1:9";
    // An override with a scheme that is not a socket's is ignored, and the address is worked out
    // from the base as if none had been given.
    QTest::newRow("override not a socket address") << "https://api.zorva.net/api/v1" << "ftp://x" << "wss://api.zorva.net";
  }
  void socketAddress() {
    QFETCH(QString, base);
    QFETCH(QString, override);
    QFETCH(QString, expected);
    QCOMPARE(ChatService::socketBaseURL(base, QUrl(base).host(), override), expected);
  }

  void socketURLOverride() {
    qputenv(ChatService::socketURLEnvironment, "ws://127.0.0.1:9/");
    FakeTransport* t = connectAndWaitForTransport();
    // Unset before the first check, because a failing QVERIFY returns at once and would leave the
    // variable set for the tests that follow.
    qunsetenv(ChatService::socketURLEnvironment);
    QVERIFY(t);
    // The query is removed from the comparison because it carries a ticket that differs from run
    // to run.
    QCOMPARE(t->request.url().toString(QUrl::RemoveQuery), QStringLiteral("ws://127.0.0.1:9/ws/v1/chats"));
  }

  // Calls connect() once while an attempt is under way and once while the socket is open. Both
  // must return without a request of their own.
  void guards() {
    test::LogCapture log;
    [[maybe_unused]] auto first = service->connect();
    [[maybe_unused]] auto second = service->connect();
    QVERIFY(log.contains(QStringLiteral("🔌 [ChatService] Already connecting...")));
    QVERIFY(spinUntil([&] { return latest() != nullptr; }));
    latest()->emitOpened();
    log.clear();
    [[maybe_unused]] auto third = service->connect();
    QCOMPARE(log.lines(), QStringList{QStringLiteral("🔌 [ChatService] Already connected")});
    // One request for three calls: the log lines alone would not prove that the extra calls
    // stopped before the network.
    QCOMPARE(ticketRequests(), 1);
  }

  void backoffSequence_data() {
    QTest::addColumn<double>("jitter");
    QTest::addColumn<QList<double>>("delays");
    // The delay doubles from 1 second, adds the jitter and is held at 30: 1 + 0.5 = 1.5 for the
    // first attempt, 16 + 0.5 = 16.5 for the fifth, and 32.5 is cut to 30 for the sixth.
    QTest::newRow("jitter 0.5") << 0.5 << QList<double>{1.5, 2.5, 4.5, 8.5, 16.5, 30, 30, 30};
    QTest::newRow("jitter 0") << 0.0 << QList<double>{1, 2, 4, 8, 16, 30, 30, 30};
    QTest::newRow("jitter 1") << 1.0 << QList<double>{2, 3, 5, 9, 17, 30, 30, 30};
  }
  void backoffSequence() {
    QFETCH(double, jitter);
    QFETCH(QList<double>, delays);
    clock->defaultRandom = jitter;
    // Every ticket request now fails, so each attempt ends by scheduling the next one and the
    // whole sequence can be walked without a transport.
    chat->setTicketFailure(500);
    test::LogCapture log;
    [[maybe_unused]] auto task = service->connect();
    for (int i = 0; i < delays.size(); ++i) {
      // The failure arrives over real HTTP, so the timer must be waited for. Advancing the clock
      // earlier would find nothing to fire.
      QVERIFY2(spinUntil([&] { return service->isReconnectScheduled(); }), qPrintable(QString::number(i)));
      // Compares the whole list, so a second timer left over from an earlier attempt would fail
      // here too.
      QCOMPARE(clock->pendingDelays(), QList<double>{delays[i]});
      QCOMPARE(service->reconnectAttempt(), i + 1);
      // The log shows whole seconds with the fraction cut off, so a delay of 1.5 appears as "1s".
      QVERIFY(log.lines().contains(QStringLiteral("🔌 [ChatService] Reconnecting in %1s (attempt %2)")
                                       .arg(static_cast<int>(delays[i]))
                                       .arg(i + 1)));
      clock->advance(delays[i]);
    }
    QVERIFY(log.contains(QStringLiteral("❌ [ChatService] Failed to get ticket: ")));
    QVERIFY(!log.contains(QStringLiteral("ticket=")));
    // An open resets the count.
    chat->setTicketFailure(std::nullopt);
    // The last advance in the loop has already started this attempt. With the failure lifted it
    // gets its ticket and makes a transport.
    QVERIFY(spinUntil([&] { return latest() != nullptr; }));
    latest()->emitOpened();
    QCOMPARE(service->reconnectAttempt(), 0);
  }

  // Two signs of the same loss, a missing pong and then a close, must lead to one reconnect.
  void duplicateReconnectIsSkipped() {
    FakeTransport* t = openConnection();
    QVERIFY(t);
    test::LogCapture log;
    clock->advance(30);  // ping
    clock->advance(30);  // no pong: a reconnect is scheduled, the transport stays
    QVERIFY(log.contains(QStringLiteral("⚠️ [ChatService] Ping Failed: ")));
    QVERIFY(service->isReconnectScheduled());
    t->emitClosed(1006);
    QVERIFY(log.lines().contains(QStringLiteral("🔌 [ChatService] Reconnect already scheduled, skipping duplicate")));
    // One timer in all: the close added no second reconnect, and the heartbeat has stopped as
    // well.
    QCOMPARE(clock->pendingDelays().size(), 1);
  }

  // The counterpart of the missed pong: with an answer to each ping, two minutes pass without a
  // reconnect.
  void heartbeatWithPongs() {
    FakeTransport* t = openConnection();
    QVERIFY(t);
    for (int i = 1; i <= 4; ++i) {
      clock->advance(30);
      QCOMPARE(t->pings, i);
      t->emitPong();
    }
    QVERIFY(service->getIsConnected());
    QVERIFY(!service->isReconnectScheduled());
  }

  // A pong queued behind a long message: the bytes of that message already
  // show the connection is alive.
  void incomingDataAnswersTheHeartbeat() {
    FakeTransport* t = openConnection();
    QVERIFY(t);
    test::LogCapture log;
    for (int i = 1; i <= 3; ++i) {
      clock->advance(30);
      QCOMPARE(t->pings, i);
      // Odd rounds send raw activity and even rounds a whole text frame. No pong is ever sent, so
      // either kind has to count as a sign of life on its own.
      if (i % 2) t->emitActivity(); else t->emitText(QStringLiteral(R"({"event":"chunk","data":{"content":"x"}})"));
    }
    QVERIFY(!log.contains(QStringLiteral("Ping Failed")));
    QVERIFY(service->getIsConnected());
    // The first step sends a ping, and the second finds that nothing has arrived since. One silent
    // period alone is not a failure.
    clock->advance(30);
    clock->advance(30);  // now nothing came at all
    QVERIFY(log.contains(QStringLiteral("⚠️ [ChatService] Ping Failed: ")));
  }

  // Nobody calls connect() here: the first frame queued without a socket starts the connection
  // itself, and the next two join the same attempt, hence the single ticket request.
  void queueFlushedInOrderAfterOpen() {
    test::LogCapture log;
    service->createChat(QStringLiteral("m"), QStringLiteral("первое"), {}, {});
    service->sendMessage(5, QStringLiteral("второе"), {}, {});
    service->stopGeneration(5);
    QCOMPARE(service->pendingFrameCount(), 3);
    QCOMPARE(log.lines().count(QStringLiteral("⏳ [ChatService] Socket not connected, queueing message")), 3);
    QVERIFY(spinUntil([&] { return latest() != nullptr; }));
    QCOMPARE(ticketRequests(), 1);
    latest()->emitOpened();
    const QStringList sent = latest()->sent;
    QCOMPARE(sent.size(), 3);
    QCOMPARE(QJsonDocument::fromJson(sent[0].toUtf8()).object().value(QStringLiteral("event")).toString(), QStringLiteral("create"));
    QCOMPARE(QJsonDocument::fromJson(sent[1].toUtf8()).object().value(QStringLiteral("event")).toString(), QStringLiteral("send"));
    QCOMPARE(QJsonDocument::fromJson(sent[2].toUtf8()).object().value(QStringLiteral("event")).toString(), QStringLiteral("abort"));
    QCOMPARE(latest()->pings, 1);  // one ping after the batch
    QCOMPARE(service->pendingFrameCount(), 3);  // written, not yet known to be read
    latest()->emitPong();
    // The pong to the ping behind the batch confirms all three frames at once, and only then do
    // they leave the queue.
    QCOMPARE(service->pendingFrameCount(), 0);
    QCOMPARE(log.lines().filter(QStringLiteral("📤 [ChatService] Sending: ")).size(), 3);
  }

  // The transport refuses one frame. That frame must be kept and written ahead of a later one, so
  // the order the user sent them in survives the reconnect.
  void failedSendGoesFirstAfterReconnect() {
    FakeTransport* t = openConnection();
    QVERIFY(t);
    test::LogCapture log;
    t->refuseSends = true;
    service->sendMessage(1, QStringLiteral("потерянное"), {}, {});
    QVERIFY(log.contains(QStringLiteral("❌ [ChatService] WS Send Error: ")));
    QVERIFY(log.contains(QStringLiteral("🔄 [ChatService] Re-queueing failed message...")));
    // A refused write counts as a lost connection at once, without waiting for a close from the
    // transport.
    QVERIFY(!service->getIsConnected());
    service->sendMessage(1, QStringLiteral("следующее"), {}, {});
    // The clock is not moved in this test, so the new transport cannot come from the back-off
    // timer. Sending while disconnected asks for a connection straight away.
    QVERIFY(spinUntil([&] { return latest() != t && latest() != nullptr; }));
    QCOMPARE(t->closedByClient, 1001);  // replaced
    latest()->emitOpened();
    QCOMPARE(latest()->sent.size(), 2);
    QVERIFY(latest()->sent[0].contains(QStringLiteral("потерянное")));
    QVERIFY(latest()->sent[1].contains(QStringLiteral("следующее")));
  }

  // The prompt holds a password, and no part of it may be logged. The line gives the length of the
  // whole JSON frame, which is more than the length of the prompt.
  void frameLoggedBySizeOnly() {
    FakeTransport* t = openConnection();
    QVERIFY(t);
    test::LogCapture log;
    const QString prompt = QStringLiteral("пароль hunter2 ") + QString(500, QLatin1Char('x'));
    service->sendMessage(1, prompt, {}, {});
    QVERIFY(!t->sent.isEmpty());
    const QString line = log.lines().filter(QStringLiteral("📤 [ChatService] Sending: ")).value(0);
    QCOMPARE(line, QStringLiteral("📤 [ChatService] Sending: %1 characters").arg(t->sent.last().size()));
    for (const QString& l : log.lines()) QVERIFY2(!l.contains(QStringLiteral("hunter2")), qPrintable(l));
  }

  // Events from a transport the service has given up must change nothing: no state, no event, no
  // status and no reconnect. Each of the four kinds leaves its own log line, which proves it was
  // seen and refused.
  void staleCallbacksAreIgnored() {
    FakeTransport* old = connectAndWaitForTransport();
    QVERIFY(old);
    service->disconnect();
    QCOMPARE(old->closedByClient, 1000);
    test::LogCapture log;
    // disconnect() may have reported something of its own. Clearing here makes the empty lists
    // below speak only for the stale callbacks.
    events.clear();
    statuses.clear();
    old->emitOpened();
    old->emitText(QStringLiteral(R"({"event":"chunk","data":{"content":"чужое"}})"));
    old->emitClosed(1000);
    old->emitFailed(std::nullopt, QStringLiteral("gone"));
    QVERIFY(log.contains(QStringLiteral("🔌 [ChatService] Stale open (id ")));
    QVERIFY(log.contains(QStringLiteral("🔌 [ChatService] Stale receive loop (id ")));
    QVERIFY(log.lines().contains(QStringLiteral("🔌 [ChatService] didCloseWith from stale session, ignoring")));
    QVERIFY(log.lines().contains(QStringLiteral("🔌 [ChatService] didCompleteWithError from stale session, ignoring")));
    QVERIFY(!service->getIsConnected());
    QVERIFY(!service->isReconnectScheduled());
    QVERIFY(events.isEmpty());
    QVERIFY(statuses.isEmpty());

    // A new connection: the old socket's frame must not be taken for its own.
    FakeTransport* current = openConnection();
    QVERIFY(current && current != old);
    events.clear();
    old->emitText(QStringLiteral(R"({"event":"chunk","data":{"content":"чужое"}})"));
    current->emitText(QStringLiteral(R"({"event":"chunk","data":{"content":"своё"}})"));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].text, QStringLiteral("своё"));
  }

  void staleTicketOpensNothing() {
    server->route("GET", QStringLiteral("/sockets/ticket"), [](const standin::RecordedRequest&) {
      standin::Reply r = standin::Reply::json(R"({"ticket":"slow"})");
      // The delay leaves room for disconnect() to run while the ticket is still on its way.
      r.delayMs = 150;
      return r;
    });
    test::LogCapture log;
    [[maybe_unused]] auto task = service->connect();
    // Raises the connection id from 1 to 2. When the ticket arrives, the attempt compares its own
    // 1 with the current 2 and stops before making a transport.
    service->disconnect();
    QVERIFY(spinUntil([&] { return log.contains(QStringLiteral("🔌 [ChatService] Stale connect (id 1 != 2), aborting")); }));
    QVERIFY(made->isEmpty());
  }

  void disconnectWithdrawsScheduledReconnect() {
    chat->setTicketFailure(503);
    [[maybe_unused]] auto task = service->connect();
    QVERIFY(spinUntil([&] { return service->isReconnectScheduled(); }));
    service->disconnect();
    QVERIFY(!service->isReconnectScheduled());
    const int before = ticketRequests();
    // Two minutes is well past the 30-second limit of the back-off, so a reconnect that was still
    // scheduled would have fired.
    clock->advance(120);
    // A connection asked for now makes a ticket request of its own: one the
    // withdrawn reconnect had made would have gone out before it.
    test::wait(service->connect());
    QCOMPARE(ticketRequests(), before + 1);
    // The ticket still fails, so the connect above has scheduled a reconnect of its own, which is
    // withdrawn here.
    service->disconnect();
  }

  void ticketFailureAfterDisconnectSchedulesNothing() {
    server->route("GET", QStringLiteral("/sockets/ticket"), [](const standin::RecordedRequest&) {
      standin::Reply r = standin::Reply::json(R"({"message":"no"})", 500);
      r.delayMs = 100;
      return r;
    });
    test::LogCapture log;
    [[maybe_unused]] auto task = service->connect();
    service->disconnect();  // sign-out while the ticket is on its way
    // The failure is still logged, so waiting for this line shows that the late reply was handled
    // before the checks below run.
    QVERIFY(spinUntil([&] { return log.contains(QStringLiteral("❌ [ChatService] Failed to get ticket: ")); }));
    QVERIFY(!service->isReconnectScheduled());
    QVERIFY(clock->pendingDelays().isEmpty());
  }

  // Goes through four transports in a row, each ending in a different way: closed by the peer,
  // refused with an HTTP status, failed before opening and lost after opening. Each part starts
  // from the reconnect that the previous one scheduled.
  void peerCloseAndFailures() {
    FakeTransport* t = openConnection();
    QVERIFY(t);
    test::LogCapture log;
    statuses.clear();
    events.clear();
    t->emitClosed(1011, QStringLiteral("overloaded"));
    QVERIFY(log.lines().contains(QStringLiteral("❌ WS Disconnected: Code 1011, Reason: overloaded")));
    QCOMPARE(statuses, QStringList{QStringLiteral("Reconnecting...")});
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].kind, SocketEvent::Kind::disconnected);
    // An orderly close gives a disconnected event without an error text, which sets it apart from
    // the failures further down.
    QVERIFY(!events[0].disconnectError);
    QVERIFY(service->isReconnectScheduled());

    // Advances by exactly the delay that is pending, so the test does not depend on the jitter or
    // on the attempt number.
    clock->advance(clock->pendingDelays().value(0));
    QVERIFY(spinUntil([&] { return latest() != t; }));
    statuses.clear();
    events.clear();
    latest()->emitFailed(401, QStringLiteral("refused"));
    QVERIFY(log.lines().contains(QStringLiteral("❌ [ChatService] HTTP Error: 401")));
    QCOMPARE(statuses, QStringList{QStringLiteral("Reconnecting...")});
    // A refusal with an HTTP status changes the status text but sends no event, unlike the failure
    // without a status below.
    QVERIFY(events.isEmpty());

    clock->advance(clock->pendingDelays().value(0));
    QVERIFY(spinUntil([&] { return made->size() == 3; }));
    events.clear();
    // The error text contains the address with its ticket. The event must still arrive, but the
    // ticket must not appear in the log.
    latest()->emitFailed(std::nullopt, QStringLiteral("Connection refused at wss://h/ws/v1/chats?ticket=SECRET"));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].kind, SocketEvent::Kind::disconnected);
    QVERIFY(events[0].disconnectError);
    QVERIFY(!log.contains(QStringLiteral("SECRET")));

    // An open connection that is lost takes the error path, not a close.
    clock->advance(clock->pendingDelays().value(0));
    QVERIFY(spinUntil([&] { return made->size() == 4; }));
    latest()->emitOpened();
    QVERIFY(service->getIsConnected());
    events.clear();
    latest()->emitFailed(std::nullopt, QStringLiteral("The connection dropped without a close frame"));
    QVERIFY(log.lines().contains(QStringLiteral("WS Error: The connection dropped without a close frame")));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].disconnectError, std::optional<QString>(QStringLiteral("The connection dropped without a close frame")));
    QVERIFY(service->isReconnectScheduled());
  }

  // The transport is made but never reports opened. After 60 seconds on the clock the attempt must
  // be given up, otherwise the service would stay in the connecting state.
  void handshakeTimesOut() {
    FakeTransport* t = connectAndWaitForTransport();
    QVERIFY(t);
    test::LogCapture log;
    clock->advance(60);
    QVERIFY(log.contains(QStringLiteral("❌ [ChatService] URLSession Error: The handshake timed out")));
    QVERIFY(!service->isConnecting());
    QVERIFY(service->isReconnectScheduled());
  }

  void receiverRules() {
    FakeTransport* t = openConnection();
    QVERIFY(t);
    QList<QString> first, second;
    auto a = std::make_unique<QObject>();
    auto b = std::make_unique<QObject>();
    // Replaces the receiver from init(), and the next line replaces this one in turn: there is one
    // receiver at a time.
    service->setEventReceiver(a.get(), [&](const SocketEvent& e) { first.append(e.text); });
    service->setEventReceiver(b.get(), [&](const SocketEvent& e) { second.append(e.text); });
    t->emitText(QStringLiteral(R"({"event":"chunk","data":{"content":"x"}})"));
    QCOMPARE(first.size(), 0);  // the newest receiver wins
    QCOMPARE(second, QList<QString>{QStringLiteral("x")});
    // A former owner that cleans up late must not take the place away from the one that came after
    // it.
    service->clearEventReceiver(a.get());  // not the current one: no effect
    b.reset();
    t->emitText(QStringLiteral(R"({"event":"chunk","data":{"content":"y"}})"));
    QCOMPARE(second.size(), 1);  // a destroyed receiver receives nothing
    QCOMPARE(first.size(), 0);
  }

  // Frames written under token-A must not go out under token-B. They outlive the sign-out and are
  // dropped when the connection of the other account is made.
  void queueBelongsToTheAccount() {
    test::LogCapture log;
    service->sendMessage(1, QStringLiteral("от A"), {}, {});
    QCOMPARE(service->pendingFrameCount(), 1);
    // Signed out and in again as someone else before the socket opened.
    service->disconnect();
    client->setAuthToken(QStringLiteral("token-B"));
    FakeTransport* t = openConnection();
    QVERIFY(t);
    QVERIFY(t->sent.isEmpty());
    QCOMPARE(service->pendingFrameCount(), 0);
    QVERIFY(log.contains(QStringLiteral("🗑️ [ChatService] Dropped 1 queued frames of another account")));
  }

  void queueClearedOnOrganizationSwitch() {
    service->sendMessage(1, QStringLiteral("личное"), {}, {});
    service->disconnect();
    // disconnect() alone keeps the frame, so the drop to zero below is the work of the
    // notification.
    QCOMPARE(service->pendingFrameCount(), 1);
    NotificationCenter::defaultCenter().post(notifications::organizationDidChange);
    // Checked without running the event loop: the queue is emptied before post() returns.
    QCOMPARE(service->pendingFrameCount(), 0);
  }

  void queueSurvivesTransportFailures() {
    service->sendMessage(1, QStringLiteral("ждёт"), {}, {});
    QVERIFY(spinUntil([&] { return latest() != nullptr; }));
    latest()->emitFailed(std::nullopt, QStringLiteral("reset"));
    // The connection failed before it opened, so the frame was never written and simply stays
    // queued.
    QCOMPARE(service->pendingFrameCount(), 1);
    clock->advance(clock->pendingDelays().value(0));
    QVERIFY(spinUntil([&] { return made->size() == 2; }));
    latest()->emitOpened();
    // Exactly one frame: surviving the failure must not put it in the queue twice.
    QCOMPARE(latest()->sent.size(), 1);
  }

  // A frame leaves the queue once the pong to a ping written after it came;
  // one the connection ended on is written again, after those that were read.
  void framesStayUntilThePongAfterThem() {
    FakeTransport* t = openConnection();
    QVERIFY(t);
    test::LogCapture log;
    service->sendMessage(1, QStringLiteral("первое"), {}, {});
    service->sendMessage(2, QStringLiteral("второе"), {}, {});
    // Each frame written on an open socket is followed by a ping of its own, so the payload at
    // index 1 stands for everything up to the second frame.
    QCOMPARE(t->pingPayloads.size(), 2);
    service->sendMessage(3, QStringLiteral("третье"), {}, {});
    QCOMPARE(service->pendingFrameCount(), 3);
    t->emitPong(QByteArrayLiteral("not a ping of ours"));
    // A pong with an unknown payload confirms nothing, so all three frames stay.
    QCOMPARE(service->pendingFrameCount(), 3);
    t->emitPong(t->pingPayloads.at(1));  // read up to the second frame
    QCOMPARE(service->pendingFrameCount(), 1);
    t->emitFailed(std::nullopt, QStringLiteral("reset"));
    QVERIFY(log.contains(QStringLiteral("🔄 [ChatService] Re-queueing 1 frames the service may not have read")));
    QCOMPARE(service->pendingFrameCount(), 1);
    t->emitPong(t->pingPayloads.last());  // from the connection that is gone
    // The third frame was put back in the queue when its connection failed. A late pong from that
    // connection must not remove it, since the service may never have read it.
    QCOMPARE(service->pendingFrameCount(), 1);
    service->sendMessage(4, QStringLiteral("четвёртое"), {}, {});
    clock->advance(clock->pendingDelays().value(0));
    QVERIFY(spinUntil([&] { return made->size() == 2 && latest(); }));
    latest()->emitOpened();
    // Only the third and fourth are written. The first two were confirmed, and sending them again
    // would post them twice.
    QCOMPARE(latest()->sent.size(), 2);
    QVERIFY(latest()->sent[0].contains(QStringLiteral("третье")));
    QVERIFY(latest()->sent[1].contains(QStringLiteral("четвёртое")));
    latest()->emitPong();
    QCOMPARE(service->pendingFrameCount(), 0);
  }

  void reconnectAndWaitTimesOut() {
    test::LogCapture log;
    bool done = false;
    // A coroutine lambda reads its captures through the closure object, so the lambda is kept in a
    // named variable that outlives the wait.
    auto wait = [&]() -> QCoro::Task<void> {
      co_await service->reconnectAndWait();
      done = true;
    };
    [[maybe_unused]] auto task = wait();
    QVERIFY(spinUntil([&] { return latest() != nullptr; }));
    test::deliverQueued();  // only the clock can end it now
    QVERIFY(!done);
    // The wait has a limit of 5 seconds on the service's clock. The transport never opens here, so
    // nothing else can end it.
    clock->advance(5);
    QVERIFY(spinUntil([&] { return done; }));
    QVERIFY(log.lines().contains(QStringLiteral("🔌 [ChatService] reconnectAndWait: timed out after 5s")));
    // Running out of time is a normal return, not an exception: done is set after the co_await,
    // and the result shows in the log.
    QVERIFY(log.lines().contains(QStringLiteral("🔌 [ChatService] reconnectAndWait: connected=false")));
  }

  // Two callers wait for the same connection, and one opened signal must release both. Keeping
  // only the latest waiter would leave the first one suspended.
  void reconnectAndWaitEndsOnOpen() {
    test::LogCapture log;
    int done = 0;
    auto wait = [&]() -> QCoro::Task<void> {
      co_await service->reconnectAndWait();
      ++done;
    };
    [[maybe_unused]] auto first = wait();
    [[maybe_unused]] auto second = wait();  // a second waiter is not left behind
    QVERIFY(spinUntil([&] { return latest() != nullptr && latest()->openCalled; }));
    latest()->emitOpened();
    QVERIFY(spinUntil([&] { return done == 2; }));
    QVERIFY(log.lines().contains(QStringLiteral("🔌 [ChatService] reconnectAndWait: connected=true")));
    QVERIFY(!log.contains(QStringLiteral("timed out")));
    log.clear();
    [[maybe_unused]] auto third = service->reconnectAndWait();  // open: returns at once, silently
    // An empty log shows that the call took the early way out: no new attempt and no wait while
    // the socket is open.
    QVERIFY(log.lines().isEmpty());
  }
};

ZORVA_TEST_MAIN(ChatConnectionTest)
#include "tst_chat_connection.moc"
