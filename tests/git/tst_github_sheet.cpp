// The GitHub sign-in sheet's rules against the GitHub stand-in, on a fake
// clock: its views in the order the service goes through them, the copy
// feedback (each press resets 2 s after itself), the close 1.5 s after a
// change to signed in (never for an account signed in already), and only a
// web page is ever opened. The account section follows sign-in and sign-out.
#include <QJsonObject>

#include "GitHubTestSupport.h"
#include "GitTestSupport.h"
#include "chat/ChatTestSupport.h"
#include "git/GitHubAuthService.h"
#include "gitui/GitHubAuthSheetModel.h"
#include "gitui/GitPanelViewModel.h"
#include "support/TestSupport.h"

using namespace zorva;
using namespace zorva::test;
using zorva::standin::GitHubStandIn;
using zorva::standin::StandInServer;
using View = GitHubAuthSheetModel::View;


class TestGitHubSheet : public QObject {
  Q_OBJECT
 private:
  std::unique_ptr<GitSandbox> sandbox;
  std::unique_ptr<StandInServer> server;
  std::unique_ptr<GitHubStandIn> github;
  // Shared by all services of one test, so a token written here is found by the next service made.
  std::shared_ptr<MemorySecrets> secrets;
  // Kept apart from the sheet's clock so that moving one never fires a delay of the other.
  FakeClock authClock;  // the service's polls
  FakeClock sheetClock;  // the sheet's own delays
  QStringList copied;
  QList<QUrl> opened;

  std::unique_ptr<GitHubAuthService> account() { return standInAccount(*server, secrets, authClock); }
  // The model borrows `auth`, so the service has to be declared first in a test and thus destroyed
  // last. Opened links are only recorded, and no browser starts.
  std::unique_ptr<GitHubAuthSheetModel> sheet(GitHubAuthService& auth) {
    GitHubAuthSheetModel::Dependencies deps;
    deps.auth = &auth;
    deps.clock = &sheetClock;
    deps.copyToClipboard = [this](const QString& text) { copied << text; };
    deps.openLink = [this](const QUrl& url) { opened << url; };
    return std::make_unique<GitHubAuthSheetModel>(deps);
  }
  void nextPoll() {
    const int polls = github->tokenPolls();
    QVERIFY(spinUntil([&] { return !authClock.pendingDelays().isEmpty(); }, 5000));
    authClock.advance(authClock.pendingDelays().first());
    QVERIFY(spinUntil([&] { return github->tokenPolls() == polls + 1; }, 5000));
  }

 private Q_SLOTS:
  void init() {
    sandbox = std::make_unique<GitSandbox>();
    server = std::make_unique<StandInServer>();
    QVERIFY(server->listen());
    // One server plays both the web host and the API, as no test here has to tell their requests
    // apart.
    github = std::make_unique<GitHubStandIn>(*server, *server);
    github->users.insert(QStringLiteral("gho_token1"),
                         QJsonObject{{QStringLiteral("login"), QStringLiteral("octo")},
                                     {QStringLiteral("avatar_url"), QStringLiteral("https://avatars.example/octo")}});
    secrets = std::make_shared<MemorySecrets>();
    // Qt Test runs all test functions on one object, so these lists would otherwise carry over.
    copied.clear();
    opened.clear();
  }
  void cleanup() {
    github.reset();
    server.reset();
    sandbox.reset();
  }

