#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace zorva {

// ISO 8601 internet date-times (RFC 3339) as the service writes them.
namespace dateformatters {

struct Formatter {
  bool fractionalSeconds;
  // Always UTC with the designator Z.
  QString string(const QDateTime& date) const;
  // Accepts Z or a ±hh:mm offset; the fractional one reads only strings with
  // a fraction, the plain one only strings without.
  std::optional<QDateTime> date(const QString& text) const;
};

inline constexpr Formatter iso8601{false};
inline constexpr Formatter iso8601WithFractionalSeconds{true};

// Fractional first, then plain: what readers of service dates do.
std::optional<QDateTime> parseServiceDate(const QString& text);

}  // namespace dateformatters
}  // namespace zorva
