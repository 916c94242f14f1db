#pragma once

#include <QString>

#include <exception>

namespace zorva {

// One line describing a failure, for log lines.
QString errorText(const std::exception& e);

}  // namespace zorva
