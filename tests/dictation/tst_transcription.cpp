/*
 * Runs real transcription requests against an HTTP server inside the test process and checks both
 * ends: the bytes that arrive there and the text or TranscriptionError that comes back. One server
 * and one small WAV file, made in initTestCase, serve the whole run. Before each test, init
 * forgets the server's replies and recorded requests and builds a new signed-in client, so a test
 * sets its own reply first and can then count requests from zero. Cases that must fail before
 * reaching the server are told apart by error code.
 */
#include "StandInServer.h"
#include "api/APIClient.h"
#include "dictation/TranscriptionRequest.h"
#include "dictation/WavFile.h"
#include "platform/AppInfo.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>

using namespace zorva;

class TestTranscription : public QObject {
  Q_OBJECT

  std::unique_ptr<standin::StandInServer> server_;
  std::unique_ptr<APIClient> client_;
  QTemporaryDir dir_;
  QString wavPath_;
  QByteArray wav_;

  // Clients differ only in their base address; the secret store and user defaults behind them are
  // shared, so a setting written through UserDefaults::standard() is seen by every client made
  // here.
  std::unique_ptr<APIClient> clientFor(const QString& base) {
    return std::make_unique<APIClient>(AppInfo(QJsonObject{{QStringLiteral("ZorvaAPIBaseURL"), base}}),
                                       SecretStore::system(), UserDefaults::standard());
  }

 private Q_SLOTS:
  void initTestCase() {
    // Comes before any client is made, since clients use the system secret store and the standard
    // defaults.
    test::isolateUserFolders();
    server_ = std::make_unique<standin::StandInServer>();
    QVERIFY(server_->listen());
    // The length 6 is spelled out because the data holds zero bytes: without it QByteArray would
    // stop at the first one and keep a single byte. It must also match the size given to the
    // header.
    wav_ = wav::header(6) + QByteArray("\x01\x00\xff\x7f\x00\x80", 6);
    wavPath_ = dir_.filePath(QStringLiteral("voice.wav"));
    QFile f(wavPath_);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file is flushed when f goes out of scope at the end of this function, before the first
    // test reads it.
    f.write(wav_);
  }
  void init() {
    server_->clearRoutes();
    server_->clearRequests();
    client_ = clientFor(server_->apiBaseURL());
    client_->setAuthToken(QStringLiteral("token-A"));
    // With an organization chosen, the empty query checked below shows that the request leaves it
    // out; with none chosen that check would prove nothing.
    UserDefaults::standard().set(APIClient::currentOrganizationKey, QStringLiteral("org1"));
  }
  void cleanup() { UserDefaults::standard().remove(APIClient::currentOrganizationKey); }

  // The exact bytes on the wire: one part, an upper-case UUID boundary, no
  // organization parameter, the token as a bearer header.
  void sendsTheRecordingAsOneMultipartPart() {
    server_->setReply("POST", QStringLiteral("/chats/transcribe"),
                      standin::Reply::json(R"({"text":" Привет, мир ","language":"ru"})"));
    const QString text = test::wait(transcribeWithoutDeletion(*client_, wavPath_));
    // The spaces at both ends come back too: the reply's text is not trimmed.
    QCOMPARE(text, QStringLiteral(" Привет, мир "));

    const auto requests = server_->requestsTo(QStringLiteral("/chats/transcribe"));
    QCOMPARE(requests.size(), 1);
    const auto& r = requests.first();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.path, QStringLiteral("/api/v1/chats/transcribe"));
    QVERIFY(r.rawQuery.isEmpty());
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer token-A"));
    const QByteArray contentType = r.header("Content-Type");
    const QRegularExpression form(QStringLiteral(
        "^multipart/form-data; boundary=([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})$"));
    const auto match = form.match(QString::fromLatin1(contentType));
    QVERIFY2(match.hasMatch(), contentType.constData());
    const QByteArray b = match.captured(1).toLatin1();
    // The whole body is compared, so an extra part, a missing line break or a changed sample byte
    // fails. The boundary is the one captured from the header, which ties header and body
    // together.
    QCOMPARE(r.body, "--" + b + "\r\n" +
                         "Content-Disposition: form-data; name=\"file\"; filename=\"audio.wav\"\r\n"
                         "Content-Type: audio/wav\r\n\r\n" +
                         wav_ + "\r\n--" + b + "--\r\n");
    QVERIFY(r.header("User-Agent") != client_->userAgent().toUtf8());  // a plain client, not the API's headers

