// The bearer token's store, against a real Secret Service (gnome-keyring in a
// private D-Bus session) and real settings files.
#include "api/APIClient.h"
#include "platform/AppInfo.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QThread>

#include <atomic>

using namespace zorva;

namespace {

// The real store, except that it can be told to refuse writes, as a locked
// keyring does.
class RefusableStore final : public SecretStore {
 public:
  // Atomic because the test sets it on its own thread while the client may call write() from
  // another.
  std::atomic<bool> refuse = false;
  std::optional<QByteArray> read(const QString& s, const QString& a) override { return real->read(s, a); }
  // The 2 is the code the client is expected to log in "Keychain save failed: 2". Only writes are
  // refused: reads and removals still reach the real store, so a test can see what it really
  // holds.
  WriteResult write(const QString& s, const QString& a, const QByteArray& d) override {
    if (refuse) return {false, 2};
    return real->write(s, a, d);
  }
  void remove(const QString& s, const QString& a) override { real->remove(s, a); }
  std::shared_ptr<SecretStore> real = SecretStore::system();
};

// Reads the keychain directly, past both the client and RefusableStore. An absent entry gives
// nullopt and a stored empty one gives an empty string, so comparing the optional itself tells
// them apart.
std::optional<QString> keychainToken() {
  const auto data = SecretStore::system()->read(APIClient::keychainService, APIClient::keychainAccount);
  if (!data) return std::nullopt;
  return QString::fromUtf8(*data);
}

}  // namespace

class TokenStoreTest : public QObject {
  Q_OBJECT

  std::unique_ptr<UserDefaults> defaults;
  // Kept as a path, not an open object, because the client opens the suite itself, on a thread of
  // its choosing, and the tests open the same file separately.
  QString suitePath;
  // Shared by the clients made within one test, so a refusal also holds for the client that stands
  // for the next run.
  std::shared_ptr<RefusableStore> store;
  bool suiteUnavailable = false;
  // Written by the opener on whichever thread calls it and read by the test afterwards; null means
  // the opener has not run since init().
  std::atomic<QThread*> suiteOpenedOn = nullptr;

  // What a new run of the app finds stored.
  std::optional<QString> readInNewRun() { return test::wait(makeClient()->loadAuthToken()); }

  // Each call gives a client with nothing in memory over the same store, defaults and suite file,
  // which is what makes a second one stand for a restart of the app.
  std::unique_ptr<APIClient> makeClient() {
    APIClient::Options options;
    options.openGroupSuite = [this]() -> std::shared_ptr<UserDefaults> {
      suiteOpenedOn = QThread::currentThread();
      if (suiteUnavailable) return nullptr;
      return std::make_shared<UserDefaults>(suitePath);
    };
    return std::make_unique<APIClient>(AppInfo(QJsonObject{}), store, *defaults, options);
  }

 private Q_SLOTS:
  // Qt Test calls this before each test function and each data row. The files go before
  // UserDefaults is made on the path, so it cannot pick up values from the previous case. The
  // keychain entry is shared by all cases and outlives them, so it is cleared as well.
  void init() {
    const QString dir = UserDefaults::storeDirectory();
    QDir().mkpath(dir);
    QFile::remove(dir + QStringLiteral("/tokens.conf"));
    QFile::remove(dir + QStringLiteral("/group.conf"));
    defaults = std::make_unique<UserDefaults>(dir + QStringLiteral("/tokens.conf"));
    suitePath = dir + QStringLiteral("/group.conf");
    store = std::make_shared<RefusableStore>();
    suiteUnavailable = false;
    suiteOpenedOn = nullptr;
    SecretStore::system()->remove(APIClient::keychainService, APIClient::keychainAccount);
  }

  void secretServiceIsReachable() {
    // Without it every other case here would pass for the wrong reason.
    QVERIFY(SecretStore::system()->write(QStringLiteral("zorva.test"), QStringLiteral("probe"), "x").ok);
    QCOMPARE(SecretStore::system()->read(QStringLiteral("zorva.test"), QStringLiteral("probe")), QByteArray("x"));
    SecretStore::system()->remove(QStringLiteral("zorva.test"), QStringLiteral("probe"));
  }

