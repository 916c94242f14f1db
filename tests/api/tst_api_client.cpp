// The request pipeline against the loopback stand-in of the service.
#include "api/APIClient.h"
#include "api/Cancellation.h"
#include "platform/AppInfo.h"
#include "platform/NotificationCenter.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "StandInServer.h"
#include "support/TestSupport.h"

#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace zorva;
using standin::Reply;
using standin::StandInServer;

namespace {

// Tokens here live in memory: what is under test is the pipeline, and the
// real secret store has its own test. It notes the threads that call it, and
// can hold reads back as a keyring waiting for its unlock prompt does.
class MemoryStore final : public SecretStore {
 public:
  // The call is noted before the hold, so calls() already reads 1 while the read is still blocked.
  // The semaphore is waited on before the mutex is taken; the other way round a held read would
  // lock out write(), stored() and calls().
  std::optional<QByteArray> read(const QString&, const QString&) override {
    note();
    if (holdReads) held.acquire();
    QMutexLocker lock(&mutex);
    return value;
  }
  WriteResult write(const QString&, const QString&, const QByteArray& d) override {
    note();
    QMutexLocker lock(&mutex);
    value = d;
    return {true, 0};
  }
  // Clearing leaves the optional empty, which stored() shows as no value, apart from an empty byte
  // array.
  void remove(const QString&, const QString&) override {
    note();
    QMutexLocker lock(&mutex);
    value.reset();
  }
  // Does not call note(), so a test may look at the value from its own thread without changing
  // calls() or the threads that calledFrom() reports.
  std::optional<QByteArray> stored() {
    QMutexLocker lock(&mutex);
    return value;
  }
  bool calledFrom(QThread* thread) {
    QMutexLocker lock(&mutex);
    return threads.contains(thread);
  }
  // Counts reads, writes and removals together, each at the moment it starts rather than when it
  // returns.
  int calls() {
    QMutexLocker lock(&mutex);
    return callCount;
  }

  std::optional<QByteArray> value;  // set before any client reads it
  // Atomic because the test thread changes it while the client's store thread may be testing it in
  // read().
  std::atomic<bool> holdReads = false;
  // Starts with no permits, so a held read sleeps until release(), and one release() frees one
  // read. Tests set holdReads to false before releasing, so that a later read does not block
  // again.
  QSemaphore held;

 private:
  // Locks and unlocks the mutex by itself. The callers take the same mutex only after it returns,
  // because QMutex is not recursive and a nested lock would hang.
  void note() {
    QMutexLocker lock(&mutex);
    threads.insert(QThread::currentThread());
    ++callCount;
  }
  QMutex mutex;
  QSet<QThread*> threads;
  int callCount = 0;
};

// A record with one required field: a reply without a boolean "ok" fails to decode, which the
// decoding rows of failures_data() depend on.
struct Flag {
  static Flag fromJson(const json::Object& o) { return {o.required<bool>(QStringLiteral("ok"))}; }
  QJsonObject toJson() const { return json::Writer().set(QStringLiteral("ok"), ok); }
  bool ok;
};

// The counterpart of Flag: no field is required, so {} decodes to a record with x unset.
struct AllOptional {
  static AllOptional fromJson(const json::Object& o) { return {o.optional<QString>(QStringLiteral("x"))}; }
  QJsonObject toJson() const { return json::Writer().set(QStringLiteral("x"), x); }
  std::optional<QString> x;
};

}  // namespace

// Drives APIClient over real loopback connections. One server listens for the whole run, while
// init() gives each test a new store, defaults and client. Tests set a reply, await a request,
// then inspect what the server recorded, what was logged and what became of the token. Those
// needing other limits or a held store build a further client with makeClient(), on the same store
// and defaults.
class APIClientTest : public QObject {
  Q_OBJECT

  StandInServer server;
  std::unique_ptr<UserDefaults> defaults;
  std::shared_ptr<MemoryStore> store;
  std::unique_ptr<APIClient> client;