  void stepsInOrderAndCloseOnSignIn() {
    auto auth = account();
    auto model = sheet(*auth);
    QList<View> views;
    connect(model.get(), &GitHubAuthSheetModel::viewChanged, model.get(), [&] {
      // A repeated signal for the same view is dropped, so the list holds the steps and not the
      // number of signals. Initial is never recorded at the start because it was set before this
      // connection.
      if (views.isEmpty() || views.last() != model->view()) views << model->view();
    });
    int dismissals = 0;
    connect(model.get(), &GitHubAuthSheetModel::dismissRequested, model.get(), [&] { ++dismissals; });
    QCOMPARE(model->view(), View::Initial);
    model->start();
    QVERIFY(spinUntil([&] { return model->view() == View::Code; }, 10000));
    QCOMPARE(model->userCode(), QStringLiteral("WDJB-MJHT"));

    // The page: only a web address is handed on.
    model->openVerificationPage();
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://github.example/login/device"))});

    // There is still time to queue replies after the code is shown, because the first poll waits
    // for authClock.
    github->tokenReplies << GitHubStandIn::error(QStringLiteral("authorization_pending"))
                         << GitHubStandIn::accessToken(QStringLiteral("gho_token1"));
    nextPoll();
    QCOMPARE(model->view(), View::Code);
    nextPoll();
    QVERIFY(spinUntil([&] { return model->view() == View::Success; }, 10000));
    QCOMPARE(model->username(), QStringLiteral("octo"));
    QCOMPARE(views, (QList<View>{View::Waiting, View::Code, View::Success}));
    // Closed 1.5 s after signing in, not before.
    QCOMPARE(dismissals, 0);
    sheetClock.advance(1.4);
    QCOMPARE(dismissals, 0);
    // 1.4 s and 0.1 s add up to the 1.5 s at which the sheet asks to be closed.
    sheetClock.advance(0.1);
    QCOMPARE(dismissals, 1);

    // Shown again while signed in: success, and it stays up.
    auto again = sheet(*auth);
    int againDismissals = 0;
    connect(again.get(), &GitHubAuthSheetModel::dismissRequested, again.get(), [&] { ++againDismissals; });
    QCOMPARE(again->view(), View::Success);
    // Far beyond the 1.5 s, so a close that was wrongly scheduled would have fired by now.
    sheetClock.advance(10);
    QCOMPARE(againDismissals, 0);
    // A sign-out is no reason to close either.
    auth->disconnectAccount();
    sheetClock.advance(10);
    QCOMPARE(againDismissals, 0);
    QCOMPARE(again->view(), View::Initial);
  }

  void copyFeedbackResetsTwoSecondsAfterEachPress() {
    auto auth = account();
    auto model = sheet(*auth);
    model->start();
    QVERIFY(spinUntil([&] { return model->view() == View::Code; }, 10000));
    // Counting from this press at 0 s, the second comes at 1 s. At 2 s the first press's reset
    // clears the mark, though the second press is only 1 s old, and at 3 s the second reset finds
    // it already cleared.
    model->copyCode();
    QVERIFY(model->codeCopied());
    QCOMPARE(copied, QStringList{QStringLiteral("WDJB-MJHT")});
    sheetClock.advance(1);
    model->copyCode();
    QVERIFY(model->codeCopied());
    // The first press's reset is not postponed by the second.
    sheetClock.advance(1);
    QVERIFY(!model->codeCopied());
    sheetClock.advance(1);
    QVERIFY(!model->codeCopied());
    // Each press copies again, even while the mark is still showing.
    QCOMPARE(copied.size(), 2);
  }

  void failureShowsTheServiceTextAndRetryStartsAgain() {
    auto auth = account();
    auto model = sheet(*auth);
    github->tokenReplies << GitHubStandIn::error(QStringLiteral("expired_token"));
    model->start();
    QVERIFY(spinUntil([&] { return model->view() == View::Code; }, 10000));
    nextPoll();
    QVERIFY(spinUntil([&] { return model->view() == View::Error; }, 10000));
    QCOMPARE(model->errorText(), QStringLiteral("Код истёк — попробуйте снова"));
    // A sheet opened later still shows it.
    QCOMPARE(sheet(*auth)->view(), View::Error);
    model->start();
    // Either view is right, depending on how fast the new code arrives. What matters is that the
    // error has gone as soon as start() returns.
    QVERIFY(model->view() == View::Waiting || model->view() == View::Code);
    // The queued reply was used up by the first try, and none is needed now because authClock is
    // not moved again.
    QVERIFY(spinUntil([&] { return model->view() == View::Code; }, 10000));
  }