  // In the two copy columns a null QString() means the key is not set, while "" means it is set to
  // an empty string. For the keychain column, empty just means no entry.
  void reading_data() {
    QTest::addColumn<QString>("inKeychain");
    QTest::addColumn<QString>("inCopyKey");    // "com.zorvanet.authToken"
    QTest::addColumn<QString>("inLegacyKey");  // "authToken"
    QTest::addColumn<QString>("expected");     // empty: absent
    QTest::addColumn<QString>("keychainAfter");
    QTest::addColumn<bool>("copyKeyAfter");
    QTest::addColumn<bool>("legacyKeyAfter");

    // An empty copy is not a token: it is skipped and left where it is.
    QTest::newRow("keychain wins, other copy untouched") << "A" << "B" << "" << "A" << "A" << true << true;
    QTest::newRow("copy key moved into keychain") << "" << "B" << QString() << "B" << "B" << false << false;
    QTest::newRow("legacy key moved into keychain") << "" << QString() << "C" << "C" << "C" << false << false;
    // "B" is found first, so it is moved and its key removed; the search ends there and "C" stays
    // under the legacy key.
    QTest::newRow("copy key before legacy key") << "" << "B" << "C" << "B" << "B" << false << true;
    QTest::newRow("empty copies count as absent") << "" << "" << "" << "" << "" << true << true;
    QTest::newRow("nothing stored") << "" << QString() << QString() << "" << "" << false << false;
  }

  void reading() {
    QFETCH(QString, inKeychain);
    QFETCH(QString, inCopyKey);
    QFETCH(QString, inLegacyKey);
    QFETCH(QString, expected);
    QFETCH(QString, keychainAfter);
    QFETCH(bool, copyKeyAfter);
    QFETCH(bool, legacyKeyAfter);

    if (!inKeychain.isEmpty())
      QVERIFY(SecretStore::system()->write(APIClient::keychainService, APIClient::keychainAccount, inKeychain.toUtf8()).ok);
    if (!inCopyKey.isNull()) defaults->set(APIClient::legacyTokenKey, inCopyKey);
    if (!inLegacyKey.isNull()) defaults->set(APIClient::olderLegacyTokenKey, inLegacyKey);

    auto client = makeClient();
    // Making a client does not load the token by itself; loadAuthToken() has to be called for
    // that.
    QVERIFY(!client->isAuthTokenLoaded());
    QCOMPARE(test::wait(client->loadAuthToken()).value_or(QString()), expected);
    QCOMPARE(client->authToken().value_or(QString()), expected);
    QCOMPARE(keychainToken().value_or(QString()), keychainAfter);
    QCOMPARE(defaults->contains(APIClient::legacyTokenKey), copyKeyAfter);
    QCOMPARE(defaults->contains(APIClient::olderLegacyTokenKey), legacyKeyAfter);
    // And the next run reads it from the keychain.
    QCOMPARE(readInNewRun().value_or(QString()), expected);
  }

  void writingRemovesEveryOlderCopy() {
    defaults->set(APIClient::legacyTokenKey, QStringLiteral("old"));
    defaults->set(APIClient::olderLegacyTokenKey, QStringLiteral("older"));
    UserDefaults(suitePath).set(QStringLiteral("authToken"), QStringLiteral("group"));
    auto client = makeClient();
    client->setAuthToken(QStringLiteral("new"));
    QCOMPARE(client->authToken(), std::optional<QString>(QStringLiteral("new")));
    // The new token is visible in memory at once, but the keychain write and the removal of older
    // copies finish later, so what is stored can only be checked after this wait.
    test::wait(client->tokenStoreIdle());
    QCOMPARE(keychainToken(), std::optional<QString>(QStringLiteral("new")));
    QVERIFY(!defaults->contains(APIClient::legacyTokenKey));
    QVERIFY(!defaults->contains(APIClient::olderLegacyTokenKey));
    QVERIFY(!UserDefaults(suitePath).contains(QStringLiteral("authToken")));
    // The token survives a restart of the app.
    QCOMPARE(readInNewRun(), std::optional<QString>(QStringLiteral("new")));
  }

