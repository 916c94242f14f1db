#include "sidebar/RelativeDate.h"

#include <QRegularExpression>

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace zorva::relativedate {

std::optional<QDateTime> parseServiceDate(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral(
      "^(\\d{4})-(\\d{2})-(\\d{2})([T ])(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,9}))?(Z|[+-]\\d{2}:?\\d{2})?$"));
  const QRegularExpressionMatch m = pattern.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const bool plainForm = m.captured(4) == QLatin1String(" ");
  const QString fraction = m.captured(8);
  const QString zone = m.captured(9);
  // The plain form carries neither a fraction nor a zone; the "T" forms always carry a zone.
  if (plainForm && (!fraction.isEmpty() || !zone.isEmpty())) return std::nullopt;
  if (!plainForm && zone.isEmpty()) return std::nullopt;

  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  const int ms = fraction.isEmpty() ? 0 : (fraction + QStringLiteral("00")).left(3).toInt();
  const QTime time(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt(), ms);
  if (!date.isValid() || !time.isValid()) return std::nullopt;

  int offsetSeconds = 0;
  if (!zone.isEmpty() && zone != QLatin1String("Z")) {
    QString digits = zone.mid(1);
    digits.remove(QLatin1Char(':'));
    const int hours = digits.left(2).toInt();
    const int minutes = digits.mid(2, 2).toInt();
    if (hours > 23 || minutes > 59) return std::nullopt;
    offsetSeconds = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
  }
  QDateTime result(date, time, Qt::UTC);
  result = result.addSecs(-offsetSeconds);
  return result;
}

namespace {

struct Span {
  URelativeDateTimeUnit unit;
  qint64 amount;
};

// The largest non-zero calendar unit between the two moments (earlier first).
Span largestUnit(const QDateTime& from, const QDateTime& to) {
  int years = to.date().year() - from.date().year();
  if (from.addYears(years) > to) --years;
  const QDateTime afterYears = from.addYears(years);
  if (years > 0) return {UDAT_REL_UNIT_YEAR, years};

  int months = (to.date().year() - afterYears.date().year()) * 12 + to.date().month() - afterYears.date().month();
  if (afterYears.addMonths(months) > to) --months;
  const QDateTime afterMonths = afterYears.addMonths(months);
  if (months > 0) return {UDAT_REL_UNIT_MONTH, months};

  qint64 days = afterMonths.date().daysTo(to.date());
  if (afterMonths.addDays(days) > to) --days;
  if (days >= 7) return {UDAT_REL_UNIT_WEEK, days / 7};
  if (days > 0) return {UDAT_REL_UNIT_DAY, days};

  const qint64 seconds = afterMonths.addDays(days).secsTo(to);
  if (seconds >= 3600) return {UDAT_REL_UNIT_HOUR, seconds / 3600};
  if (seconds >= 60) return {UDAT_REL_UNIT_MINUTE, seconds / 60};
  return {UDAT_REL_UNIT_SECOND, seconds};
}

// Made once; all use is on the UI thread.
const icu::RelativeDateTimeFormatter* formatter() {
  static const std::unique_ptr<icu::RelativeDateTimeFormatter> shared = [] {
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<icu::RelativeDateTimeFormatter>(icu::Locale("ru", "RU"), nullptr, UDAT_STYLE_SHORT,
                                                                 UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return shared.get();
}

}  // namespace

QString relativeText(const QDateTime& date, const QDateTime& now, const QTimeZone& zone) {
  const icu::RelativeDateTimeFormatter* fmt = formatter();
  if (!fmt || !date.isValid() || !now.isValid()) return {};
  const QDateTime a = date.toTimeZone(zone);
  const QDateTime b = now.toTimeZone(zone);
  const bool past = a <= b;
  const Span span = past ? largestUnit(a, b) : largestUnit(b, a);
  icu::UnicodeString out;
  UErrorCode status = U_ZERO_ERROR;
  fmt->formatNumeric(static_cast<double>(past ? -span.amount : span.amount), span.unit, out, status);
  if (U_FAILURE(status)) return {};
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(out.getBuffer()), out.length());
}

QString rowText(const QString& serviceDate, const QDateTime& now, const QTimeZone& zone) {
  const std::optional<QDateTime> date = parseServiceDate(serviceDate);
  return date ? relativeText(*date, now, zone) : QString();
}

}  // namespace zorva::relativedate
