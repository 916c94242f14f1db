// The project records and the texts the project screens derive from them:
// decoding rules, encoding of absent fields, identity, the empty reply, the
// update body, and the tables of token counts, ages, symbols, sizes, MIME
// types, search and the sheets' rules.
#include "api/APIClient.h"
#include "platform/UserDefaults.h"
#include "projects/ProjectCalls.h"
#include "projects/ProjectRecords.h"
#include "projectsviewmodel/ProjectDetailController.h"
#include "projectsviewmodel/ProjectListModel.h"
#include "projectsviewmodel/ProjectPresentation.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

using namespace zorva;

namespace {

// Fills every optional key and puts one element in each nested list, with one key the records
// don't know. The round-trip test reads at(0) of all three lists, so none of them may become empty
// here.
const QByteArray kFullProject = R"({"id":7,"name":"Отчёты","description":"d","instructions":"i",
  "instructionsTokens":3,"createdAt":"2026-01-15T10:00:00.000Z","userId":"u","organizationId":"abc",
  "documents":[{"id":1,"name":"a.pdf","projectId":7,"createdAt":"t","url":"files/a.pdf","mimetype":"application/pdf","size":10,"tokens":4}],
  "notes":[{"id":2,"name":"n","projectId":7,"tokens":1,"createdAt":"t","updatedAt":"t","content":"c"}],
  "integrations":[{"id":3,"type":"drive","projectId":7}],"unknown":true})";

// Malformed text gives a null document and so an empty object, not an error. A typo in an expected
// literal therefore shows up as a comparison with {}.
QJsonObject object(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }

}  // namespace

