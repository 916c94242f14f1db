#pragma once

#include "agentviewmodel/AgentSeams.h"

#include <QPointer>

namespace zorva {

class AgentUpdater;

// The window's view of the agent runtime over the runtime updater: whether
// it is installed and whether an install or update runs.
class AgentUpdaterRuntime : public AgentRuntime {
  Q_OBJECT
 public:
  explicit AgentUpdaterRuntime(AgentUpdater& updater, QObject* parent = nullptr);
  bool hasBinaries() const override;
  bool isUpdating() const override;

 private:
  QPointer<AgentUpdater> updater_;
};

}  // namespace zorva
