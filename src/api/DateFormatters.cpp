/*
 * Writes and reads the service's date-times: a strict pattern splits the text, calendar and clock
 * values are checked, and the offset is folded in to give UTC. parseServiceDate tries both
 * formatters, which accept disjoint sets of strings, so at most one can succeed.
 */
#include "api/DateFormatters.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace zorva::dateformatters {

QString Formatter::string(const QDateTime& date) const {
  const QDateTime utc = date.toUTC();
  return utc.toString(fractionalSeconds ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ") : QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

std::optional<QDateTime> Formatter::date(const QString& text) const {
  static const QRegularExpression pattern(QStringLiteral(
      R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(\.(\d+))?(Z|[+-]\d{2}:\d{2})$)"),
      QRegularExpression::CaseInsensitiveOption);
  const auto m = pattern.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const bool hasFraction = m.capturedLength(8) > 0;
  if (hasFraction != fractionalSeconds) return std::nullopt;

  const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  int ms = 0;
  // Padding, then cutting, gives milliseconds: "5" becomes 500, while "123987" is cut, not
  // rounded, to 123.
  if (hasFraction) ms = (m.captured(8) + QStringLiteral("00")).left(3).toInt();
  const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
  // Catches what the pattern lets through, such as month 13 or second 60.
  if (!day.isValid() || !time.isValid()) return std::nullopt;

  int offsetSeconds = 0;
  const QString zone = m.captured(9);
  if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) != 0) {
    const int hours = zone.mid(1, 2).toInt();
    const int minutes = zone.mid(4, 2).toInt();
    if (hours > 23 || minutes > 59) return std::nullopt;
    // "+03:30" gives 12600 seconds and "-05:00" gives -18000; toUTC() then subtracts the offset.
    offsetSeconds = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
  }
  QDateTime result(day, time, QTimeZone(offsetSeconds));
  return result.toUTC();
}

std::optional<QDateTime> parseServiceDate(const QString& text) {
  if (auto d = iso8601WithFractionalSeconds.date(text)) return d;
  return iso8601.date(text);
}

}  // namespace zorva::dateformatters
