// The REST calls on chats and messages against the stand-in: exact method,
// path, query and body, the organization parameter only where it belongs, the
// messages fallback and the artifact id as one encoded path segment.
#include "ChatServiceStandIn.h"
#include "ChatTestSupport.h"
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

using namespace zorva;
using namespace zorva::test;

namespace {
QJsonObject message(qint64 id, const QJsonArray& content) {
  return {{QStringLiteral("id"), id}, {QStringLiteral("createdAt"), QStringLiteral("t")}, {QStringLiteral("chatId"), 1000},
          {QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), content},
          {QStringLiteral("usageTokens"), 0}};
}
}  // namespace

// Qt Test calls init() before and cleanup() after a test function, and again for a data row, so
// the request record, routes and chats start fresh. The tests drive ChatService through a real
// APIClient and then read what the server recorded, or what was logged or thrown.
class ChatRestTest : public QObject {
  Q_OBJECT

  std::unique_ptr<standin::StandInServer> server;
  std::unique_ptr<standin::ChatServiceStandIn> chat;
  std::unique_ptr<APIClient> client;
  std::unique_ptr<ChatService> service;
  qint64 chatId = 0;

  // Needs at least one recorded request, since last() must not be called on an empty list.
  standin::RecordedRequest lastRequest() const { return server->requests().last(); }

 private Q_SLOTS:
  void init() {
    // UserDefaults::standard() outlives a single test, and an organization left in it would add
    // org= to calls that expect an empty query.
    UserDefaults::standard().remove(APIClient::currentOrganizationKey);
    server = std::make_unique<standin::StandInServer>();
    QVERIFY(server->listen());
    chat = std::make_unique<standin::ChatServiceStandIn>(*server);
    chatId = chat->addChat(QStringLiteral("Первый")).value(QStringLiteral("id")).toInteger();
    client = std::make_unique<APIClient>(AppInfo(QJsonObject{{QStringLiteral("ZorvaAPIBaseURL"), server->apiBaseURL()}}),
                                         SecretStore::system(), UserDefaults::standard());
    client->setAuthToken(QStringLiteral("token-A"));
    service = std::make_unique<ChatService>(*client, std::make_unique<WebSocketChatTransportFactory>(), Clock::system());
  }

  void cleanup() {
    UserDefaults::standard().remove(APIClient::currentOrganizationKey);
    service.reset();
    client.reset();
    chat.reset();
    server.reset();
  }

