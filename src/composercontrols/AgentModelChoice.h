#pragma once

#include "agent/AgentModelOptions.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace zorva {

// What the composer's agent menus use of the agent's view model: the chosen
// model and reasoning depth (ids of the tables in agent/AgentModelOptions.h),
// and the model ids the proxy offers. The window's AgentWorkspace is one; a
// window without an agent workspace shows no agent menus.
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
  // The model ids the account may use, in any order; ids the table does not know are ignored.
  virtual QStringList availableModelIds() const = 0;
  // The table's rows of those ids, in table order.
  QList<AgentModelOption> availableModelOptions() const { return agentmodels::availableOptions(availableModelIds()); }
 Q_SIGNALS:
  // Any of the three above changed.
  void modelChoiceChanged();
};

}  // namespace zorva