  // The new client shares the current store and defaults but has its own token in memory, so it
  // reads the store afresh. The version is fixed at 2.5.1, which the User-Agent check expects.
  std::unique_ptr<APIClient> makeClient(const QString& baseURL, TransferLimits limits = {}) {
    APIClient::Options options;
    options.limits = limits;
    // Returns a null pointer, so a client made here gets no group suite.
    options.openGroupSuite = [] { return std::shared_ptr<UserDefaults>(); };
    QJsonObject info{{QStringLiteral("ZorvaAPIBaseURL"), baseURL},
                     {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.5.1")}};
    return std::make_unique<APIClient>(AppInfo(info), store, *defaults, options);
  }

  // Rises when the notice is delivered, not when the 401 arrives, so tests let queued events run
  // before comparing it. init() sets it back to 0.
  int unauthorizedPosts = 0;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(server.listen());
    // Registered once for the run. Doing this in init() would add an observer per test, and a
    // single 401 would then be counted several times.
    NotificationCenter::defaultCenter().observe(notifications::didReceiveUnauthorizedError, this,
                                                [this](const Notification&) { ++unauthorizedPosts; });
  }

  // Qt Test calls this before each test function and, in data-driven tests, before each row, so no
  // row sees the routes, requests or token of the one before.
  void init() {
    server.clearRoutes();
    server.clearRequests();
    defaults = std::make_unique<UserDefaults>(UserDefaults::storeDirectory() + QStringLiteral("/api.conf"));
    // The defaults are opened on the same path each time, so keys set by an earlier test, such as
    // currentOrganizationId, have to be removed by hand.
    for (const QString& k : defaults->keys()) defaults->remove(k);
    store = std::make_shared<MemoryStore>();
    store->value = "tok-123";
    client = makeClient(server.apiBaseURL());
    unauthorizedPosts = 0;
  }

  // Sends two requests: one with a body and a stored token, then one with neither, to show that
  // Authorization and Content-Type appear only when there is something for them to describe.
  void defaultHeadersAndToken() {
    server.setReply("POST", QStringLiteral("/things"), Reply::json(R"({"ok":true})"));
    const Flag f = test::wait(client->request<Flag>(QStringLiteral("/things"), QStringLiteral("POST"),
                                                        QJsonObject{{QStringLiteral("a"), 1}}));
    QVERIFY(f.ok);
    const auto r = server.requestsTo(QStringLiteral("/things")).value(0);
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok-123"));
    // The tail is the version makeClient() put into the app info; the rest is fixed text.
    QCOMPARE(r.header("User-Agent"),
             QByteArray("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
                        "DedavUR/2.5.1"));
    QCOMPARE(r.header("Accept"), QByteArray("application/json, text/plain, */*"));
    QCOMPARE(r.header("Accept-Language"), QByteArray("ru-RU,ru;q=0.9,en;q=0.8"));
    QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(r.body, QByteArray(R"({"a":1})"));

    // Emptying the store is not enough by itself: the first client keeps the token in memory after
    // its first read, hence the new client on the next line.
    store->value.reset();
    client = makeClient(server.apiBaseURL());  // a run with nothing stored
    test::wait(client->request<Flag>(QStringLiteral("/things"), QStringLiteral("POST")));
    // Index 1, because the server's record still holds the first request to the same path.
    const auto second = server.requestsTo(QStringLiteral("/things")).value(1);
    QVERIFY(!second.hasHeader("Authorization"));
    QVERIFY(!second.hasHeader("Content-Type"));
  }

  // An undefined value means the key is left out of the app info. A base that is missing, empty or
  // not a string falls back to the default, and a version that is missing or not a string falls
  // back to 1.0.
  void configuration_data() {
    QTest::addColumn<QJsonValue>("baseSetting");
    QTest::addColumn<QJsonValue>("versionSetting");
    QTest::addColumn<QString>("expectedBase");
    QTest::addColumn<QString>("expectedHost");
    QTest::addColumn<QString>("expectedAgentTail");

    QTest::newRow("as written") << QJsonValue(QStringLiteral("https://example.org/api/v1")) << QJsonValue(QStringLiteral("3.0"))
                                << "https://example.org/api/v1" << "example.org" << "DedavUR/3.0";
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QJsonValue(QJsonValue::Undefined)
                             << APIClient::defaultBaseURL << "api.zorva.net" << "DedavUR/1.0";
    // Covers two fallbacks at once: an empty base address, and a version that is a number (42)
    // instead of a string.
    QTest::newRow("empty") << QJsonValue(QString()) << QJsonValue(42) << APIClient::defaultBaseURL << "api.zorva.net"
                           << "DedavUR/1.0";
    QTest::newRow("a number") << QJsonValue(12) << QJsonValue(QStringLiteral("1.2")) << APIClient::defaultBaseURL
                              << "api.zorva.net" << "DedavUR/1.2";
    // Only the host falls back here. "api/v1" is a non-empty string, so it stays the base as
    // written, but as a URL it names no host.
    QTest::newRow("no host") << QJsonValue(QStringLiteral("api/v1")) << QJsonValue(QStringLiteral("1.2")) << "api/v1"
                             << "api.zorva.net" << "DedavUR/1.2";
  }

  void configuration() {
    QFETCH(QJsonValue, baseSetting);
    QFETCH(QJsonValue, versionSetting);
    QFETCH(QString, expectedBase);
    QFETCH(QString, expectedHost);
    QFETCH(QString, expectedAgentTail);
    QJsonObject info;
    if (!baseSetting.isUndefined()) info.insert(QStringLiteral("ZorvaAPIBaseURL"), baseSetting);
    if (!versionSetting.isUndefined()) info.insert(QStringLiteral("CFBundleShortVersionString"), versionSetting);
    // Built directly because makeClient() would fill in both settings. No request is sent, so the
    // public host names in the rows are not contacted.
    APIClient c(AppInfo(info), store, *defaults);
    QCOMPARE(c.baseURL(), expectedBase);
    QCOMPARE(c.apiHost(), expectedHost);
    QVERIFY(c.userAgent().endsWith(expectedAgentTail));
    QCOMPARE(c.uploadURL().toString(), expectedBase + QStringLiteral("/storage/upload"));
  }

  // Each row gives the stored id, the endpoint asked for, and the path and query the server should
  // see. An empty expected query means that no parameter was added.
  void organizationParameter_data() {
    QTest::addColumn<QString>("storedId");  // null: none stored
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("expectedPath");
    QTest::addColumn<QString>("expectedQuery");

    QTest::newRow("added") << "abc" << "/projects" << "/projects" << "org=abc";
    // An endpoint that already has a query gets the parameter joined with &, after what was there.
    QTest::newRow("after a query") << "abc" << "/chats?limit=20" << "/chats" << "limit=20&org=abc";
    QTest::newRow("messages exempt") << "abc" << "/chats/12/messages" << "/chats/12/messages" << "";
    QTest::newRow("storage exempt") << "abc" << "/storage/upload" << "/storage/upload" << "";
    QTest::newRow("sockets exempt") << "abc" << "/sockets/ticket" << "/sockets/ticket" << "";
    QTest::newRow("none stored") << QString() << "/projects" << "/projects" << "";
    // The & and = in this id would turn into extra query parameters, so the id is dropped as a
    // whole and the request goes out without one.
    QTest::newRow("not an identifier") << "a&b=c" << "/projects" << "/projects" << "";
    // Digits, letters, the hyphen and the underscore all pass, and the id is sent unchanged.
    QTest::newRow("uuid") << "3f2b-77_A" << "/projects" << "/projects" << "org=3f2b-77_A";
  }

  void organizationParameter() {
    QFETCH(QString, storedId);
    QFETCH(QString, endpoint);
    QFETCH(QString, expectedPath);
    QFETCH(QString, expectedQuery);
    // A null string leaves the key unset, as init() has just cleared the defaults.
    if (!storedId.isNull()) defaults->set(QStringLiteral("currentOrganizationId"), storedId);
    // Answers every path, so a wrongly built one shows up in the comparison below instead of as a
    // 404 error from the request.
    server.routePattern("GET", QStringLiteral(".*"), [](const auto&) { return Reply::json("{}"); });
    test::LogCapture log;
    test::wait(client->request<json::AnyValue>(endpoint, QStringLiteral("GET")));
    const auto r = server.requests().value(0);
    QCOMPARE(r.endpoint, expectedPath);
    QCOMPARE(r.rawQuery, expectedQuery);
    // The log shows "nil" both for no id and for a rejected one. Exempt endpoints still log the
    // id: /chats/12/messages logs "abc" although its query stays empty.
    const QString shownId = storedId.isNull() || storedId.contains(QLatin1Char('&')) ? QStringLiteral("nil") : storedId;
    QVERIFY(log.contains(QStringLiteral("🏢 [APIClient] organizationId for %1: %2").arg(endpoint, shownId)));
    // The right side is true exactly when the expected query holds org=. So "limit=20&org=abc"
    // requires the log line, and an empty query requires its absence.
    QCOMPARE(log.contains(QStringLiteral("🏢 [APIClient] Organization param added: org=")), !expectedQuery.contains(QStringLiteral("org=")) ? false : true);
  }

  // In errorBody, QString() is null and means the error carries no body, while "" means a body
  // that is present but empty. An errorStatus of 0 goes with the kinds that carry no HTTP status,
  // and an empty logLine skips the log check.
  void failures_data() {
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("errorStatus");
    QTest::addColumn<QString>("errorBody");  // null: absent
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("tokenCleared");
    QTest::addColumn<QString>("logLine");

    using K = APIError::Kind;
    const QString unavailable = QStringLiteral("Сервис временно недоступен. Попробуйте позже.");
    // The status is 200, so the content type alone makes this a failure. It has to be recognised
    // whatever its letter case and with a charset behind it.
    QTest::newRow("challenge page, mixed-case type with charset")
        << "/user" << 200 << QByteArray("Text/HTML; Charset=UTF-8") << QByteArray("<html>challenge</html>")
        << int(K::serviceUnavailable) << 0 << QString() << unavailable << false
        << "🛑 [APIClient] WAF HTML challenge: GET /user — <html>challenge</html>";
    // The HTML check comes before the status check: otherwise this 401 would be a serverError and
    // would clear the token, as it does for JSON on /user.
    QTest::newRow("challenge page with 401 keeps the token")
        << "/user" << 401 << QByteArray("text/html") << QByteArray("<p>") << int(K::serviceUnavailable) << 0
        << QString() << unavailable << false << "🛑 [APIClient] WAF HTML challenge";
    // 149 letters and one two-byte character make 151 bytes. A cut after 150 keeps only the first
    // half of that character, the preview is then not valid UTF-8, and nothing is shown after the
    // dash.
    QTest::newRow("preview cut inside a character is empty")
        << "/user" << 200 << QByteArray("text/html") << (QByteArray(149, 'a') + "\xD0\x96")
        << int(K::serviceUnavailable) << 0 << QString() << unavailable << false
        << "🛑 [APIClient] WAF HTML challenge: GET /user — ";
    // Together with the next row this fixes the exemption to the prefix "/auth/" with its slash:
    // /auth/email/verify keeps the token, /auth does not.
    QTest::newRow("401 under /auth/ keeps the token")
        << "/auth/email/verify" << 401 << QByteArray("application/json") << QByteArray(R"({"message":"bad code"})")
        << int(K::serverError) << 401 << R"({"message":"bad code"})" << "Сервер вернул ошибку (401)" << false
        << R"(❌ [APIClient] GET /auth/email/verify -> 401: {"message":"bad code"})";
    QTest::newRow("401 on /auth itself clears it")
        << "/auth" << 401 << QByteArray("application/json") << QByteArray("{}") << int(K::serverError) << 401
        << "{}" << "Сервер вернул ошибку (401)" << true << "❌ [APIClient] GET /auth -> 401: {}";
    QTest::newRow("401 on /user clears it")
        << "/user" << 401 << QByteArray("application/json") << QByteArray("{}") << int(K::serverError) << 401 << "{}"
        << "Сервер вернул ошибку (401)" << true << "❌ [APIClient] GET /user -> 401: {}";
    // Bytes that do not form UTF-8 leave the error without a body, and the log says "no body". The
    // empty body in the next row is valid text, so there the line simply ends after the colon.
    QTest::newRow("body not UTF-8")
        << "/user" << 500 << QByteArray("application/json") << QByteArray("\xFF\xFE\xFD") << int(K::serverError)
        << 500 << QString() << "Сервер вернул ошибку (500)" << false << "❌ [APIClient] GET /user -> 500: no body";
    QTest::newRow("empty error body")
        << "/user" << 502 << QByteArray() << QByteArray() << int(K::serverError) << 502 << "" << "Сервер вернул ошибку (502)"
        << false << "❌ [APIClient] GET /user -> 502: ";
    QTest::newRow("empty success body")
        << "/user" << 200 << QByteArray("application/json") << QByteArray() << int(K::decodingError) << 0 << QString()
        << "Не удалось прочитать ответ сервера" << false << "";
    // The string "yes" is not converted to a boolean, so the required field fails to decode.
    QTest::newRow("success that is not the record")
        << "/user" << 200 << QByteArray("application/json") << QByteArray(R"({"ok":"yes"})") << int(K::decodingError)
        << 0 << QString() << "Не удалось прочитать ответ сервера" << false << "";
  }

  void failures() {
    QFETCH(QString, endpoint);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(int, kind);
    QFETCH(int, errorStatus);
    QFETCH(QString, errorBody);
    QFETCH(QString, message);
    QFETCH(bool, tokenCleared);
    QFETCH(QString, logLine);

    Reply reply = Reply::text(body, status, contentType);
    server.setReply("GET", endpoint, reply);
    test::LogCapture log;
    try {
      // Flag is the expected type in all rows, so a reply that got past the earlier checks would
      // still have to decode as one.
      test::wait(client->request<Flag>(endpoint, QStringLiteral("GET")));
      QFAIL("no error");
    } catch (const APIError& e) {
      QCOMPARE(int(e.kind()), kind);
      QCOMPARE(e.statusCode(), errorStatus);
      // Presence is compared apart from content, so that a missing body and an empty one cannot
      // pass for each other.
      QCOMPARE(e.body().has_value(), !errorBody.isNull());
      if (e.body()) QCOMPARE(*e.body(), errorBody);
      QCOMPARE(e.message(), message);
    }
    QCOMPARE(!client->authToken().has_value(), tokenCleared);
    if (!logLine.isEmpty()) QVERIFY2(log.contains(logLine), qPrintable(log.lines().join(QLatin1Char('\n'))));
    test::deliverQueued();  // the notice is posted on the next turn
    // Exactly one notice for a cleared token, and none when it was kept.
    QCOMPARE(unauthorizedPosts, tokenCleared ? 1 : 0);
    // Checked for each row, since the log lines quote endpoints and reply bodies: the token itself
    // must not be among them.
    for (const QString& line : log.lines()) QVERIFY(!line.contains(QStringLiteral("tok-123")));
  }

  // With no required field, an empty body could pass for an empty record. It has to fail all the
  // same, while {} decodes with x unset.
  void emptyBodyFailsEvenAllOptionalRecords() {
    server.setReply("GET", QStringLiteral("/x"), Reply::json(""));
    QVERIFY_THROWS_EXCEPTION(APIError, test::wait(client->request<AllOptional>(QStringLiteral("/x"), QStringLiteral("GET"))));
    server.setReply("GET", QStringLiteral("/y"), Reply::json("{}"));
    QVERIFY(!test::wait(client->request<AllOptional>(QStringLiteral("/y"), QStringLiteral("GET"))).x);
  }

  // requestData() hands back the raw bytes: the HTML reply that request() turns into
  // serviceUnavailable is returned here as content. The organization parameter is still added, but
  // without the line that request() logs about it.
  void requestData() {
    defaults->set(QStringLiteral("currentOrganizationId"), QStringLiteral("org1"));
    test::LogCapture log;
    server.setReply("GET", QStringLiteral("/page"), Reply::text("<html>hi</html>", 200, "text/html"));
    const QByteArray bytes = test::wait(client->requestData(QStringLiteral("/page"), QStringLiteral("GET")));
    QCOMPARE(bytes, QByteArray("<html>hi</html>"));
    QVERIFY(log.contains(QStringLiteral("🚀 [APIClient] RequestData: GET /page?org=org1")));
    // "<html>" is 6 bytes, "hi" 2 and "</html>" 7, which makes 15.
    QVERIFY(log.contains(QStringLiteral("✅ [APIClient] Got Data: 15 bytes")));
    QVERIFY(!log.contains(QStringLiteral("organizationId for")));

    // Every 401 clears the token here, sign-in paths included.
    server.setReply("POST", QStringLiteral("/auth/email"), Reply::json("nope", 401));
    QVERIFY_THROWS_EXCEPTION(APIError, test::wait(client->requestData(QStringLiteral("/auth/email"), QStringLiteral("POST"))));
    // The failure line gives the endpoint as the caller passed it, without the org parameter that
    // the starting line includes.
    QVERIFY(log.contains(QStringLiteral("❌ [APIClient] RequestData /auth/email -> 401: nope")));
    QVERIFY(!client->authToken());
    test::deliverQueued();
    QCOMPARE(unauthorizedPosts, 1);
  }

  void transportFailures_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("code");
    QTest::newRow("refused") << "refused" << int(TransportError::Code::cannotConnectToHost);
    QTest::newRow("hang") << "hang" << int(TransportError::Code::timedOut);
    QTest::newRow("slow drip beyond the whole limit") << "slow" << int(TransportError::Code::timedOut);
    QTest::newRow("closed mid-body") << "cut" << int(TransportError::Code::networkConnectionLost);
    QTest::newRow("unresolvable host") << "nohost" << int(TransportError::Code::cannotFindHost);
    QTest::newRow("caller cancels") << "cancel" << int(TransportError::Code::cancelled);
  }

