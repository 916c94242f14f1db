/*
 * Drives OrganizationManager against its own settings file and checks four effects of each
 * operation: the id it reports, the key left in the store, the log lines and the
 * organizationDidChange posts. One observer serves the whole run and writes into shared counters,
 * which init() clears before each row along with the stored key. A test may seed that key before
 * building the manager, because the manager reads it on construction. Memberships are built as
 * JSON and decoded into a User, so they pass through validOrganizations() before the manager sees
 * them.
 */
#include "auth/User.h"
#include "organizations/OrganizationManager.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

using namespace zorva;

namespace {

// With `withList` false the organizationMembers key is left out altogether, which is a different
// input from an empty array. Each pair fills a whole membership: {"a", "ADMIN"} gives member "m-a"
// in an organization named "Org a".
User userWith(const QList<QPair<QString, QString>>& memberships, bool withList = true) {
  QJsonArray members;
  for (const auto& [orgId, role] : memberships)
    members.append(QJsonObject{{"id", "m-" + orgId},
                               {"email", "a@b.c"},
                               {"role", role},
                               {"organizationId", orgId},
                               {"organization", QJsonObject{{"id", orgId}, {"name", "Org " + orgId}}}});
  QJsonObject o{{"id", "u1"}, {"isBlocked", false}, {"createdAt", "2024-01-01"}, {"settings_includeChatHistory", true}};
  if (withList) o.insert("organizationMembers", members);
  return json::decode<User>(o);
}

}  // namespace

class OrganizationManagerTest : public QObject {
  Q_OBJECT

  std::unique_ptr<UserDefaults> defaults;
  int posts = 0;
  QString keyWhenPosted;

  // An empty `stored` writes no key at all, so the manager starts from a missing key and not from
  // an empty string.
  std::unique_ptr<OrganizationManager> make(const QString& stored = {}) {
    if (!stored.isEmpty()) defaults->set(QStringLiteral("currentOrganizationId"), stored);
    return std::make_unique<OrganizationManager>(*defaults);
  }

 private Q_SLOTS:
  void initTestCase() {
    // Registered once, but it reads `defaults` through the test object at each post, so it follows
    // the store that init() replaces. The tests compare `posts` right after the call without
    // running an event loop, so delivery has to happen within the call.
    NotificationCenter::defaultCenter().observe(notifications::organizationDidChange, this, [this](const Notification&) {
      ++posts;
      keyWhenPosted = defaults->string(QStringLiteral("currentOrganizationId")).value_or(QStringLiteral("<none>"));
    });
  }

  void init() {
    defaults = std::make_unique<UserDefaults>(UserDefaults::storeDirectory() + QStringLiteral("/org.conf"));
    // The path is the same for every row, so an id saved by an earlier one could be read back;
    // without the key the row starts as the personal account.
    defaults->remove(QStringLiteral("currentOrganizationId"));
    posts = 0;
    keyWhenPosted.clear();
  }

