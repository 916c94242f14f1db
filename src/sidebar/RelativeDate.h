#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace zorva::relativedate {

// A chat's date as the service sends it, read strictly in one of the forms
// the service is known to use: "2025-03-01T09:30:00.123+0300" (or "Z", or
// "+03:00"), the same without the fraction, and "2025-03-01 09:30:00" (UTC).
// A fraction has 1 to 9 digits (only milliseconds are kept). Anything else,
// an impossible date included, gives nothing.
std::optional<QDateTime> parseServiceDate(const QString& text);

// The system's time zone, read once per process.
const QTimeZone& localZone();

// How long before (or after) `now` the date lies, in abbreviated Russian
// ("5 мин. назад", "через 2 ч"): the largest calendar unit that is not zero
// (years, months, weeks, days, hours, minutes, seconds), counted in `zone`.
QString relativeText(const QDateTime& date, const QDateTime& now, const QTimeZone& zone = localZone());

// Seconds from `now` until relativeText(date, …) reads differently (a whole
// second, minute or hour more); an hour at most.
double secondsUntilTextChanges(const QDateTime& date, const QDateTime& now);

// The row text of a service date string: empty when it cannot be read.
QString rowText(const QString& serviceDate, const QDateTime& now,
                const QTimeZone& zone = localZone());

}  // namespace zorva::relativedate