  // Each situation changes the address, the reply or the limits so that one cause ends the
  // exchange first, and then compares the transport error's code.
  void transportFailures() {
    QFETCH(QString, situation);
    QFETCH(int, code);
    // The first value limits the time without traffic, the second the whole exchange. Both are
    // short so that the hanging row ends quickly.
    TransferLimits limits{std::chrono::milliseconds(300), std::chrono::milliseconds(600)};
    QString base = server.apiBaseURL();
    if (situation == QLatin1String("refused")) {
      // Listening and closing again yields a local port that was free a moment ago, so connecting
      // to it is refused.
      QTcpServer probe;
      QVERIFY(probe.listen(QHostAddress::LocalHost));
      base = QStringLiteral("http://127.0.0.1:%1/api/v1").arg(probe.serverPort());
      probe.close();
    } else if (situation == QLatin1String("nohost")) {
      // The top-level name .invalid is reserved and does not resolve. The limits grow to 8 seconds
      // so that a slow lookup is not reported as timedOut instead.
      base = QStringLiteral("https://zorva-test-host.invalid/api/v1");
      limits = {std::chrono::milliseconds(8000), std::chrono::milliseconds(8000)};
    }
    Reply reply = Reply::json(R"({"ok":true,"padding":"xxxxxxxxxxxxxxxxxxxxxxxx"})");
    if (situation == QLatin1String("hang")) reply.hang = true;
    // Closes the connection after 5 bytes, well short of the full JSON body, so the client sees a
    // reply that was cut off.
    if (situation == QLatin1String("cut")) reply.closeAfterBytes = 5;
    if (situation == QLatin1String("slow")) reply.delayMs = 450;  // each idle gap is short, the whole is not
    // Keeps the order clear: the cancel fires at 50 ms, before the idle limit of 300 ms and long
    // before the answer at 2000 ms.
    if (situation == QLatin1String("cancel")) reply.delayMs = 2000;
    server.setReply("GET", QStringLiteral("/t"), reply);
    // With the limits above, the idle limit of 300 ms would end this row with the same code.
    // Raising it to 1000 ms and lowering the whole limit to 300 ms leaves only the whole limit to
    // fire before the answer at 450 ms.
    if (situation == QLatin1String("slow")) limits = {std::chrono::milliseconds(1000), std::chrono::milliseconds(300)};

    auto c = makeClient(base, limits);
    Cancellation cancel;
    // The cancellation is also the timer's context object, so a shot still pending when it is
    // destroyed is dropped.
    if (situation == QLatin1String("cancel")) QTimer::singleShot(50, &cancel, &Cancellation::cancel);
    try {
      test::wait(c->request<Flag>(QStringLiteral("/t"), QStringLiteral("GET"), std::nullopt, &cancel));
      QFAIL("no error");
    } catch (const TransportError& e) {
      QCOMPARE(int(e.code()), code);
    } catch (const std::exception& e) {
      QFAIL(e.what());
    }
    QVERIFY(c->authToken());  // transport failures never touch the token
  }

