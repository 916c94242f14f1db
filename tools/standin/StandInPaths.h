#pragma once

#include <QString>

namespace zorva::standin {

// The agent runtime's stand-in in the source tree; the demo installs it as
// its runtime bundle.
QString agentStandInDir();

}  // namespace zorva::standin
