/*
 * Checks the JSON layer through a small sample type: which texts decode and which throw
 * DecodeError, and that encoding leaves absent values out. Sample reads itself from an object and
 * writes itself back, and the tests go through decodeBytes and encodeBytes around it. Exact 64-bit
 * integers are checked in both directions.
 */
#include "json/Json.h"
#include "support/TestSupport.h"

using namespace zorva;

namespace {
struct Sample {
  qint64 id;
  std::optional<QString> name;
  QList<int> sizes;
  static Sample fromJson(const json::Object& o) {
    // A required field throws when missing or null. An optional one accepts both, but still throws
    // on a value of the wrong type.
    return {o.required<qint64>(QStringLiteral("id")), o.optional<QString>(QStringLiteral("name")),
            o.optional<QList<int>>(QStringLiteral("sizes")).value_or(QList<int>{})};
  }
  QJsonObject toJson() const {
    return json::Writer().set(QStringLiteral("id"), id).set(QStringLiteral("name"), name).set(QStringLiteral("sizes"), sizes);
  }
};
}  // namespace

class JsonTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void decoding_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    // 2^53 + 1, the first whole number a double can't hold: read through one, it would end in 992.
    QTest::newRow("int64 beyond double precision") << QByteArray(R"({"id":9007199254740993})") << true;
    QTest::newRow("integral double") << QByteArray(R"({"id":5.0})") << true;
    QTest::newRow("fraction") << QByteArray(R"({"id":5.5})") << false;
    QTest::newRow("required missing") << QByteArray(R"({"name":"a"})") << false;
    QTest::newRow("required null") << QByteArray(R"({"id":null})") << false;
    QTest::newRow("required as text") << QByteArray(R"({"id":"5"})") << false;
    QTest::newRow("optional null") << QByteArray(R"({"id":1,"name":null})") << true;
    QTest::newRow("optional mistyped") << QByteArray(R"({"id":1,"name":3})") << false;
    QTest::newRow("bad list element") << QByteArray(R"({"id":1,"sizes":[1,"x"]})") << false;
    QTest::newRow("unknown keys ignored") << QByteArray(R"({"id":1,"extra":{"a":[]}})") << true;
    QTest::newRow("not an object") << QByteArray(R"([1])") << false;
    QTest::newRow("empty text") << QByteArray() << false;
  }
  void decoding() {
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    try {
      const Sample s = json::decodeBytes<Sample>(text);
      // Reached only when decoding did not throw, so a text that should have been refused fails
      // here.
      QVERIFY(ok);
      if (text.contains("9007199254740993")) QCOMPARE(s.id, Q_INT64_C(9007199254740993));
    } catch (const json::DecodeError&) {
      QVERIFY(!ok);
    }
  }

  void roundTripLeavesAbsentOut() {
    const Sample s{9007199254740993LL, std::nullopt, {1, 2}};
    const QByteArray bytes = json::encodeBytes(s);
    QCOMPARE(bytes, QByteArray(R"({"id":9007199254740993,"sizes":[1,2]})"));
    QCOMPARE(json::decodeBytes<Sample>(bytes).id, s.id);
  }

  void anyValueAcceptsScalars() {
    QCOMPARE(json::decodeBytes<json::AnyValue>("true").value, QJsonValue(true));
    QCOMPARE(json::decodeBytes<json::AnyValue>("\"x\"").value, QJsonValue(QStringLiteral("x")));
    // Scalars are fine at the top level, but unfinished text still throws.
    QVERIFY_THROWS_EXCEPTION(json::DecodeError, json::decodeBytes<json::AnyValue>("{"));
  }
};

ZORVA_TEST_MAIN(JsonTest)
#include "tst_json.moc"
