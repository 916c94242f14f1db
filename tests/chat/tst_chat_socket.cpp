// The chat service over a real WebSocket to the loopback stand-in: the
// handshake, a streamed answer, server closes, dead connections, refused
// handshakes and frames sent while the socket is down. Delays of the back-off
// and the heartbeat run at a hundredth of their real length.
#include "ChatServiceStandIn.h"
#include "StandInServer.h"
#include "api/APIClient.h"
#include "platform/Clock.h"
#include "chat/ChatService.h"
#include "chat/ChatTransport.h"
#include "platform/AppInfo.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <functional>

using namespace zorva;
using namespace zorva::test;

class ChatSocketTest : public QObject {
  Q_OBJECT

  std::unique_ptr<standin::StandInServer> server;
  std::unique_ptr<standin::ChatServiceStandIn> chat;
  std::unique_ptr<APIClient> client;
  SystemClock clock{0.01};
  std::unique_ptr<ChatService> service;
  std::unique_ptr<QObject> receiver;
  QList<SocketEvent> events;
  QStringList statuses;

  bool connectAndWait() {
    [[maybe_unused]] auto task = service->connect();
    return spinUntil([&] { return service->getIsConnected(); });
  }

 private Q_SLOTS:
  void init() {
    server = std::make_unique<standin::StandInServer>();
    QVERIFY(server->listen());
    chat = std::make_unique<standin::ChatServiceStandIn>(*server);
    qputenv(ChatService::socketURLEnvironment, QStringLiteral("ws://127.0.0.1:%1").arg(server->port()).toUtf8());
    client = std::make_unique<APIClient>(AppInfo(QJsonObject{{QStringLiteral("ZorvaAPIBaseURL"), server->apiBaseURL()}}),
                                         SecretStore::system(), UserDefaults::standard());
    client->setAuthToken(QStringLiteral("token-A"));
    ChatService::Options options;
    options.handshakeTimeout = std::chrono::seconds(1000);  // 10 s at this clock's pace: a busy machine is not a dead socket
    service = std::make_unique<ChatService>(*client, std::make_unique<WebSocketChatTransportFactory>(), clock, options);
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
    qunsetenv(ChatService::socketURLEnvironment);
  }

  void handshake() {
    test::LogCapture log;
    QVERIFY(connectAndWait());
    QCOMPARE(chat->handshakes().size(), 1);
    const standin::RecordedRequest h = chat->handshakes().first();
    QCOMPARE(h.path, QStringLiteral("/ws/v1/chats"));
    QCOMPARE(h.query.queryItemValue(QStringLiteral("ticket"), QUrl::FullyDecoded), chat->issuedTickets().first());
    QCOMPARE(h.header("Origin"), QByteArray("https://127.0.0.1"));
    QCOMPARE(h.header("Authorization"), QByteArray("Bearer token-A"));
    QCOMPARE(statuses, QStringList{QStringLiteral("Connected")});
    QVERIFY(log.lines().contains(QStringLiteral("✅ WS Connected!")));
    for (const QString& line : log.lines()) {
      QVERIFY2(!line.contains(QStringLiteral("token-A")), qPrintable(line));
      QVERIFY2(!line.contains(QStringLiteral("ticket=")), qPrintable(line));
    }
  }

  void streamedAnswer() {
    QVERIFY(connectAndWait());
    events.clear();
    service->createChat(QStringLiteral("gpt-4o"), QStringLiteral("Привет"), {}, {});
    QVERIFY(spinUntil([&] { return !events.isEmpty() && events.last().kind == SocketEvent::Kind::streamEnd; }));
    QCOMPARE(events.first().kind, SocketEvent::Kind::creation);
    QString answer;
    for (const SocketEvent& e : events)
      if (e.kind == SocketEvent::Kind::textChunk) answer += e.text;
    QCOMPARE(answer, QStringLiteral("Здравствуйте, чем помочь?"));
    const QJsonObject frame = chat->receivedFrames().first();
    QCOMPARE(frame.value(QStringLiteral("event")).toString(), QStringLiteral("create"));
    QCOMPARE(frame.value(QStringLiteral("data")).toObject().value(QStringLiteral("mode")).toString(), QStringLiteral("gpt-4o"));
  }

  void serverCloseMidStreamReconnects() {
    QVERIFY(connectAndWait());
    test::LogCapture log;
    statuses.clear();
    events.clear();
    chat->closeMidStream(1, 1011);
    service->sendMessage(1000, QStringLiteral("расскажи"), {}, {});
    QVERIFY(spinUntil([&] { return statuses.contains(QStringLiteral("Connected")); }));
    QCOMPARE(statuses.first(), QStringLiteral("Reconnecting..."));
    QVERIFY(log.contains(QStringLiteral("❌ WS Disconnected: Code 1011")));
    QVERIFY(events.first().kind == SocketEvent::Kind::textChunk);
    QCOMPARE(chat->acceptedSockets(), 2);
  }

