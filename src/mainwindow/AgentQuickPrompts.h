#pragma once

#include <QList>
#include <QString>

namespace zorva {

// A starter card of an empty agent session: what it shows and the request it
// puts into the agent's input.
struct AgentQuickPrompt {
  QString emoji;
  QString title;   // two lines
  QString prompt;  // the whole request, line feeds included
};

// The three cards, in the order shown.
const QList<AgentQuickPrompt>& agentQuickPrompts();

}  // namespace zorva