  void loading_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("line");
    QTest::newRow("personal") << "" << "🏢 [OrganizationManager] Loaded org ID: personal";
    QTest::newRow("organization") << "o1" << "🏢 [OrganizationManager] Loaded org ID: o1";
  }
  void loading() {
    QFETCH(QString, stored);
    QFETCH(QString, line);
    // Capturing starts before make() because the line under test is written while the manager is
    // constructed.
    test::LogCapture log;
    auto m = make(stored);
    QCOMPARE(log.lines(), QStringList{line});
    QCOMPARE(m->currentOrganizationIdText(), stored);
    QCOMPARE(posts, 0);
  }

  // operation: "org:<id>", "personal", "reset", "validate:<roles as id=ROLE,...>" or "validate:nolist"
  void transitions_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("notifications");
    QTest::addColumn<QString>("keyWhenPosted");

    QTest::newRow("personal to org") << "" << "org:a" << "a" << 1 << "a";
    QTest::newRow("org to other org") << "a" << "org:b" << "b" << 1 << "b";
    QTest::newRow("same org again") << "a" << "org:a" << "a" << 0 << "";
    QTest::newRow("org to personal") << "a" << "personal" << "" << 1 << "<none>";
    QTest::newRow("personal to personal") << "" << "personal" << "" << 0 << "";
    // Unlike switchToPersonal(), reset() clears the id and the key without a post.
    QTest::newRow("reset from org is silent") << "a" << "reset" << "" << 0 << "";
    QTest::newRow("validate while personal") << "" << "validate:nolist" << "" << 0 << "";
    // The current organization is second in the list, so a check that looked only at the first
    // membership would fail here.
    QTest::newRow("validate kept") << "a" << "validate:b=OWNER,a=MEMBER" << "a" << 0 << "";
    QTest::newRow("validate without a list") << "a" << "validate:nolist" << "" << 1 << "<none>";
    QTest::newRow("validate invited") << "a" << "validate:a=INVITED" << "" << 1 << "<none>";
    QTest::newRow("validate deleted") << "a" << "validate:a=DELETED" << "" << 1 << "<none>";
  }

  void transitions() {
    QFETCH(QString, start);
    QFETCH(QString, operation);
    QFETCH(QString, end);
    QFETCH(int, notifications);
    QFETCH(QString, keyWhenPosted);

    // Built before the capture starts, which keeps the loading line out of it; the personal
    // validate row expects an empty log.
    auto m = make(start);
    test::LogCapture log;
    if (operation.startsWith(QLatin1String("org:"))) {
      m->switchToOrganization(operation.mid(4));
      QVERIFY(log.contains(QStringLiteral("🏢 [OrganizationManager] Switching to organization: ") + operation.mid(4)));
    } else if (operation == QLatin1String("personal")) {
      m->switchToPersonal();
      QVERIFY(log.contains(QStringLiteral("🏢 [OrganizationManager] Switching to personal account")));
    } else if (operation == QLatin1String("reset")) {
      m->reset();
      QVERIFY(log.contains(QStringLiteral("🏢 [OrganizationManager] Resetting organization context")));
    } else {
      // Skips the nine characters of "validate:". From "b=OWNER,a=MEMBER" the loop then makes the
      // pairs (b, OWNER) and (a, MEMBER).
      const QString spec = operation.mid(9);
      QList<QPair<QString, QString>> memberships;
      if (spec != QLatin1String("nolist"))
        for (const QString& item : spec.split(QLatin1Char(',')))
          memberships.append({item.section(QLatin1Char('='), 0, 0), item.section(QLatin1Char('='), 1)});
      const bool kept = m->validateAccess(userWith(memberships, spec != QLatin1String("nolist")).validOrganizations());
      // The personal account counts as kept even without a membership list, since start and end
      // are both empty.
      QCOMPARE(kept, end == start);
      // The message names org a literally, so a row that expects access to be lost has to start
      // from "a".
      QCOMPARE(log.contains(QStringLiteral("⚠️ [OrganizationManager] User no longer has access to org a, switching to personal")),
               !kept);
      if (start.isEmpty()) QVERIFY(log.lines().isEmpty());
    }
    QCOMPARE(m->currentOrganizationIdText(), end);
    QCOMPARE(defaults->string(QStringLiteral("currentOrganizationId")).value_or(QString()), end);
    // The comparison above accepts a missing key and an empty string alike; this one requires the
    // key to be gone for the personal account.
    QCOMPARE(defaults->contains(QStringLiteral("currentOrganizationId")), !end.isEmpty());
    QCOMPARE(posts, notifications);
    // The fetched column hides the field of the same name, hence `this->`.
    QCOMPARE(this->keyWhenPosted, keyWhenPosted);
    QCOMPARE(log.contains(QStringLiteral("🏢 [OrganizationManager] Posting organizationDidChange notification")),
             notifications > 0);
  }

  // Ids the API client would drop are refused here too, so the screen, the
  // caches and the requests always name the same account.
  void idsTheClientWouldDropAreRefused_data() {
    QTest::addColumn<QString>("id");
    QTest::newRow("query") << "a&org=b";
    QTest::newRow("path") << "../x";
    QTest::newRow("space") << "a b";
    QTest::newRow("empty") << "";
    QTest::newRow("too long") << QString(129, QLatin1Char('a'));
  }
  void idsTheClientWouldDropAreRefused() {
    QFETCH(QString, id);
    // Starting inside an organization lets a refusal show as no change, rather than as a fall back
    // to the personal account.
    auto m = make(QStringLiteral("a"));
    test::LogCapture log;
    m->switchToOrganization(id);
    QCOMPARE(m->currentOrganizationIdText(), QStringLiteral("a"));
    QCOMPARE(defaults->string(QStringLiteral("currentOrganizationId")), QStringLiteral("a"));
    QCOMPARE(posts, 0);
    QVERIFY(log.contains(QStringLiteral("⚠️ [OrganizationManager] Refused an organization id that is not an identifier")));

    // One stored by hand reads as the personal account, and goes.
    if (id.isEmpty()) return;
    // Writes past switchToOrganization() and its check, so the bad id meets the constructor of a
    // second manager. Dropping it there posts nothing.
    defaults->set(QStringLiteral("currentOrganizationId"), id);
    auto loaded = std::make_unique<OrganizationManager>(*defaults);
    QVERIFY(loaded->isPersonalAccount());
    QVERIFY(!defaults->contains(QStringLiteral("currentOrganizationId")));
    QCOMPARE(posts, 0);
  }

  void activeOrganization() {
    auto m = make(QStringLiteral("a"));
    QCOMPARE(m->getActiveOrganization(userWith({{"b", "OWNER"}, {"a", "ADMIN"}}).validOrganizations())->organization.name, QStringLiteral("Org a"));
    // validOrganizations() has already removed the invited membership, so the lookup finds no
    // match for "a". Unlike validateAccess(), the lookup leaves the current id alone.
    QVERIFY(!m->getActiveOrganization(userWith({{"a", "INVITED"}}).validOrganizations()));
    QCOMPARE(m->currentOrganizationIdText(), QStringLiteral("a"));  // no fallback here
    m->reset();
    QVERIFY(!m->getActiveOrganization(userWith({{"a", "OWNER"}}).validOrganizations()));
    QCOMPARE(posts, 0);
  }

  // Of the five memberships, 2 is invited and 4 is deleted; the remaining 1, 3 and 5 must come out
  // in the order they were listed.
  void validOrganizationsKeepTheirOrder() {
    const User u = userWith({{"1", "OWNER"}, {"2", "INVITED"}, {"3", "MEMBER"}, {"4", "DELETED"}, {"5", "ADMIN"}});
    QStringList ids;
    for (const auto& m : u.validOrganizations()) ids << m.organizationId;
    QCOMPARE(ids, (QStringList{"1", "3", "5"}));
  }
};

ZORVA_TEST_MAIN(OrganizationManagerTest)
#include "tst_organization_manager.moc"