  void droppedPongsReconnect() {
    QVERIFY(connectAndWait());
    test::LogCapture log;
    chat->stallCurrentSocket();
    QVERIFY(spinUntil([&] { return log.contains(QStringLiteral("⚠️ [ChatService] Ping Failed: ")); }, 5000));
    QVERIFY(spinUntil([&] { return chat->acceptedSockets() == 2 && service->getIsConnected(); }, 5000));
  }

  void refusedHandshake() {
    test::LogCapture log;
    chat->setRefuseHandshakes(401);
    [[maybe_unused]] auto task = service->connect();
    QVERIFY(spinUntil([&] { return log.contains(QStringLiteral("❌ [ChatService] HTTP Error: 401")); }));
    QVERIFY(!service->getIsConnected());
    QVERIFY(statuses.contains(QStringLiteral("Reconnecting...")));
    chat->setRefuseHandshakes(std::nullopt);
    QVERIFY(spinUntil([&] { return service->getIsConnected(); }));
  }

  void loopbackServiceNeedsNoOverride() {
    // The demo's stand-in: the socket is found beside the plain-http API.
    qunsetenv(ChatService::socketURLEnvironment);
    QVERIFY(connectAndWait());
    QCOMPARE(chat->handshakes().size(), 1);
  }

  void framesSentWhileDownArriveOnceInOrder() {
    chat->setAnswerChunks({});
    QVERIFY(connectAndWait());
    auto* random = QRandomGenerator::global();
    int next = 0;
    for (int round = 0; round < 100; ++round) {
      // A few turns of the event loop, so each drop meets the socket at another point.
      for (int turn = static_cast<int>(random->bounded(4)); turn > 0; --turn) QCoreApplication::processEvents();
      if (round % 2 == 0)
        chat->closeCurrentSocket(1011);
      else
        server->dropAllConnections();
      QVERIFY2(spinUntil([&] { return !service->getIsConnected(); }), qPrintable(QString::number(round)));
      const int count = 1 + static_cast<int>(random->bounded(3));
      for (int i = 0; i < count; ++i) service->sendMessage(next++, QStringLiteral("кадр"), {}, {});
      QVERIFY2(spinUntil([&] { return service->getIsConnected() && service->pendingFrameCount() == 0; }),
               qPrintable(QString::number(round)));
    }
    QVERIFY(spinUntil([&] { return chat->receivedFrames().size() >= next; }));
    // One more frame on the same socket: a frame sent twice would arrive before it.
    service->sendMessage(next, QStringLiteral("последний"), {}, {});
    QVERIFY(spinUntil([&] {
      const auto all = chat->receivedFrames();
      return !all.isEmpty() && all.last().value(QStringLiteral("data")).toObject().value(QStringLiteral("chatId")).toInteger() == next;
    }));
    const auto frames = chat->receivedFrames().mid(0, chat->receivedFrames().size() - 1);
    QCOMPARE(frames.size(), next);
    for (int i = 0; i < next; ++i)
      QCOMPARE(frames[i].value(QStringLiteral("data")).toObject().value(QStringLiteral("chatId")).toInteger(), i);
  }

  // A frame the socket took but the service never read (its side of the
  // connection went before it read on) is sent again after the reconnect,
  // once, before what the user sends next.
  void frameUnreadByTheServiceIsSentAgain_data() {
    QTest::addColumn<bool>("closeFrame");
    QTest::newRow("connection dropped") << false;
    QTest::newRow("closed with a close frame") << true;
  }

  void frameUnreadByTheServiceIsSentAgain() {
    QFETCH(bool, closeFrame);
    chat->setAnswerChunks({});
    QVERIFY(connectAndWait());
    chat->stallCurrentSocket();  // the frame reaches the service's socket, never its reader
    service->sendMessage(1, QStringLiteral("кадр"), {}, {});
    if (closeFrame)
      chat->closeCurrentSocket(1011);
    else
      chat->dropCurrentSocket();
    QVERIFY(spinUntil([&] { return chat->acceptedSockets() == 2 && service->getIsConnected(); }));
    service->sendMessage(2, QStringLiteral("следующий"), {}, {});
    const auto chatIds = [&] {
      QList<qint64> ids;
      for (const QJsonObject& f : chat->receivedFrames())
        ids.append(f.value(QStringLiteral("data")).toObject().value(QStringLiteral("chatId")).toInteger());
      return ids;
    };
    QVERIFY(spinUntil([&] { return chatIds().contains(2); }));
    QCOMPARE(chatIds(), (QList<qint64>{1, 2}));
  }

  // The app's own reconnect (signed in again, the network back) closes after
  // the frames it wrote: the service reads them first, so none goes twice.
  void framesBeforeOurOwnReconnectGoOnce() {
    chat->setAnswerChunks({});
    QVERIFY(connectAndWait());
    for (qint64 id = 1; id <= 3; ++id) service->sendMessage(id, QStringLiteral("кадр"), {}, {});
    service->disconnect();
    QVERIFY(connectAndWait());
    QVERIFY(spinUntil([&] { return chat->acceptedSockets() == 2; }));
    service->sendMessage(4, QStringLiteral("следующий"), {}, {});
    const auto chatIds = [&] {
      QList<qint64> ids;
      for (const QJsonObject& f : chat->receivedFrames())
        ids.append(f.value(QStringLiteral("data")).toObject().value(QStringLiteral("chatId")).toInteger());
      return ids;
    };
    QVERIFY(spinUntil([&] { return chatIds().contains(4); }));
    QCOMPARE(chatIds(), (QList<qint64>{1, 2, 3, 4}));
  }

