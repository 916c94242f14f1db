// The chat dates the service sends, read strictly, and the abbreviated
// Russian relative texts of the sidebar's rows against a fixed "now".
#include "sidebar/RelativeDate.h"

#include <QTest>

using namespace zorva;

namespace {
// Months count from 1. Fixing the zone to UTC keeps the expected values the same on every machine.
const QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}
}  // namespace

// Qt runs each test once per row of the `_data` function of the same name. "Now" and the zone are
// passed in, so no case depends on the real clock.
class RelativeDateTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void parsing_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");  // invalid: no date
    const QDateTime base = utc(2026, 1, 15, 10, 0, 0);
    QTest::newRow("millis, Z") << "2026-01-15T10:00:00.000Z" << base;
    QTest::newRow("millis, Z, fraction kept") << "2026-01-15T10:00:00.250Z" << utc(2026, 1, 15, 10, 0, 0, 250);
    QTest::newRow("seconds, Z") << "2026-01-15T10:00:00Z" << base;
    // 13:00 at three hours ahead of UTC is 10:00 UTC, the same moment as `base`.
    QTest::newRow("millis, +0300") << "2026-01-15T13:00:00.000+0300" << base;
    // A negative offset is added back: 08:30 plus 1:30 is 10:00 UTC.
    QTest::newRow("seconds, -0130") << "2026-01-15T08:30:00-0130" << base;
    QTest::newRow("seconds, +03:00") << "2026-01-15T13:00:00+03:00" << base;
    // Digits past the milliseconds are cut off: .123456 becomes 123 ms.
    QTest::newRow("micros, Z") << "2026-01-15T10:00:00.123456Z" << utc(2026, 1, 15, 10, 0, 0, 123);
    QTest::newRow("plain form is UTC") << "2026-01-15 10:00:00" << base;
    // 01:00 less three hours is 22:00 the day before, here also in the previous month and year.
    QTest::newRow("zone crosses midnight") << "2026-01-01T01:00:00+0300" << utc(2025, 12, 31, 22, 0, 0);

    QTest::newRow("not a date") << "вчера" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
    // The two forms have opposite rules: with a T the zone is required, while the form with a
    // space allows neither zone nor fraction.
    QTest::newRow("no zone after T") << "2026-01-15T10:00:00" << QDateTime();
    QTest::newRow("plain form with zone") << "2026-01-15 10:00:00Z" << QDateTime();
    QTest::newRow("plain form with fraction") << "2026-01-15 10:00:00.000" << QDateTime();
    QTest::newRow("date only") << "2026-01-15" << QDateTime();
    QTest::newRow("no seconds") << "2026-01-15T10:00Z" << QDateTime();
    // The right shape is not enough; day, hour and offset must also be possible values.
    QTest::newRow("impossible day") << "2026-02-30T10:00:00Z" << QDateTime();
    QTest::newRow("impossible hour") << "2026-01-15T25:00:00Z" << QDateTime();
    QTest::newRow("impossible offset") << "2026-01-15T10:00:00+2500" << QDateTime();
    // The whole string has to match, so extra text or a space at either end is not skipped.
    QTest::newRow("trailing text") << "2026-01-15T10:00:00Z extra" << QDateTime();
    QTest::newRow("leading space") << " 2026-01-15T10:00:00Z" << QDateTime();
    QTest::newRow("lower-case z") << "2026-01-15T10:00:00z" << QDateTime();
    QTest::newRow("empty fraction") << "2026-01-15T10:00:00.Z" << QDateTime();
  }
  void parsing() {
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const std::optional<QDateTime> got = relativedate::parseServiceDate(text);
    // An invalid expected date stands for "must be refused". The return matters, since there is no
    // value to compare below.
    if (!expected.isValid()) {
      QVERIFY2(!got, qPrintable(text));
      return;
    }
    QVERIFY2(got, qPrintable(text));
    // Compares moments, so the result need not carry the offset the text was written with.
    QCOMPARE(*got, expected);
  }

  void relativeTexts_data() {
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("expected");
    // "now" is 2026-03-15 12:00:00 UTC; counted in UTC.
    QTest::newRow("same moment") << utc(2026, 3, 15, 12, 0, 0) << QStringLiteral("через 0\u00A0сек.");
    QTest::newRow("seconds") << utc(2026, 3, 15, 11, 59, 30) << "30 сек. назад";
    QTest::newRow("minutes") << utc(2026, 3, 15, 11, 55, 0) << "5 мин. назад";
    // Units are cut, not rounded: one second short of an hour is still 59 minutes.
    QTest::newRow("59 minutes 59 s") << utc(2026, 3, 15, 11, 0, 1) << "59 мин. назад";
    QTest::newRow("hours") << utc(2026, 3, 15, 9, 0, 0) << "3 ч назад";
    // Elapsed time decides, not the calendar: 13:00 the day before is 23 hours ago, so it is not
    // yet told in days.
    QTest::newRow("yesterday, 23 h") << utc(2026, 3, 14, 13, 0, 0) << "23 ч назад";
    QTest::newRow("days") << utc(2026, 3, 13, 12, 0, 0) << "2 дн. назад";
    // 14 days are told as two weeks; the row above shows days still used for two.
    QTest::newRow("weeks") << utc(2026, 3, 1, 12, 0, 0) << "2 нед. назад";
    // Two full months and five days; the rest is dropped.
    QTest::newRow("months") << utc(2026, 1, 10, 12, 0, 0) << "2 мес. назад";
    QTest::newRow("years") << utc(2024, 3, 15, 12, 0, 0) << "2 г. назад";
    // Ten minutes ahead of "now" turns the wording from "назад" to "через".
    QTest::newRow("future minutes") << utc(2026, 3, 15, 12, 10, 0) << "через 10 мин.";
  }
  void relativeTexts() {
    QFETCH(QDateTime, date);
    QFETCH(QString, expected);
    const QDateTime now = utc(2026, 3, 15, 12, 0, 0);
    QCOMPARE(relativedate::relativeText(date, now, QTimeZone::utc()), expected);
  }

  // A row's text: a date string read, then told relative to now; an
  // unreadable one gives an empty text.
  void rowTexts() {
    // Five minutes after the first date and one hour after the second, which is in the plain form
    // and so read as UTC.
    const QDateTime now = utc(2026, 1, 15, 10, 5, 0);
    QCOMPARE(relativedate::rowText(QStringLiteral("2026-01-15T10:00:00.000Z"), now, QTimeZone::utc()),
             QStringLiteral("5 мин. назад"));
    QCOMPARE(relativedate::rowText(QStringLiteral("2026-01-15 09:05:00"), now, QTimeZone::utc()),
             QStringLiteral("1 ч назад"));
    // A null and an empty string compare equal here, so either passes.
    QCOMPARE(relativedate::rowText(QStringLiteral("not a date"), now, QTimeZone::utc()), QString());
  }
};

// Runs with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(RelativeDateTest)
#include "tst_relative_date.moc"