  // An endpoint holding escapes is logged as written, and a long error body
  // is cut to a few hundred characters.
  // The stand-in keeps a request that arrives behind a delayed answer on the
  // same connection and answers it afterwards, in order, as HTTP/1.1 wants.
  void standInAnswersBehindADelayedReply() {
    server.page("GET", QStringLiteral("/slow"), [](const standin::RecordedRequest&) {
      standin::Reply reply = standin::Reply::text("first", 200, "text/plain");
      reply.delayMs = 150;
      return reply;
    });
    server.page("GET", QStringLiteral("/fast"), [](const standin::RecordedRequest&) { return standin::Reply::text("second", 200, "text/plain"); });
    // A plain socket, because the test must put two requests on one connection and choose when the
    // second is written.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.origin().port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write("GET /slow HTTP/1.1\r\nHost: x\r\n\r\n");
    socket.flush();
    // Waits until the first request is recorded, so the second is written after it while its 150
    // ms delay is running.
    QTRY_COMPARE(server.requests().size(), 1);
    socket.write("GET /fast HTTP/1.1\r\nHost: x\r\n\r\n");
    QByteArray received;
    // The expression is evaluated again on each try, so received collects the data piece by piece
    // until the second answer is in.
    QTRY_VERIFY_WITH_TIMEOUT((received += socket.readAll()).contains("second"), 5000);
    QVERIFY(received.indexOf("first") < received.indexOf("second"));
  }

