#include "sidebar/RelativeDate.h"

#include <QHash>

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace zorva::relativedate {

namespace {

// Reads `count` ASCII digits at `at` (moving past them); -1 when they are not there.
int digitsAt(const QString& text, qsizetype& at, int count) {
  if (at + count > text.size()) return -1;
  int value = 0;
  for (int i = 0; i < count; ++i) {
    const char16_t c = text.at(at + i).unicode();
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  at += count;
  return value;
}

bool charAt(const QString& text, qsizetype& at, char16_t c) {
  if (at >= text.size() || text.at(at).unicode() != c) return false;
  ++at;
  return true;
}

}  // namespace

// A hand scanner: a row is built for every chat of a long list, and a
// regular expression costs several times this per date.
std::optional<QDateTime> parseServiceDate(const QString& text) {
  qsizetype at = 0;
  const int year = digitsAt(text, at, 4);
  if (year < 0 || !charAt(text, at, u'-')) return std::nullopt;
  const int month = digitsAt(text, at, 2);
  if (month < 0 || !charAt(text, at, u'-')) return std::nullopt;
  const int day = digitsAt(text, at, 2);
  if (day < 0) return std::nullopt;
  bool plainForm = false;
  if (charAt(text, at, u' ')) plainForm = true;
  else if (!charAt(text, at, u'T')) return std::nullopt;
  const int hour = digitsAt(text, at, 2);
  if (hour < 0 || !charAt(text, at, u':')) return std::nullopt;
  const int minute = digitsAt(text, at, 2);
  if (minute < 0 || !charAt(text, at, u':')) return std::nullopt;
  const int second = digitsAt(text, at, 2);
  if (second < 0) return std::nullopt;

  // A fraction has 1 to 9 digits; only milliseconds are kept.
  int ms = 0;
  bool hasFraction = false;
  if (charAt(text, at, u'.')) {
    int digits = 0;
    while (at < text.size() && text.at(at).unicode() >= u'0' && text.at(at).unicode() <= u'9') {
      if (digits < 3) ms = ms * 10 + (text.at(at).unicode() - u'0');
      ++digits;
      ++at;
    }
    if (digits < 1 || digits > 9) return std::nullopt;
    for (int i = digits; i < 3; ++i) ms *= 10;
    hasFraction = true;
  }

  bool hasZone = false;
  int offsetSeconds = 0;
  if (charAt(text, at, u'Z')) {
    hasZone = true;
  } else if (at < text.size() && (text.at(at) == QLatin1Char('+') || text.at(at) == QLatin1Char('-'))) {
    const int sign = text.at(at) == QLatin1Char('-') ? -1 : 1;
    ++at;
    const int hours = digitsAt(text, at, 2);
    if (hours < 0) return std::nullopt;
    charAt(text, at, u':');
    const int minutes = digitsAt(text, at, 2);
    if (minutes < 0 || hours > 23 || minutes > 59) return std::nullopt;
    offsetSeconds = sign * (hours * 3600 + minutes * 60);
    hasZone = true;
  }
  if (at != text.size()) return std::nullopt;
  // The plain form carries neither a fraction nor a zone; the "T" forms always carry a zone.
  if (plainForm && (hasFraction || hasZone)) return std::nullopt;
  if (!plainForm && !hasZone) return std::nullopt;

  const QDate date(year, month, day);
  const QTime time(hour, minute, second, ms);
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  QDateTime result(date, time, Qt::UTC);
  result = result.addSecs(-offsetSeconds);
  return result;
}

const QTimeZone& localZone() {
  // Reading the system's zone looks at the file system; a list of thousands
  // of rows must not pay that per row.
  static const QTimeZone zone = QTimeZone::systemTimeZone();
  return zone;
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
  const qint64 amount = past ? -span.amount : span.amount;
  // Few distinct texts occur ("5 мин. назад"): each is formatted once.
  static QHash<QPair<int, qint64>, QString> formatted;
  const QPair<int, qint64> cacheKey(static_cast<int>(span.unit), amount);
  if (const auto it = formatted.constFind(cacheKey); it != formatted.constEnd()) return *it;
  icu::UnicodeString out;
  UErrorCode status = U_ZERO_ERROR;
  fmt->formatNumeric(static_cast<double>(amount), span.unit, out, status);
  if (U_FAILURE(status)) return {};
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(out.getBuffer()), out.length());
  if (formatted.size() < 4096) formatted.insert(cacheKey, text);
  return text;
}

double secondsUntilTextChanges(const QDateTime& date, const QDateTime& now) {
  if (!date.isValid() || !now.isValid()) return 3600;
  const double age = static_cast<double>(date.msecsTo(now)) / 1000.0;
  const auto untilNext = [age](double step) { return step - std::fmod(std::fmod(age, step) + step, step); };
  // A moment ahead of now: its text changes each second until it has passed.
  if (age < 60) return untilNext(1);
  if (age < 3600) return untilNext(60);
  // Hours, then days and longer: a day turns on a whole number of hours
  // after the date, so hourly steps meet it (within the hour across a change
  // of the zone's offset).
  return untilNext(3600);
}

QString rowText(const QString& serviceDate, const QDateTime& now, const QTimeZone& zone) {
  const std::optional<QDateTime> date = parseServiceDate(serviceDate);
  return date ? relativeText(*date, now, zone) : QString();
}

}  // namespace zorva::relativedate
