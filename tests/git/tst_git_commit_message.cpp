/*
 * Runs GitService::generateCommitMessage() against real sandbox repositories and a local HTTP
 * server that plays the chat-completions proxy. init() builds the repository, the server and the
 * credentials, service() ties the three together, and sent() gives back the completion requests
 * that arrived. The tests change files or credentials, wait for the call, then compare the
 * optional message, the request and the log. The credentials object is shared with the service by
 * pointer, so a test can alter it between two calls of one service.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

#include "GitTestSupport.h"
#include "StandInServer.h"
#include "git/GitService.h"
#include "git/ProxyCredentialsSource.h"
#include "support/TestSupport.h"

using namespace zorva;
using zorva::standin::RecordedRequest;
using zorva::standin::Reply;
using zorva::standin::StandInServer;
using zorva::test::GitSandbox;

namespace {

// What the agent's provisioning would have stored.
class StoredCredentials : public ProxyCredentialsSource {
 public:
  // Public and mutable on purpose: load() copies it at the time of the call, so what a test writes
  // here counts from the next load on.
  StoredProxyCredentials value;
  QCoro::Task<StoredProxyCredentials> load() override {
    // A named copy: GCC 12 moves from a member named in co_return.
    StoredProxyCredentials copy = value;
    co_return copy;
  }
};

// Wraps the text in the smallest reply the tests need: it sits at choices[0].message.content, as
// in a chat-completions answer.
QByteArray answer(const QString& content) {
  return QJsonDocument(
             QJsonObject{{QStringLiteral("choices"),
                          QJsonArray{QJsonObject{{QStringLiteral("message"),
                                                  QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                              {QStringLiteral("content"), content}}}}}}})
      .toJson(QJsonDocument::Compact);
}

}  // namespace

class TestGitCommitMessage : public QObject {
  Q_OBJECT
 private:
  // Both raw pointers are owned by the fixture: init() creates the objects and cleanup() deletes
  // them.
  GitSandbox* sandbox_ = nullptr;
  StandInServer* proxy_ = nullptr;
  std::shared_ptr<StoredCredentials> credentials_;
  // Read by the server's handler when a request arrives, not when the page is registered, so it
  // must outlive the requests.
  QByteArray reply_;
  QString repo_;

  // Needs init() to have run, because the origin holds the port the server listens on. The default
  // base has its own path, /default/v1, so the recorded path tells whether the stored or the
  // default base was used.
  std::unique_ptr<GitService> service() {
    return std::make_unique<GitService>(
        repo_, GitService::Options{credentials_, proxy_->origin().toString() + QStringLiteral("/default/v1"),
                                   QStringLiteral("github.com")});
  }
  // Filters by the end of the path, so the same helper finds requests sent to the stored base and
  // to the default one.
  QList<RecordedRequest> sent() const {
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : proxy_->requests())
      if (r.path.endsWith(QLatin1String("/chat/completions"))) out.append(r);
    return out;
  }

 private Q_SLOTS:
  // QtTest calls this before each test function and again before each data row, so no request or
  // file carries over.
  void init() {
    sandbox_ = new GitSandbox();
    proxy_ = new StandInServer();
    // Must come before origin() is read below; a failure here makes QtTest skip the test function.
    QVERIFY(proxy_->listen());
    reply_ = answer(QStringLiteral("feat(app): add files"));
    // Three spellings of one endpoint: the stored base, the stored base with a trailing slash, and
    // the default base from service().
    for (const QString& path : {QStringLiteral("/v1/chat/completions"), QStringLiteral("/v1//chat/completions"),
                                QStringLiteral("/default/v1/chat/completions")})
      proxy_->page("POST", path, [this](const RecordedRequest&) { return Reply::json(reply_); });
    credentials_ = std::make_shared<StoredCredentials>();
    credentials_->value = {QStringLiteral("proxy-token-1"), proxy_->origin().toString() + QStringLiteral("/v1")};
    repo_ = sandbox_->repoWithCommit(QStringLiteral("repo"));
  }
  void cleanup() {
    delete proxy_;
    delete sandbox_;
  }

  void nothingToDescribeSendsNothing() {
    auto s = service();
    // The fresh repository has a clean tree, so the result is nullopt and not an empty string.
    QCOMPARE(zorva::test::wait(s->generateCommitMessage()), std::nullopt);
    // Staged changes are not in the working-tree diff either.
    GitSandbox::write(repo_ + QStringLiteral("/a.txt"), "staged\n");
    // Once staged, the file equals the index, and a plain git diff compares the working tree with
    // the index.
    GitSandbox::git(repo_, {QStringLiteral("add"), QStringLiteral("a.txt")});
    QCOMPARE(zorva::test::wait(s->generateCommitMessage()), std::nullopt);
    QVERIFY(sent().isEmpty());
  }

  void untrackedFilesExactRequest() {
    GitSandbox::write(repo_ + QStringLiteral("/b.txt"), "b\n");
    GitSandbox::write(repo_ + QStringLiteral("/dir/c.txt"), "c\n");
    // Neither new file is known to git, so git diff is empty and the list of names alone makes up
    // the user message.
    auto s = service();
    QCOMPARE(zorva::test::wait(s->generateCommitMessage()),
             std::optional<QString>(QStringLiteral("feat(app): add files")));
    // Also guards the first() below, which must not be called on an empty list.
    QCOMPARE(sent().size(), 1);
    const RecordedRequest request = sent().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QStringLiteral("/v1/chat/completions"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer proxy-token-1"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    const QJsonObject expected{
        {QStringLiteral("model"), QStringLiteral("deepseek-chat")},
        {QStringLiteral("max_tokens"), 80},
        {QStringLiteral("temperature"), 0.2},
        {QStringLiteral("messages"),
         QJsonArray{
             QJsonObject{{QStringLiteral("role"), QStringLiteral("system")},
                         {QStringLiteral("content"), GitService::commitMessagePrompt}},
             QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                         {QStringLiteral("content"), QStringLiteral("\nNew untracked files:\nb.txt\ndir/c.txt\n")}}}}};
    // Compared as parsed objects, so the order of the keys in the body does not matter.
    QCOMPARE(QJsonDocument::fromJson(request.body).object(), expected);
    // The raw bytes show what parsing hides: no space is written after the colon.
    QVERIFY(request.body.contains("\"max_tokens\":80"));
  }

  void longDiffIsCut() {
    // The text before the number is 26 characters but 48 bytes in UTF-8, so a cut counted in bytes
    // would give another result than one counted in characters.
    QByteArray text;
    while (text.size() < 10000) text += "строка с изменением номер " + QByteArray::number(text.size()) + '\n';
    GitSandbox::write(repo_ + QStringLiteral("/a.txt"), text);
    const QString stat = GitSandbox::git(repo_, {QStringLiteral("diff"), QStringLiteral("--stat")});
    const QString diff =
        GitSandbox::git(repo_, {QStringLiteral("diff"), QStringLiteral("--no-color"), QStringLiteral("-U2")});
    // With a shorter diff, left(3000) would return it whole and the comparison below would pass
    // without any cut.
    QVERIFY(diff.size() > 3000);
    auto s = service();
    QVERIFY(zorva::test::wait(s->generateCommitMessage()));
    const QJsonObject body = QJsonDocument::fromJson(sent().first().body).object();
    // Index 0 is the system prompt; index 1 is the user message with the summary.
    const QString summary =
        body.value(QStringLiteral("messages")).toArray().at(1).toObject().value(QStringLiteral("content")).toString();
    QCOMPARE(summary, QStringLiteral("git diff --stat:\n") + stat + QStringLiteral("\n\ngit diff:\n") +
                          diff.left(3000) + QStringLiteral("\n"));
  }

  void addressAndCredentials() {
    GitSandbox::write(repo_ + QStringLiteral("/a.txt"), "changed\n");
    auto s = service();
    // A stored base with a trailing slash is used as it is.
    credentials_->value.baseUrl = proxy_->origin().toString() + QStringLiteral("/v1/");
    QVERIFY(zorva::test::wait(s->generateCommitMessage()));
    // The base ends in a slash and the endpoint path starts with one, hence the double slash.
    QCOMPARE(sent().last().path, QStringLiteral("/v1//chat/completions"));
    // No stored base: the app's default.
    credentials_->value.baseUrl.reset();
    QVERIFY(zorva::test::wait(s->generateCommitMessage()));
    QCOMPARE(sent().last().path, QStringLiteral("/default/v1/chat/completions"));
    // The baseline for the four refused calls that follow; it is compared once, after the last of
    // them.
    const auto before = sent().size();
    // Never provisioned, or an empty token: nothing is sent.
    credentials_->value.token.reset();
    QCOMPARE(zorva::test::wait(s->generateCommitMessage()), std::nullopt);
    credentials_->value.token = QString();
    QCOMPARE(zorva::test::wait(s->generateCommitMessage()), std::nullopt);
    // The token never travels in the clear to another computer.
    zorva::test::LogCapture log;
    // Sets the token again together with the base. With the empty token left from above, the call
    // would end for that reason and the address would go untested.
    credentials_->value = {QStringLiteral("proxy-token-1"), QStringLiteral("http://proxy.invalid/v1")};
    QCOMPARE(zorva::test::wait(s->generateCommitMessage()), std::nullopt);
    credentials_->value = {QStringLiteral("proxy-token-1"), QStringLiteral("not a url")};
    QCOMPARE(zorva::test::wait(s->generateCommitMessage()), std::nullopt);
    QCOMPARE(sent().size(), before);
    // The capture began after the two token cases, so this speaks for the two refused addresses.
    QVERIFY(log.lines().isEmpty());
  }

  void replies_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QVariant>("expected");  // invalid: none
    QTest::addColumn<bool>("logged");
    QTest::newRow("quotes and spaces") << answer(QStringLiteral("  \"fix: handle spaces\"\n")) << 200
                                       << QVariant(QStringLiteral("fix: handle spaces")) << false;
    QTest::newRow("backticks") << answer(QStringLiteral("`chore: bump`")) << 200
                               << QVariant(QStringLiteral("chore: bump")) << false;
    // A valid QVariant holding an empty string: the result is present but empty, unlike the rows
    // with an invalid QVariant.
    QTest::newRow("only quotes") << answer(QStringLiteral("\"\"\"")) << 200 << QVariant(QString()) << false;
    QTest::newRow("no content") << QByteArray(R"({"choices":[{"message":{"role":"assistant"}}]})") << 200 << QVariant()
                                << false;
    // A JSON error body gives no message and no log line, even with status 401; the body that is
    // not JSON is the one that gets logged.
    QTest::newRow("error object") << QByteArray(R"({"error":{"message":"bad token"}})") << 401 << QVariant() << false;
    QTest::newRow("not json") << QByteArray("<html>502</html>") << 502 << QVariant() << true;
  }
  void replies() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QVariant, expected);
    QFETCH(bool, logged);
    // Takes over the path that init() registered, so the row's body and status are served instead
    // of reply_.
    proxy_->page("POST", QStringLiteral("/v1/chat/completions"),
                 [body, status](const RecordedRequest&) { return Reply::json(body, status); });
    GitSandbox::write(repo_ + QStringLiteral("/a.txt"), "changed\n");
    auto s = service();
    zorva::test::LogCapture log;
    const auto result = zorva::test::wait(s->generateCommitMessage());
    // Presence is compared first; the text is compared only when there is one.
    QCOMPARE(result.has_value(), expected.isValid());
    if (result) QCOMPARE(*result, expected.toString());
    QCOMPARE(log.contains(QStringLiteral("[GitService] AI commit message error: ")), logged);
  }

  void unreachableProxy() {
    // Listening and closing again yields a port that was free a moment ago, so the connection is
    // refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    credentials_->value.baseUrl = QStringLiteral("http://127.0.0.1:%1/v1").arg(port);
    GitSandbox::write(repo_ + QStringLiteral("/a.txt"), "changed\n");
    auto s = service();
    zorva::test::LogCapture log;
    QCOMPARE(zorva::test::wait(s->generateCommitMessage()), std::nullopt);
    QVERIFY(log.contains(QStringLiteral("[GitService] AI commit message error: ")));
    // The error text is logged, but the token sent in the request's header must not appear in it.
    QVERIFY(!log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("proxy-token-1")));
  }
};

ZORVA_TEST_MAIN(TestGitCommitMessage)
#include "tst_git_commit_message.moc"
