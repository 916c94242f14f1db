#pragma once

#include <QString>

#include <functional>

namespace zorva {

// Every log line of the app goes through here, one line each, in the form
// "<emoji> [Component] message". Callers pass the whole line as written; the
// helper only guarantees it stays one line. Never pass a token, a code or a body.
void logLine(const QString& line);

// Tests install a sink to read what was logged; returns the previous sink.
using LogSink = std::function<void(const QString&)>;
LogSink setLogSink(LogSink sink);

}  // namespace zorva
