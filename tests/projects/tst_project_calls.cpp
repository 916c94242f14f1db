// Every project call against the loopback stand-in: the exact method, path,
// query and body in the personal account and in an organization, and the
// storage upload's own request (multipart body, headers, failures).
#include "ProjectsTestSupport.h"
#include "api/APIError.h"
#include "platform/UserDefaults.h"
#include "projects/ProjectCalls.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zorva;

// init() and cleanup() run around each data row, so each row gets a fresh server and the first
// project made there has the id 100. Only the folder and the file counter last for the whole run.
class ProjectCallsTest : public QObject {
  Q_OBJECT
  test::ProjectsFixture f;
  QTemporaryDir dir;
  int written = 0;

  // Reads the organization anew at each call, so setOrganization() has to come before the calls
  // whose path it should change.
  QString base() const { return projectcalls::basePath(UserDefaults::standard()); }
  // The storage upload sends a file from disk: these bytes in a file of their own.
  QString fileWith(const QByteArray& bytes) {
    // The counter keeps rising over all tests, so no upload overwrites the file of another:
    // upload-1, upload-2 and so on. The file is closed on return, which puts its bytes on disk
    // before the upload opens it.
    const QString path = dir.filePath(QStringLiteral("upload-%1").arg(++written));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(bytes);
    return path;
  }
  // A 12 MB upload in a debug build on a loaded machine can pass the usual 15 s.
  QString uploadBytes(const QByteArray& bytes, const QString& name, const QString& type) {
    return test::wait(projectcalls::uploadFileToStorage(*f.client, fileWith(bytes), name, type), 60000);
  }

 private Q_SLOTS:
  void init() { QVERIFY(f.start()); }
  void cleanup() { f.stop(); }

  void everyCall_data() {
    QTest::addColumn<QVariant>("organization");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("personal") << QVariant() << QStringList{
        "GET /projects", "POST /projects", "PATCH /projects/100", "GET /projects/100", "GET /projects/100/chats",
        "POST /projects/100/documents", "DELETE /projects/100/documents/500", "DELETE /projects/100"};
    // Adding a document keeps the personal path and gets only the org query, while deleting one
    // goes through the organization's path. The order of each list is the order of the calls in
    // everyCall().
    QTest::newRow("organization abc") << QVariant("abc") << QStringList{
        "GET /organization/abc/projects?org=abc", "POST /organization/abc/projects?org=abc",
        "PATCH /organization/abc/projects/100?org=abc", "GET /organization/abc/projects/100?org=abc",
        "GET /organization/abc/projects/100/chats?org=abc", "POST /projects/100/documents?org=abc",
        "DELETE /organization/abc/projects/100/documents/500?org=abc", "DELETE /organization/abc/projects/100?org=abc"};
  }
  void everyCall() {
    QFETCH(QVariant, organization);
    QFETCH(QStringList, expected);
    // The personal row holds an invalid QVariant, which becomes nullopt and removes the
    // organization key.
    const std::optional<QString> org = organization.isValid() ? std::optional(organization.toString()) : std::nullopt;
    test::ProjectsFixture::setOrganization(org);
    // This chat names project 100 before that project exists; the creation below has to return
    // that id for the chat list to match. The second chat has no project and must not be listed.
    f.chat->addChat(QStringLiteral("В проекте"), QStringLiteral("gpt-4o"), 100);
    f.chat->addChat(QStringLiteral("Вне проекта"));

    QCOMPARE(test::wait(projectcalls::listProjects(*f.client, base())).size(), 0);
    const Project created = test::wait(projectcalls::createProject(
        *f.client, base(), ProjectCreateDto{QStringLiteral("Отчёты"), QStringLiteral("О кварталах"), std::nullopt}));
    QCOMPARE(created.id, 100);
    QCOMPARE(created.name, QStringLiteral("Отчёты"));
    const Project updated = test::wait(projectcalls::updateProject(
        *f.client, base(), 100, ProjectUpdateDto{std::nullopt, std::nullopt, QStringLiteral("Кратко")}));
    QCOMPARE(updated.instructions, std::optional<QString>(QStringLiteral("Кратко")));
    // The description was set at creation and not named in the update, so reading it back shows
    // that the PATCH left it alone.
    QCOMPARE(test::wait(projectcalls::getProject(*f.client, base(), 100)).description,
             std::optional<QString>(QStringLiteral("О кварталах")));
    const QList<Chat> chats = test::wait(projectcalls::projectChats(*f.client, base(), 100));
    QCOMPARE(chats.size(), 1);
    QCOMPARE(chats.at(0).name, QStringLiteral("В проекте"));
    const ProjectDocument doc = test::wait(projectcalls::createDocument(
        *f.client, 100, DocumentCreateBody{QStringLiteral("a.pdf"), QStringLiteral("https://files/a.pdf")}));
    QCOMPARE(doc.id, 500);
    QCOMPARE(doc.projectId, 100);
    test::wait(projectcalls::deleteDocument(*f.client, base(), 100, 500));
    test::wait(projectcalls::deleteProject(*f.client, base(), 100));

    QCOMPARE(f.callLog(), expected);
    // Positions follow the calls above: 0 list, 1 create, 2 update, 3 get, 4 chats, 5 add
    // document, 6 delete document, 7 delete project.
    const auto requests = f.server->requests();
    // Instructions were nullopt, and the whole object is compared, so a null "instructions" key
    // would fail here just as a wrong value would.
    const char* json1 = R"({"name":"Отчёты","description":"О кварталах"})";
    QCOMPARE(test::ProjectsFixture::bodyOf(requests.at(1)),
             QJsonDocument::fromJson(json1).object());
    // An update sends only what changes.
    const char* json2 = R"({"instructions":"Кратко"})";
    QCOMPARE(test::ProjectsFixture::bodyOf(requests.at(2)), QJsonDocument::fromJson(json2).object());
    const char* json3 = "{\"name\":\"a.pdf\",\"url\":\"https://files/a.pdf\"}";
    QCOMPARE(test::ProjectsFixture::bodyOf(requests.at(5)),
             QJsonDocument::fromJson(json3).object());
    for (int i : {0, 3, 4, 6, 7}) QVERIFY(requests.at(i).body.isEmpty());
    for (const auto& r : requests) QCOMPARE(r.header("Authorization"), QByteArray("Bearer token-A"));
  }