    // Each request has its own boundary; the file is untouched.
    test::wait(transcribeWithoutDeletion(*client_, wavPath_));
    const auto again = server_->requestsTo(QStringLiteral("/chats/transcribe"));
    // Requests pile up within a test, so index 1 is the second one.
    QVERIFY(again.at(1).header("Content-Type") != contentType);
    QFile f(wavPath_);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.errorString() + wavPath_));
    QCOMPARE(f.readAll(), wav_);
  }

  void signedOutSendsNoAuthorization() {
    client_->setAuthToken(std::nullopt);
    server_->setReply("POST", QStringLiteral("/chats/transcribe"),
                      standin::Reply::json(R"({"error":"unauthorized"})", 401));
    try {
      test::wait(transcribeWithoutDeletion(*client_, wavPath_));
      // QFAIL records the failure and returns from the test without throwing, so the catch below
      // sees only errors from the request.
      QFAIL("no error");
    } catch (const TranscriptionError& e) {
      QCOMPARE(e.code(), 401);
    }
    QVERIFY(!server_->requestsTo(QStringLiteral("/chats/transcribe")).first().hasHeader("Authorization"));
  }

  void failures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("description");
    // For an HTTP error the code is the status itself, whatever the body holds. The success rows
    // further down carry no usable text and share one code instead: 204 and 200 both give
    // undecodableReply.
    QTest::newRow("429") << 429 << QByteArray("{}") << 429 << "Ошибка транскрипции (код 429)";
    QTest::newRow("500") << 500 << QByteArray("oops") << 500 << "Ошибка транскрипции (код 500)";
    QTest::newRow("503") << 503 << QByteArray("") << 503 << "Ошибка транскрипции (код 503)";
    QTest::newRow("204 without a body") << 204 << QByteArray() << int(TranscriptionError::undecodableReply)
                                        << "Не удалось прочитать ответ сервера";
    QTest::newRow("200 without text") << 200 << QByteArray(R"({"txt":"x"})")
                                      << int(TranscriptionError::undecodableReply)
                                      << "Не удалось прочитать ответ сервера";
  }
  void failures() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QFETCH(QString, description);
    server_->setReply("POST", QStringLiteral("/chats/transcribe"),
                      status == 204 ? standin::Reply::empty(204) : standin::Reply::text(body, status));
    try {
      test::wait(transcribeWithoutDeletion(*client_, wavPath_));
      QFAIL("no error");
    } catch (const TranscriptionError& e) {
      QCOMPARE(e.code(), code);
      QCOMPARE(e.description(), description);
    }
  }

  void emptyTextIsReturnedAsIs() {
    server_->setReply("POST", QStringLiteral("/chats/transcribe"), standin::Reply::json(R"({"text":""})"));
    // An empty text is a valid result, unlike the missing one in failures. QString compares null
    // and empty as equal, so either passes.
    QCOMPARE(test::wait(transcribeWithoutDeletion(*client_, wavPath_)), QString());
  }

  void unreachableAndUnsafeAndUnreadable() {
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    // Listening and closing again yields a port that was just free, so the connection is refused
    // at once instead of timing out.
    closed.close();
    auto offline = clientFor(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(port));
    try {
      test::wait(transcribeWithoutDeletion(*offline, wavPath_));
      QFAIL("no error");
    } catch (const TranscriptionError& e) {
      QCOMPARE(e.code(), -1004);
    }

    // Plain http to another host would carry the token in the clear.
    auto unsafe = clientFor(QStringLiteral("http://example.invalid/api/v1"));
    unsafe->setAuthToken(QStringLiteral("token-A"));
    try {
      test::wait(transcribeWithoutDeletion(*unsafe, wavPath_));
      QFAIL("no error");
    } catch (const TranscriptionError& e) {
      // The code must be unsafeAddress, not a connection error: the offline client above, also on
      // plain http but to the local machine, got as far as connecting.
      QCOMPARE(e.code(), int(TranscriptionError::unsafeAddress));
    }

    try {
      test::wait(transcribeWithoutDeletion(*client_, dir_.filePath(QStringLiteral("missing.wav"))));
      QFAIL("no error");
    } catch (const TranscriptionError& e) {
      QCOMPARE(e.code(), int(TranscriptionError::unreadableFile));
    }

    // A header without samples: nothing was heard, and nothing is sent.
    const QString empty = dir_.filePath(QStringLiteral("empty.wav"));
    QFile f(empty);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(wav::header(0));
    // Closed before the request, or the header could still sit in the write buffer and the file
    // would read as empty.
    f.close();
    try {
      test::wait(transcribeWithoutDeletion(*client_, empty));
      QFAIL("no error");
    } catch (const TranscriptionError& e) {
      QCOMPARE(e.code(), int(TranscriptionError::emptyRecording));
    }
    // Covers the missing and the empty recording, the two cases here that use the client pointed
    // at this server.
    QVERIFY(server_->requestsTo(QStringLiteral("/chats/transcribe")).isEmpty());
  }
};

// Provides an event loop without a GUI, so these tests need no display.
QTEST_GUILESS_MAIN(TestTranscription)
#include "tst_transcription.moc"