  // After an upgrade the earlier version's group suite is readable by all
  // and holds a copy of the token that nothing reads: the first start makes
  // it private and drops the copy, off the window's thread, whether the
  // keychain signs the user in or not; the suite's other keys stay.
  void aStartCleansTheEarlierGroupSuite_data() {
    QTest::addColumn<QString>("inKeychain");
    QTest::newRow("signed in through the keychain") << "A";
    QTest::newRow("signed out") << "";
  }
  void aStartCleansTheEarlierGroupSuite() {
    QFETCH(QString, inKeychain);
    {
      // The block ends the suite object's life before the permissions are widened, so the client
      // meets a closed file.
      UserDefaults suite(suitePath);
      suite.set(QStringLiteral("authToken"), QStringLiteral("group-copy"));
      suite.set(QStringLiteral("theme"), QStringLiteral("dark"));
    }
    QVERIFY(QFile::setPermissions(suitePath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    if (!inKeychain.isEmpty())
      QVERIFY(SecretStore::system()->write(APIClient::keychainService, APIClient::keychainAccount, inKeychain.toUtf8()).ok);

    auto client = makeClient();
    // The expected token is the keychain's alone: in the signed-out row the result must be empty
    // although the suite holds "group-copy".
    QCOMPARE(test::wait(client->loadAuthToken()).value_or(QString()), inKeychain);
    // The token may be handed back before the suite has been cleaned, so the file is looked at
    // only once the store is idle.
    test::wait(client->tokenStoreIdle());
    // The mask keeps the six group and other bits, and all must be off; the owner's bits are left
    // out of the comparison.
    QCOMPARE(QFile::permissions(suitePath) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                              QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
    QFile file(suitePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Searches the raw bytes, so a copy left under some other key would be found too.
    QVERIFY(!file.readAll().contains("group-copy"));
    QCOMPARE(UserDefaults(suitePath).string(QStringLiteral("theme")), std::optional<QString>(QStringLiteral("dark")));
    // Shows that the opener ran at all; without it, a null thread would pass the next check simply
    // by differing from the current one.
    QVERIFY(suiteOpenedOn.load());
    QVERIFY(suiteOpenedOn.load() != QThread::currentThread());
  }

  // The app's own opener makes no group suite where an earlier version left none.
  void aStartMakesNoGroupSuite() {
    const QString standardSuite =
        UserDefaults::storeDirectory() + QLatin1Char('/') + APIClient::groupSuiteName + QStringLiteral(".conf");
    // init() does not clear this file, so one left by an earlier run would make the check below
    // fail.
    QFile::remove(standardSuite);
    APIClient client(AppInfo(QJsonObject{}), store, *defaults, APIClient::Options{});
    test::wait(client.loadAuthToken());
    test::wait(client.tokenStoreIdle());
    QVERIFY(!QFileInfo::exists(standardSuite));
    // The same start does clean one that is there.
    UserDefaults(standardSuite).set(QStringLiteral("authToken"), QStringLiteral("group-copy"));
    // A second client is needed because the suite appeared after the first one's start was over.
    APIClient next(AppInfo(QJsonObject{}), store, *defaults, APIClient::Options{});
    test::wait(next.loadAuthToken());
    test::wait(next.tokenStoreIdle());
    QVERIFY(!UserDefaults(standardSuite).contains(QStringLiteral("authToken")));
  }

  void emptyTokenReadsAbsent() {
    auto client = makeClient();
    client->setAuthToken(QString());
    // Compared as an optional, not through value_or, so an empty string in place of nullopt would
    // fail here and after the restart below.
    QCOMPARE(client->authToken(), std::nullopt);
    test::wait(client->tokenStoreIdle());
    QCOMPARE(readInNewRun(), std::nullopt);
  }

  // The last change wins, however quickly they follow each other.
  void writesReachTheStoreInOrder_data() {
    QTest::addColumn<QStringList>("changes");  // "-": clear
    QTest::addColumn<QString>("stored");       // empty: nothing
    QTest::newRow("set, clear") << QStringList{"a", "-"} << "";
    QTest::newRow("set, clear, set") << QStringList{"a", "-", "b"} << "b";
    QTest::newRow("set, set") << QStringList{"a", "b"} << "b";
    QTest::newRow("clear, set") << QStringList{"-", "c"} << "c";
  }
  // The changes are made without waiting in between, so one may still be on its way to the store
  // when the next arrives. With "a", "-", "b", a clear that overtook the last write would leave
  // the keychain empty instead of holding "b".
  void writesReachTheStoreInOrder() {
    QFETCH(QStringList, changes);
    QFETCH(QString, stored);
    auto client = makeClient();
    for (const QString& change : changes)
      client->setAuthToken(change == QLatin1String("-") ? std::nullopt : std::optional<QString>(change));
    test::wait(client->tokenStoreIdle());
    QCOMPARE(keychainToken().value_or(QString()), stored);
    QCOMPARE(readInNewRun().value_or(QString()), stored);
  }

  // A suite that cannot be opened must not keep a sign-out from removing the keychain entry and
  // both older keys.
  void clearingWithTheSuiteUnavailable() {
    auto client = makeClient();
    client->setAuthToken(QStringLiteral("t"));
    defaults->set(APIClient::legacyTokenKey, QStringLiteral("old"));
    defaults->set(APIClient::olderLegacyTokenKey, QStringLiteral("older"));
    suiteUnavailable = true;
    client->setAuthToken(std::nullopt);
    test::wait(client->tokenStoreIdle());
    QCOMPARE(keychainToken(), std::nullopt);
    QVERIFY(!defaults->contains(APIClient::legacyTokenKey));
    QVERIFY(!defaults->contains(APIClient::olderLegacyTokenKey));
    QCOMPARE(client->authToken(), std::nullopt);
  }

  void refusedWriteStaysForThisRunOnly() {
    test::LogCapture log;
    store->refuse = true;
    auto client = makeClient();
    client->setAuthToken(QStringLiteral("kept-in-memory"));
    client->setAuthToken(QStringLiteral("kept-in-memory-2"));
    QCOMPARE(client->authToken(), std::optional<QString>(QStringLiteral("kept-in-memory-2")));
    test::wait(client->tokenStoreIdle());
    QVERIFY(log.contains(QStringLiteral("⚠️ [APIClient] Keychain save failed: 2")));
    // Two saves were refused, but the notice that the token lasts for this session only is
    // expected once, not per save.
    int refusals = 0;
    for (const QString& line : log.lines())
      if (line.contains(QStringLiteral("this session only"))) ++refusals;
    QCOMPARE(refusals, 1);
    // Nothing reached a file: a new run has no token.
    QCOMPARE(keychainToken(), std::nullopt);
    // The new client reads through the same refusing store, whose reads still work, so nullopt
    // here means nothing was stored, not that reading failed.
    QCOMPARE(readInNewRun(), std::nullopt);
    // "kept-in-memory" is also the start of the second token, so one search shows that neither
    // reached the log.
    for (const QString& line : log.lines()) QVERIFY2(!line.contains(QStringLiteral("kept-in-memory")), qPrintable(line));
    // Clearing forgets the in-memory copy too.
    client->setAuthToken(std::nullopt);
    QCOMPARE(client->authToken(), std::nullopt);
  }

  // The token still signs the user in for this run, but the legacy key is then its only stored
  // copy: removing it after a failed keychain write would lose the token at the next start.
  void refusedMigrationLeavesTheCopyInPlace() {
    store->refuse = true;
    defaults->set(APIClient::olderLegacyTokenKey, QStringLiteral("legacy"));
    QCOMPARE(readInNewRun(), std::optional<QString>(QStringLiteral("legacy")));
    QVERIFY(defaults->contains(APIClient::olderLegacyTokenKey));
  }
};

ZORVA_TEST_MAIN(TokenStoreTest)
#include "tst_token_store.moc"