  // Only http and https may open. The last row has no scheme at all, so it is turned down like the
  // file and custom addresses.
  void onlyWebPagesOpen_data() {
    QTest::addColumn<QString>("uri");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << "https://github.com/login/device" << true;
    QTest::newRow("http") << "http://127.0.0.1:9/login/device" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("custom scheme") << "x-github-client://open" << false;
    QTest::newRow("not an address") << "github device page" << false;
  }
  void onlyWebPagesOpen() {
    QFETCH(QString, uri);
    QFETCH(bool, opens);
    github->deviceCodeReply.insert(QStringLiteral("verification_uri"), uri);
    auto auth = account();
    auto model = sheet(*auth);
    model->start();
    // An address that can't be opened does not fail the sign-in: the code is shown in every row.
    QVERIFY(spinUntil([&] { return model->view() == View::Code; }, 10000));
    model->openVerificationPage();
    QCOMPARE(opened.size(), opens ? 1 : 0);
  }

  // A code reply whose interval is 0 or less polls every 5 s.
  void intervalOfZeroOrLessIsFiveSeconds_data() {
    QTest::addColumn<int>("interval");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -3;
  }
  void intervalOfZeroOrLessIsFiveSeconds() {
    QFETCH(int, interval);
    github->deviceCodeReply.insert(QStringLiteral("interval"), interval);
    auto auth = account();
    auth->startSignIn();
    // The first pending delay is the wait before the first poll, so the interval can be read
    // without any token reply.
    QVERIFY(spinUntil([&] { return !authClock.pendingDelays().isEmpty(); }, 10000));
    QCOMPARE(authClock.pendingDelays().first(), 5.0);
  }

  void accountSectionFollowsSignInAndOut() {
    auto auth = account();
    GitPanelViewModel panel;
    panel.setGitHub(auth.get());
    QVERIFY(!panel.github()->isAuthenticated());
    QCOMPARE(panel.avatarSource(), QUrl());
    panel.connectGitHub();
    QVERIFY(panel.showingGitHubAuth());
    // Written after the first service was made, so it is the second one that restores from it.
    secrets->write(GitHubAuthService::secretService, GitHubAuthService::secretAccount, "gho_token1");
    auto signedIn = account();
    // Swaps the service under a living panel, which must then show the new account and not the old
    // one.
    panel.setGitHub(signedIn.get());
    QVERIFY(panel.github()->isAuthenticated());
    QVERIFY(spinUntil([&] { return panel.github()->username() == QLatin1String("octo"); }, 10000));
    QCOMPARE(panel.avatarSource(), QUrl(QStringLiteral("https://avatars.example/octo")));
    panel.disconnectGitHub();
    QVERIFY(!panel.github()->isAuthenticated());
    QCOMPARE(panel.github()->username(), QString());
    QCOMPARE(panel.avatarSource(), QUrl());
    // The secret is removed after the call has returned, so its absence is waited for.
    QVERIFY(spinUntil([&] {
      return !secrets->read(GitHubAuthService::secretService, GitHubAuthService::secretAccount).has_value();
    }));
  }

  void avatarOnlyFromTheWeb() {
    github->users.insert(QStringLiteral("gho_local"),
                         QJsonObject{{QStringLiteral("login"), QStringLiteral("local")},
                                     {QStringLiteral("avatar_url"), QStringLiteral("file:///home/user/.ssh/id_rsa")}});
    secrets->write(GitHubAuthService::secretService, GitHubAuthService::secretAccount, "gho_local");
    auto auth = account();
    GitPanelViewModel panel;
    panel.setGitHub(auth.get());
    // The name and the avatar address come in the same user record. Without this wait the avatar
    // would be empty simply because the record had not arrived.
    QVERIFY(spinUntil([&] { return auth->username() == QLatin1String("local"); }, 10000));
    QCOMPARE(panel.avatarSource(), QUrl());
  }
};

// Runs on a QCoreApplication, so the view models are tested without a display.
QTEST_GUILESS_MAIN(TestGitHubSheet)
#include "tst_github_sheet.moc"
