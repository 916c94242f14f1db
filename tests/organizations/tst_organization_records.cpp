/*
 * Checks how organization records decode from JSON and which rules hang on a member's role. Small
 * helpers build the least JSON a record needs, and decodes() turns a decoding error into a plain
 * false, so a test can ask whether one changed value makes a record unreadable. The tests share no
 * state and can run in any order.
 */
#include "auth/User.h"
#include "organizations/OrganizationRecords.h"
#include "settingsviewmodel/SettingsRules.h"
#include "support/TestSupport.h"

#include <QJsonArray>

using namespace zorva;

namespace {

QJsonObject memberJson(const QString& role) {
  return {{"id", "m1"}, {"email", "a@b.c"}, {"role", role}, {"organizationId", "o1"}};
}

// Buries the member in user, membership, organization and then members. The outer membership is
// always a valid OWNER, so a decoding failure can only come from the role of the inner member.
QJsonObject userWithMember(const QJsonObject& member) {
  const QJsonObject organization{{"id", "o1"}, {"name", "Org"}, {"members", QJsonArray{member}}};
  const QJsonObject membership{{"id", "x"}, {"email", "a@b.c"}, {"role", "OWNER"}, {"organizationId", "o1"},
                               {"organization", organization}};
  return {{"id", "u1"}, {"isBlocked", false}, {"createdAt", "2024"}, {"settings_includeChatHistory", true},
          {"organizationMembers", QJsonArray{membership}}};
}

// Only DecodeError counts as a refusal; any other exception leaves the helper and fails the test
// run.
template <class T>
bool decodes(const QJsonObject& o) {
  try {
    (void)json::decode<T>(o);
    return true;
  } catch (const json::DecodeError&) {
    return false;
  }
}

}  // namespace

class OrganizationRecordsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void roles_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("access");
    QTest::addColumn<bool>("manage");
    QTest::newRow("owner") << "OWNER" << true << "Владелец" << true << true;
    QTest::newRow("admin") << "ADMIN" << true << "Администратор" << true << true;
    QTest::newRow("member") << "MEMBER" << true << "Участник" << true << false;
    QTest::newRow("invited") << "INVITED" << true << "Приглашён" << false << false;
    QTest::newRow("deleted") << "DELETED" << true << "Удалён" << false << false;
    // Role text is matched exactly, with no case folding or trimming. For unknown roles the last
    // three columns are fillers, as roles() returns before reading them.
    QTest::newRow("lower case") << "admin" << false << "" << false << false;
    QTest::newRow("blanks around") << " ADMIN" << false << "" << false << false;
    QTest::newRow("unlisted") << "GUEST" << false << "" << false << false;
  }
  // The role table, and what an unlisted role does to the records around it:
  // the member, its organization and the whole user record fail together.
  void roles() {
    QFETCH(QString, raw);
    QFETCH(bool, known);
    // The typed null pointer carries no object; its type selects the overload for this enum.
    const auto role = fromJsonText(raw, static_cast<OrganizationMemberRole*>(nullptr));
    QCOMPARE(role.has_value(), known);
    QCOMPARE(decodes<OrganizationMember>(memberJson(raw)), known);
    QCOMPARE(decodes<User>(userWithMember(memberJson(raw))), known);
    // An unknown role leaves the optional empty, and the checks below dereference it.
    if (!known) return;
    QTEST(settingsrules::roleLabel(*role), "label");
    QTEST(hasAccess(*role), "access");
    QTEST(canManage(*role), "manage");
    QCOMPARE(toJsonText(*role), raw);
  }

  // An explicit null and a missing key must both read as an absent userId.
  void optionalKeys() {
    QJsonObject member = memberJson("MEMBER");
    member.insert("userId", QJsonValue::Null);
    QVERIFY(!json::decode<OrganizationMember>(member).userId.has_value());
    member.remove("userId");
    QVERIFY(!json::decode<OrganizationMember>(member).userId.has_value());

    QJsonObject organization{{"id", "o1"}, {"name", ""}, {"settingsAvailableTools", QJsonArray{"web"}}};
    Organization org = json::decode<Organization>(organization);
    QVERIFY(!org.members.has_value());
    QVERIFY(!org.settingsAvailableTools.has_value());  // only "settings_availableTools" counts
    organization.insert("members", QJsonArray{});
    organization.insert("settings_availableTools", QJsonArray{"web"});
    org = json::decode<Organization>(organization);
    // An empty array stays a present, empty list, distinct from the absent one checked above.
    QVERIFY(org.members.has_value() && org.members->isEmpty());
    QCOMPARE(org.settingsAvailableTools.value_or(QStringList()), QStringList{"web"});
    // Encoding writes the prefixed key back and leaves absent optionals out.
    QVERIFY(org.toJson().contains("settings_availableTools"));
    QVERIFY(!org.toJson().contains("settings_availableChatModes"));
  }

  // The fallback name applies only to an empty string: a single space is kept as it is, without
  // trimming. The header uses its own fallback and upper-cases Cyrillic and Latin letters alike.
  void displayNames() {
    ExtendedOrganizationMember membership;
    QCOMPARE(membership.organizationName(), QStringLiteral("Организация"));
    membership.organization.name = " ";
    QCOMPARE(membership.organizationName(), QStringLiteral(" "));
    QCOMPARE(settingsrules::organizationHeader(""), QStringLiteral("ОРГАНИЗАЦИЯ"));
    QCOMPARE(settingsrules::organizationHeader("Зорва Lab"), QStringLiteral("ЗОРВА LAB"));
    // The organizationId alone is not enough; without the nested organization object the
    // membership fails to decode.
    QJsonObject noOrganization{{"id", "x"}, {"email", "a@b.c"}, {"role", "OWNER"}, {"organizationId", "o1"}};
    QVERIFY(!decodes<ExtendedOrganizationMember>(noOrganization));
  }
};

// Runs on a QCoreApplication, so tests added here cannot use windows or other GUI classes.
QTEST_GUILESS_MAIN(OrganizationRecordsTest)
#include "tst_organization_records.moc"