// Each slot with a _data partner runs once per row of that partner. QFETCH looks columns up by
// name and type, so a renamed or retyped column has to change in both slots.
class ProjectRecordsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Each row is the JSON of one project, and the flag says whether a reply holding it decodes. A
  // missing required key or a wrong type fails, while null in an optional key counts as absent.
  void decodingRules_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("full project, unknown key ignored") << kFullProject << true;
    QTest::newRow("only required keys") << QByteArray(R"({"id":1,"name":"n","createdAt":"t"})") << true;
    QTest::newRow("optional keys null") << QByteArray(R"({"id":1,"name":"n","createdAt":"t","description":null,
      "instructions":null,"instructionsTokens":null,"userId":null,"organizationId":null,"documents":null,
      "notes":null,"integrations":null})") << true;
    QTest::newRow("no createdAt") << QByteArray(R"({"id":1,"name":"n"})") << false;
    // Numbers in text form are not converted: "1" is no id.
    QTest::newRow("id as text") << QByteArray(R"({"id":"1","name":"n","createdAt":"t"})") << false;
    // This row and the next differ only in "tokens". Together they show that mimetype and size are
    // optional in a document, that tokens is required, and that a count of 0 is a value like any
    // other.
    QTest::newRow("document without mimetype and size") << QByteArray(R"({"id":1,"name":"n","createdAt":"t",
      "documents":[{"id":1,"name":"a","projectId":1,"createdAt":"t","url":"u","tokens":0}]})") << true;
    QTest::newRow("document without tokens") << QByteArray(R"({"id":1,"name":"n","createdAt":"t",
      "documents":[{"id":1,"name":"a","projectId":1,"createdAt":"t","url":"u"}]})") << false;
  }
  void decodingRules() {
    QFETCH(QByteArray, json);
    QFETCH(bool, decodes);
    // Inside a list reply: one bad project fails the whole reply.
    const QByteArray reply = "{\"data\":[" + json + R"(,{"id":2,"name":"ok","createdAt":"t"}],"count":2})";
    // Only DecodeError turns the flag. Any other exception is left uncaught here, so it can't pass
    // for an expected refusal.
    bool ok = true;
    try {
      json::decodeBytes<ProjectsResponse>(reply);
    } catch (const json::DecodeError&) {
      ok = false;
    }
    QCOMPARE(ok, decodes);
  }

  // The first project lacks all optional keys and is checked field by field. The lists are
  // optional too: an absent list has no value at all, which is not the same as an empty list.
  void absentAndNullReadAlike() {
    const Project bare = json::decodeBytes<Project>(R"({"id":1,"name":"n","createdAt":"t"})");
    const Project nulls = json::decodeBytes<Project>(R"({"id":1,"name":"n","createdAt":"t","description":null,"documents":null})");
    QVERIFY(!bare.description && !bare.instructions && !bare.instructionsTokens && !bare.userId &&
            !bare.organizationId && !bare.documents && !bare.notes && !bare.integrations);
    // The operator == would prove nothing here, since it looks at the id alone and both ids are 1.
    QVERIFY(bare.sameContent(nulls));
  }

  void encodingLeavesAbsentFieldsOutAndRoundTrips() {
    const Project bare = json::decodeBytes<Project>(R"({"id":1,"name":"n","createdAt":"t"})");
    QStringList keys = bare.toJson().keys();
    // Sorting keeps the comparison independent of the order in which the encoder inserts keys.
    keys.sort();
    QCOMPARE(keys, QStringList({"createdAt", "id", "name"}));
    const Project full = json::decodeBytes<Project>(kFullProject);
    const Project again = json::decode<Project>(full.toJson());
    // This compares two results of the same decoder, so a field it dropped both times would go
    // unnoticed. The literal values below rule that out for three nested fields.
    QVERIFY(full.sameContent(again));
    QCOMPARE(again.documents->at(0).mimetype, std::optional<QString>(QStringLiteral("application/pdf")));
    QCOMPARE(again.notes->at(0).content, std::optional<QString>(QStringLiteral("c")));
    QCOMPARE(again.integrations->at(0).type, QStringLiteral("drive"));
  }

  // Equality and hash follow the id, so a renamed project is still the same element in a set or as
  // a key. sameContent is the separate test for what the user would see change.
  void identityIsTheIdAlone() {
    Project a;
    a.id = 5;
    a.name = QStringLiteral("Один");
    Project b = a;
    b.name = QStringLiteral("Другой");
    Project c = a;
    c.id = 6;
    QVERIFY(a == b);
    // Qt's hash containers need equal values to have equal hashes. Mixing the name into qHash
    // would break lookups after a rename.
    QCOMPARE(qHash(a), qHash(b));
    QVERIFY(!(a == c));
    // Contents are compared only where a change must show (the list refresh).
    QVERIFY(!a.sameContent(b));
    // The list overload has to compare contents as well: with == these two lists would count as
    // unchanged and the new name would never be shown.
    QVERIFY(!sameContent(QList<Project>{a}, QList<Project>{b}));
    QVERIFY(sameContent(QList<Project>{a, c}, QList<Project>{a, c}));
  }

  void requestBodies() {
    const char* json1 = R"({"name":"Имя"})";
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE((ProjectUpdateDto{QStringLiteral("Имя"), {}, {}}.toJson()), object(json1));
    // With no field set the body is {}, so an update names only what it changes.
    QCOMPARE(ProjectUpdateDto{}.toJson(), QJsonObject());
    const char* json2 = R"({"instructions":""})";
    // An optional that holds a null QString is still set, so it is sent as "". That is how
    // instructions are cleared, whereas an empty optional leaves the key out and the old text in
    // place.
    QCOMPARE(ProjectUpdateDto({{}, {}, QString()}).toJson(), object(json2));
    const char* json3 = R"({"name":"n"})";
    QCOMPARE((ProjectCreateDto{QStringLiteral("n"), {}, {}}.toJson()), object(json3));
    const char* json4 = R"({"name":"n","description":"   "})";
    // Encoding doesn't trim: three spaces go out as three spaces. Trimming, where it is wanted,
    // has to happen before the body is built.
    QCOMPARE((ProjectCreateDto{QStringLiteral("n"), QStringLiteral("   "), {}}.toJson()),
             object(json4));
    const char* json5 = R"({"name":"a.pdf","url":"files/x"})";
    QCOMPARE((DocumentCreateBody{QStringLiteral("a.pdf"), QStringLiteral("files/x")}.toJson()),
             object(json5));
  }

  // The body must be a JSON object, but what it contains hardly matters: unknown keys and a
  // "success" of the wrong type are accepted. No body, plain text and an array are refused.
  void emptyResponse_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("empty object") << QByteArray("{}") << true;
    QTest::newRow("success and unknown key") << QByteArray(R"({"success":true,"x":1})") << true;
    QTest::newRow("success of another type") << QByteArray(R"({"success":"yes"})") << true;
    QTest::newRow("empty body") << QByteArray() << false;
    QTest::newRow("plain text") << QByteArray("OK") << false;
    QTest::newRow("array") << QByteArray("[]") << false;
  }
  void emptyResponse() {
    QFETCH(QByteArray, body);
    QFETCH(bool, decodes);
    bool ok = true;
    try {
      const EmptyResponse r = json::decodeBytes<EmptyResponse>(body);
      // Only the {} row looks at the value, where a missing "success" must read as not set or
      // false. For the other accepted rows it is enough that decoding doesn't throw.
      if (body == "{}") QVERIFY(!r.success);
    } catch (const json::DecodeError&) {
      ok = false;
    }
    QCOMPARE(ok, decodes);
  }

  // The rows stand on both sides of each change of form: plain up to 999, grouped by thousands up
  // to 999 999, then millions with one decimal, so 1 500 000 gives "1.5M". Negative counts are not
  // grouped.
  void tokenCounts_data() {
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0";
    QTest::newRow("999") << qint64(999) << "999";
    QTest::newRow("1000") << qint64(1000) << "1 000";
    QTest::newRow("12345") << qint64(12345) << "12 345";
    QTest::newRow("999999") << qint64(999999) << "999 999";
    QTest::newRow("1000000") << qint64(1000000) << "1.0M";
    QTest::newRow("1500000") << qint64(1500000) << "1.5M";
    QTest::newRow("5000000") << qint64(5000000) << "5.0M";
    QTest::newRow("-1500") << qint64(-1500) << "-1500";
  }
  void tokenCounts() {
    QFETCH(qint64, count);
    QFETCH(QString, text);
    QCOMPARE(projectview::formatTokenCount(count), text);
  }

  // The full bar is 5 000 000 tokens: 4 000 000 / 5 000 000 = 0.8, and 7 000 000 would be 1.4 but
  // is held at 1.0. The warning starts above 80 %, not at it.
  void tokenBar_data() {
    QTest::addColumn<qint64>("total");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<bool>("warning");
    QTest::newRow("4 000 000: 80 %, accent") << qint64(4'000'000) << 0.8 << false;
    QTest::newRow("4 000 001: red") << qint64(4'000'001) << 0.8000002 << true;
    QTest::newRow("7 000 000: full, red") << qint64(7'000'000) << 1.0 << true;
  }
  void tokenBar() {
    QFETCH(qint64, total);
    QFETCH(double, fraction);
    QFETCH(bool, warning);
    // One token moves the bar by 0.0000002, so a tolerance of 1e-9 still tells the first two rows
    // apart.
    QVERIFY(qAbs(projectview::tokenBarFraction(total) - fraction) < 1e-9);
    QCOMPARE(projectview::tokenBarWarning(total), warning);
    // The text doesn't depend on the row. It shows both forms side by side: the used count
    // grouped, the limit shortened to millions.
    QCOMPARE(projectview::tokenBarText(12345), QStringLiteral("12 345 / 5.0M токенов"));
  }

  // A sum past the range of qint64 must stop at the maximum. Signed overflow is undefined in C++,
  // so the check has to come before the addition, not after it.
  void tokenTotalSaturates_data() {
    QTest::addColumn<QList<qint64>>("counts");
    QTest::addColumn<qint64>("total");
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    QTest::newRow("plain sum") << QList<qint64>{1200, 34} << qint64(1234);
    // The halves are rounded down, so two of them make the maximum minus one and still fit. Only
    // the third goes over the end.
    QTest::newRow("past the range") << QList<qint64>{most / 2, most / 2, most / 2} << most;
    QTest::newRow("at the end already") << QList<qint64>{most, 1} << most;
  }
  void tokenTotalSaturates() {
    QFETCH(QList<qint64>, counts);
    QFETCH(qint64, total);
    Project project;
    project.id = 1;
    QList<ProjectDocument> documents;
    for (qint64 count : counts) {
      ProjectDocument d;
      // Ids run from 1, so that no two documents share one.
      d.id = documents.size() + 1;
      d.tokens = count;
      documents.append(d);
    }
    project.documents = documents;
    ProjectDetailController page;
    page.setProject(project);
    QCOMPARE(page.totalTokens(), total);
    // A sum that wrapped round would be negative and put a minus sign at the front of the text.
    QVERIFY(!page.tokenBarText().startsWith(QLatin1Char('-')));
  }

  // Units are rounded down: 3599 s is 59 full minutes and 86399 s is 23 full hours. Days are the
  // largest unit, so 400 days stay days, and a time in the future reads as just now.
  void relativeTime_data() {
    QTest::addColumn<double>("secondsAgo");
    QTest::addColumn<QString>("text");
    QTest::newRow("59 s") << 59.0 << "только что";
    QTest::newRow("60 s") << 60.0 << "1 мин. назад";
    QTest::newRow("3599 s") << 3599.0 << "59 мин. назад";
    QTest::newRow("3600 s") << 3600.0 << "1 ч. назад";
    QTest::newRow("86399 s") << 86399.0 << "23 ч. назад";
    QTest::newRow("86400 s") << 86400.0 << "1 дн. назад";
    QTest::newRow("400 days") << 400.0 * 86400 << "400 дн. назад";
    QTest::newRow("future") << -500.0 << "только что";
  }
  void relativeTime() {
    QFETCH(double, secondsAgo);
    QFETCH(QString, text);
    // The present is passed in as seconds since the epoch, so the result depends on the row and
    // not on the machine's clock.
    const double created = 1'800'000'000.0;
    // The same instant is written without and with milliseconds, and both forms must parse to the
    // same age.
    const QString plain = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC).toString(Qt::ISODate);
    const QString fractional = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC).toString(Qt::ISODateWithMs);
    QCOMPARE(projectview::relativeTime(plain, created + secondsAgo), text);
    QCOMPARE(projectview::relativeTime(fractional, created + secondsAgo), text);
    // A date that can't be parsed gives an empty text instead of a wrong age.
    QCOMPARE(projectview::relativeTime(QStringLiteral("вчера"), created), QString());
  }

  // The page and the sheet choose symbols separately and differ in two cases: JSON has its own
  // symbol only on the page, and the fallback is "doc.text" there but "doc" in the sheet. Types
  // are matched with case, so "APPLICATION/PDF" gets the fallback.
  void documentSymbols_data() {
    QTest::addColumn<QVariant>("mimetype");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("absent") << QVariant() << "doc.text" << "doc";
    QTest::newRow("pdf") << QVariant("application/pdf") << "doc.richtext" << "doc.richtext";
    QTest::newRow("png") << QVariant("image/png") << "photo" << "photo";
    QTest::newRow("json") << QVariant("application/json") << "curlybraces" << "doc";
    QTest::newRow("text") << QVariant("text/plain") << "doc.text" << "doc.text";
    QTest::newRow("upper case") << QVariant("APPLICATION/PDF") << "doc.text" << "doc";
  }
  void documentSymbols() {
    QFETCH(QVariant, mimetype);
    QFETCH(QString, page);
    QFETCH(QString, sheet);
    // An invalid QVariant stands for a document without a type, which must arrive as nullopt and
    // not as an empty string.
    const std::optional<QString> type = mimetype.isValid() ? std::optional(mimetype.toString()) : std::nullopt;
    QCOMPARE(projectview::pageFileIcon(type), page);
    QCOMPARE(projectview::sheetFileIcon(type), sheet);
  }

  // Units are powers of 1000: 36 200 / 1000 gives 36, where 1024 would give 35, and 2 450 000
  // gives 2,5 instead of 2,3. Kilobytes are whole, megabytes have one decimal after a comma.
  void fileSizes() {
    QCOMPARE(projectview::fileSizeText(512), QStringLiteral("512 байт"));
    QCOMPARE(projectview::fileSizeText(36'200), QStringLiteral("36 КБ"));
    QCOMPARE(projectview::fileSizeText(2'450'000), QStringLiteral("2,5 МБ"));
  }

  // The extension decides, whatever its case. An extension without an entry of its own and a name
  // without any both give the general binary type.
  void mimeTypes_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("type");
    QTest::newRow("Notes.MD") << "/tmp/Notes.MD" << "text/markdown";
    QTest::newRow("pdf") << "/tmp/a.pdf" << "application/pdf";
    QTest::newRow("jpeg") << "/tmp/a.JPEG" << "image/jpeg";
    QTest::newRow("docx") << "/tmp/a.docx" << "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    QTest::newRow("zip") << "/tmp/archive.zip" << "application/octet-stream";
    QTest::newRow("no extension") << "/tmp/upload-12ab" << "application/octet-stream";
  }
  void mimeTypes() {
    QFETCH(QString, path);
    QFETCH(QString, type);
    QCOMPARE(projectcalls::mimeTypeForPath(path), type);
  }

  void basePath() {
    // These defaults are shared by the whole process, so the key is removed before the first check
    // and again at the end.
    auto& defaults = UserDefaults::standard();
    defaults.remove(APIClient::currentOrganizationKey);
    QCOMPARE(projectcalls::basePath(defaults), QStringLiteral("/projects"));
    defaults.set(APIClient::currentOrganizationKey, QStringLiteral("abc"));
    QCOMPARE(projectcalls::basePath(defaults), QStringLiteral("/organization/abc/projects"));
    // An id can never add path segments or a query.
    defaults.set(APIClient::currentOrganizationKey, QStringLiteral("a/../b?x=1"));
    // The slashes, the question mark and the equals sign are escaped, so the whole id stays one
    // segment. The dots may stay as they are, because without a real slash ".." is no step up.
    QCOMPARE(projectcalls::basePath(defaults), QStringLiteral("/organization/a%2F..%2Fb%3Fx%3D1/projects"));
    defaults.remove(APIClient::currentOrganizationKey);
  }

  void sheetRules() {
    QVERIFY(!projectview::canCreateProject(QStringLiteral(" \n\t ")));
    QVERIFY(projectview::canCreateProject(QStringLiteral("  a ")));
    QCOMPARE(projectview::trimmedProjectName(QStringLiteral("  Новый\n")), QStringLiteral("Новый"));
    // The estimate is characters divided by 4, rounded down, but at least 1 for any text: 7 gives
    // 1, 8 gives 2 and 4001 gives 1000. Empty text gives 0.
    QCOMPARE(projectview::instructionsTokenEstimate(QString()), 0);
    QCOMPARE(projectview::instructionsTokenEstimate(QStringLiteral("a")), 1);
    QCOMPARE(projectview::instructionsTokenEstimate(QStringLiteral("1234567")), 1);
    QCOMPARE(projectview::instructionsTokenEstimate(QStringLiteral("12345678")), 2);
    QCOMPARE(projectview::instructionsTokenEstimate(QString(4001, QLatin1Char('x'))), 1000);
    // A family emoji of several code points is one character.
    QCOMPARE(projectview::instructionsTokenEstimate(QStringLiteral("👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦")), 2);
  }

  // The query is looked for anywhere in the name, ignoring case in Cyrillic as well as Latin. It
  // is used as typed, so a single space is a real query, and an empty one matches every name.
  void search_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("shown");
    QTest::newRow("empty query") << "Отчёты" << "" << true;
    QTest::newRow("lower case finds capitals, Cyrillic") << "Отчёты Q1" << "отч" << true;
    QTest::newRow("latin, mixed case") << "Market Q1" << "q1" << true;
    QTest::newRow("not in the name") << "Сад" << "отч" << false;
    QTest::newRow("spaces are not trimmed") << "Сад" << " " << false;
    QTest::newRow("spaces match names with spaces") << "Отпуск вдвоём" << " " << true;
  }
  void search() {
    QFETCH(QString, name);
    QFETCH(QString, query);
    QFETCH(bool, shown);
    QCOMPARE(projectview::matchesSearch(name, query), shown);
  }

  void listModel() {
    ProjectListModel list;
    // The tester listens to the model's signals and checks its consistency on every change below,
    // failing the test if rows and notifications disagree.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(list.count(), 0);
    list.setProjects({json::decodeBytes<Project>(R"({"id":1,"name":"a","createdAt":"t"})"),
                      json::decodeBytes<Project>(R"({"id":2,"name":"b","createdAt":"t"})")});
    // The ids go from 1, 2 to 3, 1, 2, so the replacement at row 1 meets the project with id 1.
    list.insertAt(0, json::decodeBytes<Project>(R"({"id":3,"name":"c","createdAt":"t"})"));
    list.replaceAt(1, json::decodeBytes<Project>(R"({"id":1,"name":"a2","createdAt":"t"})"));
    // The result is the number of rows removed, not a position: id 2 stood in row 2. What remains
    // is 3, 1, and row 1 holds the replaced name.
    QCOMPARE(list.removeId(2), 1);
    QCOMPARE(list.get(1).value(QStringLiteral("name")).toString(), QStringLiteral("a2"));
    // The id has to leave the model as a 64-bit integer, since a double can't hold every qint64
    // exactly.
    QCOMPARE(list.get(1).value(QStringLiteral("id")).typeId(), QMetaType::LongLong);
  }
};

// The class is declared in a .cpp file, so its moc output has to be included after it, or its
// meta-object would be missing at link time.
ZORVA_TEST_MAIN(ProjectRecordsTest)
#include "tst_project_records.moc"
