#pragma once

#include "agent/AgentModelOptions.h"

#include <QList>
#include <QObject>
#include <QString>

namespace zorva {

// What the composer's agent menus use of the agent's view model: the chosen
// model and reasoning depth, and the models the account may use. The agent
// workspace's view model implements it; a window without one shows no agent menus.
class AgentModelChoice : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString selectedModel READ selectedModel WRITE setSelectedModel NOTIFY modelChoiceChanged)
  Q_PROPERTY(QString thinkingLevel READ thinkingLevel WRITE setThinkingLevel NOTIFY modelChoiceChanged)
 public:
  using QObject::QObject;
  virtual QString selectedModel() const = 0;
  virtual void setSelectedModel(const QString& id) = 0;
  virtual QString thinkingLevel() const = 0;
  virtual void setThinkingLevel(const QString& id) = 0;
  // The rows of the agent's model table the account may use, in table order.
  virtual QList<AgentModelOption> availableModelOptions() const = 0;
 Q_SIGNALS:
  // Any of the three above changed.
  void modelChoiceChanged();
};

}  // namespace zorva
