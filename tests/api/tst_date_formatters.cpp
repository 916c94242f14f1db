/*
 * Checks the two ISO 8601 formatters, with and without fractional seconds, for writing and
 * reading, and parseServiceDate, which has to read what either of them reads. Each text in the
 * table goes through all three parsers. Results are compared as UTC text with milliseconds, so a
 * wrong refusal and a wrong instant both show as a mismatch.
 */
#include "api/DateFormatters.h"
#include "support/TestSupport.h"

#include <QTimeZone>

using namespace zorva;

class DateFormattersTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void writingIsUtcWithZ() {
    const QDateTime local(QDate(2025, 3, 1), QTime(12, 30, 0, 123), QTimeZone(3 * 3600));
    QCOMPARE(dateformatters::iso8601.string(local), QStringLiteral("2025-03-01T09:30:00Z"));
    QCOMPARE(dateformatters::iso8601WithFractionalSeconds.string(local), QStringLiteral("2025-03-01T09:30:00.123Z"));
  }

  void reading_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fractional");  // UTC ISO with ms, or empty when refused
    QTest::addColumn<QString>("plain");
    QTest::newRow("fraction") << "2024-05-01T10:00:00.123Z" << "2024-05-01T10:00:00.123Z" << "";
    QTest::newRow("no fraction") << "2024-05-01T10:00:00Z" << "" << "2024-05-01T10:00:00.000Z";
    QTest::newRow("offset") << "2024-05-01T13:00:00+03:00" << "" << "2024-05-01T10:00:00.000Z";
    // 13:00:00.5 at 01:30 behind UTC is 14:30:00.500Z: a single fractional digit reads as tenths,
    // not as milliseconds.
    QTest::newRow("fraction with offset") << "2024-05-01T13:00:00.5-01:30" << "2024-05-01T14:30:00.500Z" << "";
    QTest::newRow("date only") << "2024-05-01" << "" << "";
    QTest::newRow("no zone") << "2024-05-01T10:00:00" << "" << "";
    QTest::newRow("impossible day") << "2024-02-30T10:00:00Z" << "" << "";
  }

  void reading() {
    QFETCH(QString, text);
    QFETCH(QString, fractional);
    QFETCH(QString, plain);
    auto show = [](const std::optional<QDateTime>& d) {
      return d ? d->toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")) : QString();
    };
    QCOMPARE(show(dateformatters::iso8601WithFractionalSeconds.date(text)), fractional);
    QCOMPARE(show(dateformatters::iso8601.date(text)), plain);
    // No row fills both columns, so the expected value is whichever one is set, or empty when both
    // formatters refuse.
    QCOMPARE(show(dateformatters::parseServiceDate(text)), fractional.isEmpty() ? plain : fractional);
  }
};

ZORVA_TEST_MAIN(DateFormattersTest)
#include "tst_date_formatters.moc"