  void failuresCarryTheClientsErrors_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("emptyBody");
    QTest::addColumn<int>("kind");
    QTest::newRow("500") << 500 << false << int(APIError::Kind::serverError);
    QTest::newRow("2xx with an empty body") << 200 << true << int(APIError::Kind::decodingError);
  }
  void failuresCarryTheClientsErrors() {
    QFETCH(int, status);
    QFETCH(bool, emptyBody);
    QFETCH(int, kind);
    f.projects->addProject(QStringLiteral("P"));
    if (emptyBody)
      f.projects->setEmptyDeleteReplies(true);
    else
      f.projects->failRequests("DELETE", QStringLiteral("/projects/100"), status);
    try {
      test::wait(projectcalls::deleteProject(*f.client, base(), 100));
      // QFAIL returns from the test function and does not throw, so the catch below sees only what
      // the call itself threw.
      QFAIL("the deletion should fail");
    } catch (const APIError& e) {
      QCOMPARE(int(e.kind()), kind);
    }
  }

  void storageUpload() {
    test::ProjectsFixture::setOrganization(QStringLiteral("abc"));
    // The content holds line breaks and a line starting with two dashes, as a multipart delimiter
    // does; it must arrive uncut.
    const QByteArray bytes("%PDF-1.4 body\r\n--not-a-boundary\r\n");
    const QString stored = uploadBytes(bytes, QStringLiteral("Отчёт \"Q1\".pdf"), QStringLiteral("application/pdf"));
    QCOMPARE(f.callLog(), QStringList{"POST /storage/upload"});  // never the org parameter
    const auto upload = f.storage->uploads().at(0);
    QCOMPARE(upload.content, bytes);
    QCOMPARE(upload.filename, QStringLiteral("Отчёт \"Q1\".pdf"));  // escaped in the header, read back whole
    QCOMPARE(stored, f.storage->storedURL(0, upload.filename));
    const QByteArray type = upload.request.header("Content-Type");
    QVERIFY(type.startsWith("multipart/form-data; boundary="));
    // "multipart/form-data; boundary=" is 30 characters long, so the rest is the boundary, an
    // upper-case UUID without quotes or braces.
    const QByteArray boundary = type.mid(30);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                .match(QString::fromLatin1(boundary))
                .hasMatch());
    // Quotes in the file name are escaped with a backslash, and the Cyrillic letters go as plain
    // UTF-8, not percent-encoded.
    QVERIFY(upload.request.body.startsWith("--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"Отчёт \\\"Q1\\\".pdf\""));
    // The part ends with a line break that is not part of the file, then the closing delimiter
    // with its two extra dashes.
    QVERIFY(upload.request.body.contains("\r\nContent-Type: application/pdf\r\n\r\n" + bytes + "\r\n--" + boundary + "--\r\n"));
    QCOMPARE(upload.request.header("Authorization"), QByteArray("Bearer token-A"));

    // Without a token the header has to be missing altogether, not sent with an empty value.
    f.client->setAuthToken(std::nullopt);
    uploadBytes("x", QStringLiteral("a.txt"), QStringLiteral("text/plain"));
    QVERIFY(!f.storage->uploads().at(1).request.hasHeader("Authorization"));
  }

  // A file goes from disk as it is sent: a larger one arrives byte for byte,
  // and one that cannot be opened fails before anything is sent.
  void storageUploadStreamsTheFile() {
    // That is 12582919 bytes; the odd 7 keep the size from being a multiple of a round block size,
    // so the last piece read is a short one.
    QByteArray bytes(12 * 1024 * 1024 + 7, Qt::Uninitialized);
    // Neighbouring bytes differ by 16 or 17 (0, 16, 32, 49, …, wrapping at 256), so bytes shifted
    // by one place would not compare equal.
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) >> 3);
    const QString stored = uploadBytes(bytes, QStringLiteral("large.bin"), QStringLiteral("application/octet-stream"));
    QCOMPARE(stored, f.storage->storedURL(0, QStringLiteral("large.bin")));
    QVERIFY(f.storage->uploads().at(0).content == bytes);

    // Drops the large upload from the record, so the check at the end speaks only of the file that
    // cannot be opened.
    f.server->clearRequests();
    try {
      test::wait(projectcalls::uploadFileToStorage(*f.client, dir.filePath(QStringLiteral("missing")),
                                                   QStringLiteral("missing"), QStringLiteral("text/plain")));
      QFAIL("the upload should fail");
    } catch (const std::runtime_error& e) {
      QVERIFY(QString::fromUtf8(e.what()).startsWith(QStringLiteral("не удалось прочитать файл")));
    }
    QVERIFY(f.server->requests().isEmpty());
  }

  void storageReplyWithoutUrlFailsWhateverItsStatus_data() {
    QTest::addColumn<int>("status");
    QTest::newRow("200 without url") << 200;
    QTest::newRow("500") << 500;
  }
  void storageReplyWithoutUrlFailsWhateverItsStatus() {
    QFETCH(int, status);
    f.server->route("POST", QStringLiteral("/storage/upload"), [status](const standin::RecordedRequest&) {
      return standin::Reply::json(R"({"path":"/x"})", status);
    });
    try {
      uploadBytes("x", QStringLiteral("a.txt"), QStringLiteral("text/plain"));
      QFAIL("the upload should fail");
    } catch (const APIError& e) {
      // Even the 500 gives decodingError here, unlike a failed project deletion, where the status
      // decides and gives serverError: the upload looks only for a url in the reply.
      QCOMPARE(e.kind(), APIError::Kind::decodingError);
    }
    // A stored URL in a non-2xx reply is still the stored file: the status is not looked at.
    f.server->route("POST", QStringLiteral("/storage/upload"), [](const standin::RecordedRequest&) {
      return standin::Reply::json("{\"url\":\"https://files/x\"}", 500);
    });
    QCOMPARE(uploadBytes("x", QStringLiteral("a"), QStringLiteral("t")), QStringLiteral("https://files/x"));
  }
};

ZORVA_TEST_MAIN(ProjectCallsTest)
#include "tst_project_calls.moc"
