#include "AuthService.h"
#include "OrganizationsStandIn.h"
#include "StandInServer.h"
#include "api/APIClient.h"
#include "organizations/OrganizationRequests.h"
#include "platform/AppInfo.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace zorva;
using standin::RecordedRequest;
using standin::Reply;
using standin::StandInServer;

namespace {

// "METHOD /path?query" as it arrived, below the API prefix, still encoded.
QString sent(const RecordedRequest& r) {
  return QString::fromLatin1(r.method) + QLatin1Char(' ') + r.rawPath.mid(StandInServer::apiPrefix.size()) +
         (r.rawQuery.isEmpty() ? QString() : QLatin1Char('?') + r.rawQuery);
}

// The id "m/3" holds a slash, so the resend row can show that it travels as the single path
// segment "m%2F3".
QJsonArray members() {
  return {QJsonObject{{"id", "m-owner"}, {"email", "owner@zorva.ru"}, {"role", "OWNER"}, {"organizationId", "org-1"}},
          QJsonObject{{"id", "m-2"}, {"email", "bob@zorva.ru"}, {"role", "MEMBER"}, {"organizationId", "org-1"}},
          QJsonObject{{"id", "m/3"}, {"email", "eve@zorva.ru"}, {"role", "INVITED"}, {"organizationId", "org-1"}}};
}

}  // namespace

class OrganizationRequestsTest : public QObject {
  Q_OBJECT

  StandInServer server;
  // Both pointers are taken from references returned by the install functions and are set again
  // before every row; nothing here deletes them.
  standin::AuthService* accounts = nullptr;
  standin::OrganizationsStandIn* organizations = nullptr;
  std::unique_ptr<APIClient> client;

  // Takes only tasks without a result, which is why createOrganization, whose result is an id, is
  // awaited directly in requests().
  QString runError(QCoro::Task<void>&& task) {
    try {
      test::wait(std::move(task));
    } catch (const std::exception& e) {
      return orgrequests::errorDescription(e);
    }
    return {};
  }

 private Q_SLOTS:
  // Listens once for the whole class. It has to come before init(), which builds the client from
  // the server's base URL.
  void initTestCase() { QVERIFY(server.listen()); }

  void init() {
    // replies() adds a route matching any path below /organizations/, which must not answer the
    // rows that follow.
    server.clearRoutes();
    accounts = &standin::installAuthService(server);
    organizations = &standin::installOrganizationsService(server, *accounts);
    QJsonObject user = standin::AuthService::demoUser("owner@zorva.ru");
    // Makes the owner a member of org-1 along with m-2 and m/3, the members that the resend, role
    // and remove rows address.
    user.insert("organizationMembers",
                QJsonArray{standin::OrganizationsStandIn::membership("org-1", "Команда", "OWNER", "owner@zorva.ru", members())});
    client = std::make_unique<APIClient>(AppInfo(QJsonObject{{"ZorvaAPIBaseURL", server.apiBaseURL()}}),
                                         SecretStore::system(), UserDefaults::standard());
    client->setAuthToken(accounts->openSession(user));
    // This is where "?org=org-1" in the expected requests comes from: the create rows pass no
    // organization id, yet carry it too.
    UserDefaults::standard().set(APIClient::currentOrganizationKey, QStringLiteral("org-1"));
    server.clearRequests();
  }

  // The setting outlives the client because the store is shared, so it is removed by hand after
  // each row.
  void cleanup() {
    client.reset();
    UserDefaults::standard().remove(APIClient::currentOrganizationKey);
  }