  // Seven calls, listed once without and once with an organization, give fourteen rows. The call
  // column selects the branch in requests(); the remaining columns say what must reach the server.
  void requests_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("organization");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");      // below the API prefix, as sent
    QTest::addColumn<QString>("query");     // as sent
    QTest::addColumn<QByteArray>("body");
    for (bool org : {false, true}) {
      // The id has to match the one requests() stores under currentOrganizationKey.
      const QString orgQuery = org ? QStringLiteral("org=org-7") : QString();
      const QString tag = org ? QStringLiteral(" (organization)") : QString();
      auto row = [&](const char* call, const char* method, const QString& path, const QString& query, const QByteArray& body) {
        QTest::newRow(qPrintable(QString::fromLatin1(call) + tag)) << QString::fromLatin1(call) << org << QByteArray(method) << path << query << body;
      };
      row("getChats", "GET", QStringLiteral("/chats"), orgQuery, {});
      // The query stays empty in both passes: this call must not carry the organization even when
      // one is set.
      row("getMessages", "GET", QStringLiteral("/chats/1000/messages"), QString(), {});
      row("delete", "DELETE", QStringLiteral("/chats/1000"), orgQuery, {});
      row("rename", "PATCH", QStringLiteral("/chats/1000"), orgQuery, QByteArray(R"({"name":"Новое имя"})"));
      // The flag travels in the query rather than in a body, and the organization follows it. With
      // an organization the row expects isFavorite=true&org=org-7, in that order, because the raw
      // query is compared as text.
      row("favorite", "PUT", QStringLiteral("/chats/1000/favorite"),
          QStringLiteral("isFavorite=true") + (org ? QStringLiteral("&") + orgQuery : QString()), {});
      row("unfavorite", "PUT", QStringLiteral("/chats/1000/favorite"),
          QStringLiteral("isFavorite=false") + (org ? QStringLiteral("&") + orgQuery : QString()), {});
      row("pdf", "GET", QStringLiteral("/chats/1000/artifacts/a1/2/pdf"), orgQuery, {});
    }
  }
  void requests() {
    QFETCH(QString, call);
    QFETCH(bool, organization);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QString, query);
    QFETCH(QByteArray, body);
    // Stored before the call, so that the client can pick it up when it builds the request;
    // cleanup() removes it again.
    if (organization) UserDefaults::standard().set(APIClient::currentOrganizationKey, QStringLiteral("org-7"));

    if (call == QLatin1String("getChats")) {
      const QList<Chat> chats = awaitTask(service->getChats());
      QCOMPARE(chats.size(), 1);
      QCOMPARE(chats[0].name, QStringLiteral("Первый"));
    } else if (call == QLatin1String("getMessages")) {
      QCOMPARE(awaitTask(service->getMessages(chatId)).size(), 0);
    } else if (call == QLatin1String("delete")) {
      awaitTask(service->deleteChat(chatId));
      QVERIFY(chat->chats().isEmpty());
    } else if (call == QLatin1String("rename")) {
      QCOMPARE(awaitTask(service->renameChat(chatId, QStringLiteral("Новое имя"))).name, QStringLiteral("Новое имя"));
    } else if (call == QLatin1String("favorite")) {
      QVERIFY(awaitTask(service->setFavorite(chatId, true)).isFavorite);
    } else if (call == QLatin1String("unfavorite")) {
      QVERIFY(!awaitTask(service->setFavorite(chatId, false)).isFavorite);
    } else if (call == QLatin1String("pdf")) {
      QVERIFY(awaitTask(service->downloadArtifactPDF(chatId, QStringLiteral("a1"), 2)).startsWith("%PDF-"));
    }
    // Exactly one request also proves that getMessages did not use its fallback, which would have
    // sent a second one.
    QCOMPARE(server->requests().size(), 1);
    const standin::RecordedRequest r = lastRequest();
    QCOMPARE(r.method, method);
    QCOMPARE(r.rawPath, standin::StandInServer::apiPrefix + path);
    QCOMPARE(r.rawQuery, query);
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer token-A"));
    if (body.isEmpty()) {
      QVERIFY(r.body.isEmpty());
    } else {
      // Compared as parsed objects, so key order and whitespace in the sent JSON do not matter.
      QCOMPARE(QJsonDocument::fromJson(r.body).object(), QJsonDocument::fromJson(body).object());
      QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    }
  }

  // The slashes, question mark, equals sign and hash in the id must arrive percent-encoded. Left
  // raw, they would split the path or start a query or fragment: a/../b?x=1#f has to become
  // a%2F..%2Fb%3Fx%3D1%23f.
  void artifactIdIsOneSegment() {
    const QByteArray pdf = awaitTask(service->downloadArtifactPDF(5, QStringLiteral("a/../b?x=1#f"), 3));
    QVERIFY(pdf.startsWith("%PDF-"));
    const standin::RecordedRequest r = lastRequest();
    QCOMPARE(r.rawPath, QStringLiteral("/api/v1/chats/5/artifacts/a%2F..%2Fb%3Fx%3D1%23f/3/pdf"));
    QVERIFY(r.rawQuery.isEmpty());
    // Encoding cannot rescue these ids: dots are unreserved characters, so "." and ".." would
    // still read as relative segments, and an empty id leaves no segment at all. They must fail
    // with invalidURL before anything is sent.
    for (const char* id : {".", "..", ""}) {
      // Drops the requests recorded so far, so the emptiness check below covers this id alone.
      server->clearRequests();
      bool refused = false;
      try {
        awaitTask(service->downloadArtifactPDF(5, QString::fromLatin1(id), 1));
      } catch (const APIError& e) {
        refused = e.kind() == APIError::Kind::invalidURL;
      }
      QVERIFY(refused);
      QVERIFY(server->requests().isEmpty());
    }
  }

  void deleteReplies_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("empty object") << QByteArray("{}") << true;
    // The value of success is not consulted: a reply that decodes as an object counts as a
    // deletion.
    QTest::newRow("success false") << QByteArray(R"({"success":false})") << true;
    QTest::newRow("empty body") << QByteArray() << false;
  }
  void deleteReplies() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, succeeds);
    server->setReply("DELETE", QStringLiteral("/chats/9"), standin::Reply::json(reply));
    test::LogCapture log;
    bool ok = true;
    try {
      awaitTask(service->deleteChat(9));
    } catch (const APIError& e) {
      ok = false;
      QCOMPARE(e.kind(), APIError::Kind::decodingError);
    }
    QCOMPARE(ok, succeeds);
    // The log line must appear on success and be absent on failure, so one comparison covers both
    // directions.
    QCOMPARE(log.lines().contains(QStringLiteral("🗑️ [ChatService] Deleted chat 9")), succeeds);
  }

  void messagesWithLogs() {
    // One message with three parts: an image, a 3000-character text and a type the client does not
    // know. The unknown part must not make the message or the list fail to decode.
    chat->setMessages(chatId, QJsonArray{message(1, QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("image")},
                                                                         {QStringLiteral("url"), QStringLiteral("https://i/1.png")}},
                                                             QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                                         {QStringLiteral("text"), QString(3000, QLatin1Char('z'))}},
                                                             QJsonObject{{QStringLiteral("type"), QStringLiteral("sticker")}}})});
    test::LogCapture log;
    const QList<ChatMessage> messages = awaitTask(service->getMessages(chatId));
    QCOMPARE(messages.size(), 1);
    // One line for the whole list, with what it holds; none of its text.
    const QStringList lines = log.lines().filter(QStringLiteral("[ChatService]"));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("📥 [ChatService] Decoded 1 messages (")), qPrintable(lines.at(0)));
    // The sticker is the one of unknown type; the text part appears in none of the counts.
    QVERIFY2(lines.at(0).endsWith(QStringLiteral("bytes; 1 images, 0 videos, 0 music, 1 of unknown type)")), qPrintable(lines.at(0)));
    // Checks the whole log, not just the service's line, for any piece of the message text.
    for (const QString& line : log.lines()) QVERIFY(!line.contains(QStringLiteral("zzz")));
  }

  // The same bare array answers both requests. The first attempt fails to decode it and logs the
  // error, then the second request reads it as a plain list, hence two requests and one message.
  void messagesBareArrayFallback() {
    const QByteArray bare = QJsonDocument(QJsonArray{message(2, QJsonArray{})}).toJson();
    server->setReply("GET", QStringLiteral("/chats/1000/messages"), standin::Reply::json(bare));
    test::LogCapture log;
    const QList<ChatMessage> messages = awaitTask(service->getMessages(chatId));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].id, 2);
    QCOMPARE(server->requestsTo(QStringLiteral("/chats/1000/messages")).size(), 2);
    QVERIFY(log.contains(QStringLiteral("❌ [ChatService] Error getting messages: ")));
  }

  // The first reply is unreadable, which triggers the fallback, and the second is a 500. The
  // caller must see the 500, not the earlier decoding error, and there must be no third attempt.
  void messagesSecondErrorIsThrown() {
    int calls = 0;
    server->route("GET", QStringLiteral("/chats/1000/messages"), [&](const standin::RecordedRequest&) {
      ++calls;
      return calls == 1 ? standin::Reply::json("not json") : standin::Reply::json(R"({"message":"boom"})", 500);
    });
    bool threw = false;
    try {
      awaitTask(service->getMessages(chatId));
    } catch (const APIError& e) {
      threw = true;
      QCOMPARE(e.kind(), APIError::Kind::serverError);
      QCOMPARE(e.statusCode(), 500);
    }
    QVERIFY(threw);
    QCOMPARE(calls, 2);
  }

  // An HTTP failure keeps its status code, while valid JSON of the wrong shape becomes a
  // decodingError. QFAIL after the call catches the case where nothing is thrown.
  void errorsPassThrough() {
    server->setReply("GET", QStringLiteral("/chats"), standin::Reply::json(R"({"message":"down"})", 503));
    try {
      awaitTask(service->getChats());
      QFAIL("no error");
    } catch (const APIError& e) {
      QCOMPARE(e.kind(), APIError::Kind::serverError);
      QCOMPARE(e.statusCode(), 503);
    }
    server->setReply("GET", QStringLiteral("/chats"), standin::Reply::json(R"({"items":[]})"));
    try {
      awaitTask(service->getChats());
      QFAIL("no error");
    } catch (const APIError& e) {
      QCOMPARE(e.kind(), APIError::Kind::decodingError);
    }
  }

  void ticketCall() {
    SocketService sockets(*client);
    const QString ticket = awaitTask(sockets.getTicket());
    // value(0) yields an empty string instead of asserting when no ticket was issued.
    QCOMPARE(ticket, chat->issuedTickets().value(0));
    QVERIFY(lastRequest().rawQuery.isEmpty());  // no organization on /sockets
  }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
ZORVA_TEST_MAIN(ChatRestTest)
#include "tst_chat_rest.moc"
