/*
 * Answers both questions by asking an updater it does not own and passes on its state changes;
 * once the updater is destroyed, both answers are false.
 */
#include "agentviewmodel/AgentUpdaterRuntime.h"

#include "agent/AgentUpdater.h"

namespace zorva {

AgentUpdaterRuntime::AgentUpdaterRuntime(AgentUpdater& updater, QObject* parent)
    : AgentRuntime(parent), updater_(&updater) {
  connect(&updater, &AgentUpdater::stateChanged, this, &AgentRuntime::changed);
}

bool AgentUpdaterRuntime::hasBinaries() const { return updater_ && updater_->hasBinaries(); }
bool AgentUpdaterRuntime::isUpdating() const { return updater_ && updater_->isUpdating(); }

}  // namespace zorva