  void parseEmails_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("emails");
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("blanks and commas") << " ,, , " << QStringList();
    // "a@b" has an at sign but no dot after it, so both entries are dropped and the list is empty.
    QTest::newRow("no dot") << "a@b, c@d" << QStringList();
    QTest::newRow("comma, line feed, blank") << "a@x.ru,b@x.ru\nc@x.ru d@x.ru"
                                             << QStringList{"a@x.ru", "b@x.ru", "c@x.ru", "d@x.ru"};
    QTest::newRow("twice, case kept") << "A@x.ru, A@x.ru" << QStringList{"A@x.ru", "A@x.ru"};
    // Neither character splits, so the whole text stays one entry, and it is not rejected for
    // holding several at signs.
    QTest::newRow("tab and semicolon are no separators") << "a@x.ru\tb@x.ru;c@x.ru" << QStringList{"a@x.ru\tb@x.ru;c@x.ru"};
    QTest::newRow("no-break space trimmed") << QString::fromUtf8("\u00a0a@x.ru\u00a0") << QStringList{"a@x.ru"};
  }
  void parseEmails() {
    QFETCH(QString, text);
    QTEST(orgrequests::parseEmails(text), "emails");
  }

  // An empty body column means that the request must carry neither a body nor a Content-Type
  // header.
  void requests_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QByteArray>("body");
    // A description of two blanks is sent untouched, while std::nullopt in the next row leaves the
    // key out altogether.
    QTest::newRow("create") << "create" << "POST /organizations?org=org-1"
                            << QByteArray(R"({"description":"  ","name":"Новая"})");
    QTest::newRow("create without description") << "create-bare" << "POST /organizations?org=org-1"
                                                << QByteArray(R"({"name":"Новая"})");
    QTest::newRow("rename") << "rename" << "PATCH /organizations/org-1?org=org-1" << QByteArray(R"({"name":"Новое имя"})");
    QTest::newRow("delete") << "delete" << "DELETE /organizations/org-1?org=org-1" << QByteArray();
    QTest::newRow("invite") << "invite" << "POST /organizations/org-1/members/batch?org=org-1"
                            << QByteArray(R"({"members":[{"email":"a@x.ru"},{"email":"b@x.ru"}]})");
    QTest::newRow("resend") << "resend" << "POST /organizations/org-1/members/m%2F3/resend-invite?org=org-1" << QByteArray();
    QTest::newRow("role") << "role" << "PATCH /organizations/org-1/members/m-2?org=org-1" << QByteArray(R"({"role":"ADMIN"})");
    QTest::newRow("remove") << "remove" << "DELETE /organizations/org-1/members/m-2?org=org-1" << QByteArray();
  }
  // Each call as the service receives it, answered by the stand-in's real
  // routes (deletions with an empty 204, which is a success).
  void requests() {
    QFETCH(QString, operation);
    QString error;
    if (operation == "create") {
      QString id;
      try {
        id = test::wait(orgrequests::createOrganization(*client, QString::fromUtf8("Новая"), QStringLiteral("  ")));
      } catch (const std::exception& e) {
        error = orgrequests::errorDescription(e);
      }
      // If the call threw, id is still empty and the row stops here, before the error text is
      // compared.
      QVERIFY(id.startsWith("org-new-"));
    } else if (operation == "create-bare") {
      test::wait(orgrequests::createOrganization(*client, QString::fromUtf8("Новая"), std::nullopt));
    } else if (operation == "rename") {
      error = runError(orgrequests::renameOrganization(*client, "org-1", QString::fromUtf8("Новое имя")));
    } else if (operation == "delete") {
      error = runError(orgrequests::deleteOrganization(*client, "org-1"));
    } else if (operation == "invite") {
      error = runError(orgrequests::inviteMembers(*client, "org-1", {"a@x.ru", "b@x.ru"}));
    } else if (operation == "resend") {
      error = runError(orgrequests::resendInvite(*client, "org-1", "m/3"));
    } else if (operation == "role") {
      error = runError(orgrequests::changeMemberRole(*client, "org-1", "m-2", OrganizationMemberRole::admin));
    } else if (operation == "remove") {
      error = runError(orgrequests::removeMember(*client, "org-1", "m-2"));
    }
    QCOMPARE(error, QString());
    // Exactly one request, so an extra or repeated call fails the row. The check also guards
    // first() below, which needs a non-empty list.
    QCOMPARE(server.requests().size(), 1);
    const RecordedRequest r = server.requests().first();
    QTEST(sent(r), "request");
    QFETCH(QByteArray, body);
    if (body.isEmpty()) {
      QVERIFY(r.body.isEmpty());
      QVERIFY(!r.hasHeader("Content-Type"));
    } else {
      // Compared as parsed documents, so key order and spacing in the body do not matter.
      QCOMPARE(QJsonDocument::fromJson(r.body), QJsonDocument::fromJson(body));
      QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    }
    QVERIFY(r.header("Authorization").startsWith("Bearer standin-session-"));
  }

  void craftedIds_data() {
    QTest::addColumn<QString>("memberId");
    QTest::addColumn<QString>("request");  // empty: refused before sending
    // Percent-encoding leaves dots alone, and URL normalization would resolve
    // "/organizations/org-1/members/.." to "/organizations/org-1/", the organization itself. Such
    // an id can therefore only be refused.
    QTest::newRow("dot dot") << ".." << "";
    QTest::newRow("dot") << "." << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("path climbing") << "../../../user" << "DELETE /organizations/org-1/members/..%2F..%2F..%2Fuser?org=org-1";
    // With "?" and "=" encoded, the id stays in the path and the only query is the client's own
    // org=org-1.
    QTest::newRow("query") << "m-2?org=other" << "DELETE /organizations/org-1/members/m-2%3Forg%3Dother?org=org-1";
    // The percent sign itself becomes "%25", so decoding once gives back the text "%2e%2e" and not
    // "..".
    QTest::newRow("encoded dots") << "%2e%2e" << "DELETE /organizations/org-1/members/%252e%252e?org=org-1";
  }
  // A crafted member id never turns a removal into a request on another path.
  void craftedIds() {
    QFETCH(QString, memberId);
    QFETCH(QString, request);
    const QString error = runError(orgrequests::removeMember(*client, "org-1", memberId));
    if (request.isEmpty()) {
      QCOMPARE(error, QStringLiteral("Некорректный адрес запроса"));
      QVERIFY(server.requests().isEmpty());
      return;
    }
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(sent(server.requests().first()), request);
    QCOMPARE(error, QStringLiteral("Сервер вернул ошибку (404)"));  // no such member
    // An organization id of ".." is refused as well: the count below is still 1, from the removal
    // above.
    QVERIFY(!runError(orgrequests::deleteOrganization(*client, "..")).isEmpty());
    QCOMPARE(server.requests().size(), 1);
  }

  void replies_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("error");
    QTest::newRow("delete: 200 with JSON") << "delete" << 200 << QByteArray("application/json") << QByteArray(R"({"success":true})") << "";
    QTest::newRow("delete: 204 empty") << "delete" << 204 << QByteArray("application/json") << QByteArray() << "";
    QTest::newRow("remove: 200 empty") << "remove" << 200 << QByteArray("text/plain") << QByteArray() << "";
    // An empty 200 counts as success for a removal, but a body that is present has to be JSON.
    QTest::newRow("remove: 200 not JSON") << "remove" << 200 << QByteArray("text/plain") << QByteArray("done")
                                          << "Не удалось прочитать ответ сервера";
    // An HTML page under status 200 gets its own message, telling the user to try later, instead
    // of the unreadable-reply one.
    QTest::newRow("remove: challenge page") << "remove" << 200 << QByteArray("text/html") << QByteArray("<html></html>")
                                            << "Сервис временно недоступен. Попробуйте позже.";
    // "{}" is valid JSON, but a rename also needs the organization's id in the reply.
    QTest::newRow("rename: no id") << "rename" << 200 << QByteArray("application/json") << QByteArray("{}")
                                   << "Не удалось прочитать ответ сервера";
    // The service's own message, "no", is not shown; the text carries just the status code.
    QTest::newRow("role: 403") << "role" << 403 << QByteArray("application/json") << QByteArray(R"({"message":"no"})")
                               << "Сервер вернул ошибку (403)";
  }
  void replies() {
    QFETCH(QString, operation);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, reply);
    // Rename and role are sent as PATCH, the other operations as DELETE. The handler captures by
    // value because the server keeps it after this function has returned.
    server.routePattern(operation == "rename" ? "PATCH" : operation == "role" ? "PATCH" : "DELETE",
                        QStringLiteral("/organizations/.*"),
                        [=](const RecordedRequest&) { return Reply::text(reply, status, contentType); });
    QString error;
    // A new operation name needs its own branch here and the right method above; without a branch
    // nothing is sent and error stays empty.
    if (operation == "delete") error = runError(orgrequests::deleteOrganization(*client, "org-1"));
    if (operation == "remove") error = runError(orgrequests::removeMember(*client, "org-1", "m-2"));
    if (operation == "rename") error = runError(orgrequests::renameOrganization(*client, "org-1", "X"));
    if (operation == "role") error = runError(orgrequests::changeMemberRole(*client, "org-1", "m-2", OrganizationMemberRole::member));
    QTEST(error, "error");
  }
};

// Needs no display: a core application is enough to run the event loop that the sockets and
// awaited tasks depend on.
QTEST_GUILESS_MAIN(OrganizationRequestsTest)
#include "tst_organization_requests.moc"