  // The service does not answer pings while it writes a long message (its
  // pong waits behind it): the bytes of that message keep the connection.
  void longMessageKeepsTheConnectionAlive() {
    ChatService::Options options;
    options.heartbeatInterval = std::chrono::seconds(10);  // 100 ms at this clock's pace
    service = std::make_unique<ChatService>(*client, std::make_unique<WebSocketChatTransportFactory>(), clock, options);
    service->setEventReceiver(
        receiver.get(), [this](const SocketEvent& e) { events.append(e); }, [this](const QString& s) { statuses.append(s); });
    QVERIFY(connectAndWait());
    test::LogCapture log;
    events.clear();
    chat->stallCurrentSocket();  // pings go unanswered from now on
    const QString content(40 * 1024, QLatin1Char('z'));
    const QByteArray frame = QJsonDocument(QJsonObject{{QStringLiteral("event"), QStringLiteral("chunk")},
                                                       {QStringLiteral("data"), QJsonObject{{QStringLiteral("content"), content}}}})
                                 .toJson(QJsonDocument::Compact);
    chat->sendRawFrame(0x1, frame, 20, 40);  // 800 ms: eight heartbeats
    QVERIFY(spinUntil([&] { return !events.isEmpty(); }, 5000));
    QCOMPARE(events.first().text, content);
    QVERIFY(!log.contains(QStringLiteral("Ping Failed")));
    QCOMPARE(chat->acceptedSockets(), 1);
  }

  // What the service should never send: each either reaches the receiver as
  // its documented event or takes the error path, logged as the client's own
  // doing, and the connection comes back.
  void rawFramesFromTheService() {
    // A small limit, so that "oversized" stays cheap to send.
    service = std::make_unique<ChatService>(*client, std::make_unique<WebSocketChatTransportFactory>(64 * 1024), clock);
    service->setEventReceiver(
        receiver.get(), [this](const SocketEvent& e) { events.append(e); }, [this](const QString& s) { statuses.append(s); });
    QVERIFY(connectAndWait());
    test::LogCapture log;
    const QByteArray chunk = R"({"event":"chunk","data":{"content":"из двоичного"}})";

    // A binary message holding UTF-8 text is a frame; one that is not is ignored.
    events.clear();
    chat->sendBinary(chunk);
    chat->sendBinary(QByteArray("\xff\xfe{", 3));
    chat->sendRawText(QStringLiteral(R"({"event":"end","data":{}})"));
    QVERIFY(spinUntil([&] { return !events.isEmpty() && events.last().kind == SocketEvent::Kind::streamEnd; }));
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.first().text, QStringLiteral("из двоичного"));
    QVERIFY(service->getIsConnected());

    struct Case {
      const char* name;
      std::function<void()> send;
      QString logged;
    };
    const QList<Case> cases{
        {"text that is not UTF-8", [&] { chat->sendRawFrame(0x1, QByteArray("{\"event\":\"\xc3\x28\"}")); },
         QStringLiteral("WS Error: This client closed the connection with code 1007")},
        {"over the size limit", [&] { chat->sendRawFrame(0x1, QByteArray(100 * 1024, 'a')); },
         QStringLiteral("WS Error: This client closed the connection with code 1009")},
        {"lost without a close frame", [&] { chat->dropCurrentSocket(); }, QStringLiteral("WS Error: ")},
    };
    for (const Case& c : cases) {
      const int sockets = chat->acceptedSockets();
      log.clear();
      events.clear();
      c.send();
      QVERIFY2(spinUntil([&] { return log.contains(c.logged); }), c.name);
      QVERIFY2(!log.contains(QStringLiteral("WS Disconnected")), c.name);
      QVERIFY2(events.size() >= 1 && events.first().kind == SocketEvent::Kind::disconnected && events.first().disconnectError,
               c.name);
      QVERIFY2(spinUntil([&] { return chat->acceptedSockets() == sockets + 1 && service->getIsConnected(); }, 5000), c.name);
    }
    // A message under the limit still arrives whole.
    events.clear();
    const QString big = QString(60 * 1024, QLatin1Char('b'));
    chat->sendFrame(QJsonObject{{QStringLiteral("event"), QStringLiteral("chunk")},
                                {QStringLiteral("data"), QJsonObject{{QStringLiteral("content"), big}}}});
    QVERIFY(spinUntil([&] { return !events.isEmpty(); }));
    QCOMPARE(events.first().text, big);
  }
};

ZORVA_TEST_MAIN(ChatSocketTest)
#include "tst_chat_socket.moc"
