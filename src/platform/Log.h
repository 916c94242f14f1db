#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <concepts>
#include <functional>
#include <type_traits>

namespace zorva {

// Every log line of the app goes through here, one line each, in the form
// "<emoji> [Component] message". Callers pass the whole line as written; the
// helper only guarantees it stays one line. Never pass a token, a code or a body.
void logLine(const QString& line);

// Tests install a sink to read what was logged; returns the previous sink.
using LogSink = std::function<void(const QString&)>;
LogSink setLogSink(LogSink sink);

// Text that came from the service (an error message, an event name, a link)
// cut to a few hundred characters, with the number of characters left out.
QString logSnippet(const QString& text, qsizetype limit = 300);

// Fills "%1" … "%9" of `pattern` with `values` in one pass: an inserted value
// is never read as a pattern, so "%2F" in an endpoint stays "%2F". A "%" not
// followed by the number of a value stays as written.
QString formatLogText(QStringView pattern, const QStringList& values);

namespace logdetail {
template <class T>
QString text(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
  } else if constexpr (std::is_integral_v<T>) {
    return QString::number(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    return QString::number(value);
  } else if constexpr (std::is_convertible_v<const T&, const char*>) {
    return QString::fromUtf8(static_cast<const char*>(value));
  } else {
    return QString(value);
  }
}
}  // namespace logdetail

// The line built from a pattern and values, each value inserted as written:
//   logLine(u"❌ [APIClient] %1 %2 -> %3", method, endpoint, status);
template <class... Values>
  requires(sizeof...(Values) > 0)
void logLine(QStringView pattern, const Values&... values) {
  logLine(formatLogText(pattern, QStringList{logdetail::text(values)...}));
}

}  // namespace zorva