  void errorLineKeepsTheEndpointAsWritten() {
    test::LogCapture log;
    // No route is set for this path, hence the 404. The escape %2F must appear in the log
    // undecoded, and its %2 also looks like a QString::arg() place marker, so the expected line
    // below is joined with + instead.
    const QString endpoint = QStringLiteral("/chats/1/artifacts/a%2F404Fb/3/pdf");
    server.setReply("GET", QStringLiteral("/long"), Reply::text(QByteArray(5000, 'x'), 500));
    QVERIFY_THROWS_EXCEPTION(APIError, test::wait(client->requestData(endpoint, QStringLiteral("GET"))));
    QVERIFY_THROWS_EXCEPTION(APIError, test::wait(client->request<Flag>(QStringLiteral("/long"), QStringLiteral("GET"))));
    const QStringList lines = log.lines().filter(QStringLiteral("❌ [APIClient]"));
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("❌ [APIClient] RequestData ") + endpoint + QStringLiteral(" -> 404: ")),
             qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("❌ [APIClient] GET /long -> 500: xxx")), qPrintable(lines.at(1)));
    // The body is 5000 characters long, so a line under 400, prefix included, proves it was cut.
    QVERIFY(lines.at(1).size() < 400);
  }

  // The network access manager goes away with the reply unfinished: the
  // waiting caller hears of it instead of waiting for ever.
  void replyDestroyedUnfinishedResumesWithAnError() {
    Reply reply = Reply::json("{}");
    reply.hang = true;
    server.setReply("GET", QStringLiteral("/slow"), reply);
    // On the heap because the timer destroys it during the transfer. Replies are children of their
    // manager, so the hanging one goes with it.
    auto* network = new QNetworkAccessManager;
    QNetworkRequest request(QUrl(server.apiBaseURL() + QStringLiteral("/slow")));
    QTimer::singleShot(100, network, [network] { network->deleteLater(); });
    try {
      // Calls the transport function directly, since the manager's lifetime has to be in the
      // test's hands.
      test::wait(sendHttp(*network, request, "GET", QByteArray(), TransferLimits{}));
      QFAIL("no error");
    } catch (const TransportError& e) {
      QCOMPARE(e.code(), TransportError::Code::networkConnectionLost);
    }
  }

  // A transfer without a whole-exchange limit goes on while bytes keep
  // moving, however long it takes; the idle limit and the byte cap still hold.
  void transferLimits_data() {
    QTest::addColumn<int>("idleMs");
    QTest::addColumn<int>("wholeMs");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<int>("error");  // 0: the body arrives whole; else the transport error's code
    QTest::newRow("slow but moving, no whole limit") << 400 << 0 << qint64(0) << 0;
    QTest::newRow("whole limit cuts it") << 400 << 300 << qint64(0) << int(TransportError::Code::timedOut);
    QTest::newRow("idle limit shorter than a pause") << 50 << 0 << qint64(0) << int(TransportError::Code::timedOut);
    QTest::newRow("body past the cap") << 400 << 0 << qint64(5000) << int(TransportError::Code::badServerResponse);
  }
  void transferLimits() {
    QFETCH(int, idleMs);
    QFETCH(int, wholeMs);
    QFETCH(qint64, maxBytes);
    QFETCH(int, error);
    Reply reply = Reply::text(QByteArray(12000, 'b'), 200);
    reply.trickleBytes = 1000;
    reply.trickleIntervalMs = 100;  // 1.2 s in all
    server.setReply("GET", QStringLiteral("/trickle"), reply);
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(server.apiBaseURL() + QStringLiteral("/trickle")));
    const TransferLimits limits{std::chrono::milliseconds(idleMs), std::chrono::milliseconds(wholeMs), maxBytes};
    try {
      const HttpResponse response = test::wait(sendHttp(network, request, "GET", QByteArray(), limits));
      // Reaching this line means the transfer succeeded, so a row that expects an error fails
      // here.
      QCOMPARE(error, 0);
      QCOMPARE(response.body.size(), 12000);
    } catch (const TransportError& e) {
      QCOMPARE(int(e.code()), error);
    }
  }

  // The keyring may take as long as it likes (an unlock prompt, a stuck
  // daemon): requests wait for the token, the window never does.
  void secretStoreStaysOffTheUiThread() {
    server.setReply("GET", QStringLiteral("/things"), Reply::json(R"({"ok":true})"));
    // Set before the client exists, so that its first read is already held.
    store->holdReads = true;
    auto c = makeClient(server.apiBaseURL());
    std::optional<bool> first, second;
    // The coroutine uses its captures through this lambda object and writes to result by
    // reference, so the lambda and both optionals have to outlive the tasks.
    auto send = [&](std::optional<bool>& result) -> QCoro::Task<void> {
      result = (co_await c->request<Flag>(QStringLiteral("/things"), QStringLiteral("GET"))).ok;
    };
    // Both requests start before the token is known, so the later count of one call shows that
    // they share a single read.
    auto a = send(first);
    auto b = send(second);
    int ticks = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++ticks; });
    beat.start(10);
    // The read has begun on its thread and is held there; meanwhile the event
    // loop keeps running.
    QVERIFY(test::spinUntil([&] { return store->calls() == 1; }));
    QVERIFY2(test::spinUntil([&] { return ticks >= 10; }), qPrintable(QString::number(ticks)));
    QVERIFY(!first && !second);
    QCOMPARE(server.requests().size(), 0);  // nothing went out without its token
    store->holdReads = false;
    store->held.release();
    QVERIFY(test::spinUntil([&] { return first && second; }));
    QCOMPARE(store->calls(), 1);  // read once, then kept in memory
    for (const auto& r : server.requestsTo(QStringLiteral("/things")))
      QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok-123"));

    // Writes and clears reach the store in the order they were made.
    c->setAuthToken(QStringLiteral("t2"));
    c->setAuthToken(std::nullopt);
    c->setAuthToken(QStringLiteral("t3"));
    QCOMPARE(c->authToken(), std::optional<QString>(QStringLiteral("t3")));  // at once, from memory
    // Memory changes at once but the store is written in the background, so its content can be
    // checked only after this wait.
    test::wait(c->tokenStoreIdle());
    QCOMPARE(store->stored(), std::optional<QByteArray>("t3"));
    server.setReply("GET", QStringLiteral("/gone"), Reply::json("{}", 401));
    QVERIFY_THROWS_EXCEPTION(APIError, test::wait(c->request<Flag>(QStringLiteral("/gone"), QStringLiteral("GET"))));
    QVERIFY(!c->authToken());
    test::wait(c->tokenStoreIdle());
    QVERIFY(!store->stored());
    // Covers reads, writes and removals alike, as each passes through note() and the store is new
    // for this test.
    QVERIFY(!store->calledFrom(QThread::currentThread()));
  }

  // A sign-in that lands while the first read is still waiting on the keyring
  // wins over whatever the read then finds.
  void tokenSetDuringTheFirstReadWins() {
    server.setReply("GET", QStringLiteral("/things"), Reply::json(R"({"ok":true})"));
    store->holdReads = true;
    auto c = makeClient(server.apiBaseURL());
    bool done = false;
    auto send = [&]() -> QCoro::Task<void> {
      co_await c->request<Flag>(QStringLiteral("/things"), QStringLiteral("GET"));
      done = true;
    };
    auto running = send();
    QVERIFY(test::spinUntil([&] { return store->calls() == 1; }));  // the read is under way, and held
    c->setAuthToken(QStringLiteral("fresh"));
    // The read is still held at this point, so the request can finish only because setting the
    // token let it go on.
    QVERIFY(test::spinUntil([&] { return done; }));
    QCOMPARE(server.requestsTo(QStringLiteral("/things")).value(0).header("Authorization"), QByteArray("Bearer fresh"));
    store->holdReads = false;
    // Now the late read comes back with its own result. After the store has settled, both memory
    // and the store must still hold "fresh".
    store->held.release();
    test::wait(c->tokenStoreIdle());
    QCOMPARE(c->authToken(), std::optional<QString>(QStringLiteral("fresh")));
    QCOMPARE(store->stored(), std::optional<QByteArray>("fresh"));
  }

  // Two servers listening on loopback have different ports and so different origins. The request
  // must end in a transport error.
  void tokenNeverFollowsARedirectToAnotherOrigin() {
    StandInServer other;
    QVERIFY(other.listen());
    other.setReply("GET", QStringLiteral("/user"), Reply::json(R"({"ok":true})"));
    server.setReply("GET", QStringLiteral("/user"), Reply::redirect(QUrl(other.apiBaseURL() + QStringLiteral("/user"))));
    QVERIFY_THROWS_EXCEPTION(TransportError, test::wait(client->request<Flag>(QStringLiteral("/user"), QStringLiteral("GET"))));
    // Holds whether or not a request reached the other server: any that did must have come without
    // the token.
    for (const auto& r : other.requests()) QVERIFY(!r.hasHeader("Authorization"));

    // A redirect within the same origin is followed.
    server.setReply("GET", QStringLiteral("/old"), Reply::redirect(QUrl(server.apiBaseURL() + QStringLiteral("/new"))));
    server.setReply("GET", QStringLiteral("/new"), Reply::json(R"({"ok":true})"));
    QVERIFY(test::wait(client->request<Flag>(QStringLiteral("/old"), QStringLiteral("GET"))).ok);
  }

  // Plain http is accepted for loopback only, any other host needs https, and text that is not a
  // URL is refused.
  void tokenOnlyOverASafeBase_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("plain http elsewhere") << "http://example.org/api/v1" << false;
    QTest::newRow("not a URL") << "::::" << false;
    QTest::newRow("loopback http") << "http://127.0.0.1:1/api/v1" << true;
    QTest::newRow("https") << "https://example.org/api/v1" << true;
  }

  void tokenOnlyOverASafeBase() {
    QFETCH(QString, base);
    QFETCH(bool, allowed);
    auto c = makeClient(base);
    QCOMPARE(c->mayCarryToken(QUrl(base + QStringLiteral("/user"))), allowed);
    // Only the refused rows try to send, since they must fail with an error before any connection.
    // The allowed rows stop at the check above, so example.org is not contacted.
    if (!allowed) {
      try {
        test::wait(c->request<Flag>(QStringLiteral("/user"), QStringLiteral("GET")));
        QFAIL("sent");
      } catch (const APIError& e) {
        // The refusal is an APIError about the address, not a TransportError, which tells it from
        // a connection that was tried and failed.
        QCOMPARE(e.kind(), APIError::Kind::invalidURL);
        QCOMPARE(e.message(), QStringLiteral("Некорректный адрес запроса"));
      }
    }
  }
};

// The class with Q_OBJECT is defined in a source file, not a header, so the code moc generates for
// it has to be included at the end, after the class; without it the program does not link.
ZORVA_TEST_MAIN(APIClientTest)
#include "tst_api_client.moc"
