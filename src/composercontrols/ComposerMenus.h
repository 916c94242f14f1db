#pragma once

#include "agent/AgentModelOptions.h"
#include "composercontrols/ChatModelSource.h"
#include "chatviewmodel/ModelCatalogue.h"
#include "composercontrols/AgentModelChoice.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

namespace zorva {

namespace composer {

// One entry of a composer menu: what a choice reports, and its title.
struct MenuItem {
  QString id;
  QString name;
  bool operator==(const MenuItem&) const = default;
};

QVariantList toVariantList(const QList<MenuItem>& items);

// "1" for 1.0 and 7.96, "11.4" for 11.4: a whole number when the value lies
// less than 0.05 from it (rounded half away from zero), else one decimal.
QString multiplierText(double multiplier);

// The chat model menu: every selectable model by its name; the label is the
// selected model's name, "Модель" when it is not in the list.
QList<MenuItem> chatModelItems(const QList<ModelInfo>& models);
QString chatModelName(const QList<ModelInfo>& models, const QString& selected);

// The agent model menu: each available model's name, three spaces and its
// cost multiplier ("Claude Sonnet 4.6   ×11.4"). The label is the plain name,
// looked up in the available rows, then in the whole table; else the id itself.
QList<MenuItem> agentModelItems(const QList<AgentModelOption>& available);
QString agentModelName(const QString& id, const QList<AgentModelOption>& available);

// The reasoning-depth menu, in table order; the label is "Думать" for an unknown depth.
QList<MenuItem> thinkingItems();
QString thinkingLevelName(const QString& id);

}  // namespace composer

// What the chat section's model menu shows and does, for one chat view model.
// (The base is named in full: Qt 6.4's QML type registration finds a
// foreign type's base class only by its qualified name.)
class ChatModelMenu : public zorva::ChatModelSource {
  Q_OBJECT
  Q_PROPERTY(QString label READ label NOTIFY changed)
  Q_PROPERTY(QVariantList items READ items NOTIFY changed)
  Q_PROPERTY(QString selected READ selected NOTIFY changed)
 public:
  explicit ChatModelMenu(QObject* parent = nullptr);

  QString label() const;
  QVariantList items() const;
  QString selected() const;
  // The chosen id becomes the view model's model (which stores it).
  Q_INVOKABLE void select(const QString& id);

 Q_SIGNALS:
  void changed();
};

// What the agent section's model and reasoning-depth menus show and do.
class AgentModelMenus : public QObject {
  Q_OBJECT
  // Any object but an AgentModelChoice counts as none.
  Q_PROPERTY(QObject* agent READ agentObject WRITE setAgentObject NOTIFY agentChanged)
  Q_PROPERTY(QString modelLabel READ modelLabel NOTIFY changed)
  Q_PROPERTY(QVariantList modelItems READ modelItems NOTIFY changed)
  Q_PROPERTY(QString selectedModel READ selectedModel NOTIFY changed)
  Q_PROPERTY(QString thinkingLabel READ thinkingLabel NOTIFY changed)
  Q_PROPERTY(QVariantList thinkingItems READ thinkingItems CONSTANT)
  Q_PROPERTY(QString thinkingLevel READ thinkingLevel NOTIFY changed)
 public:
  explicit AgentModelMenus(QObject* parent = nullptr);

  AgentModelChoice* agent() const { return agent_; }
  void setAgent(AgentModelChoice* agent);
  QObject* agentObject() const { return agent_; }
  void setAgentObject(QObject* object) { setAgent(qobject_cast<AgentModelChoice*>(object)); }
  QString modelLabel() const;
  QVariantList modelItems() const;
  QString selectedModel() const;
  QString thinkingLabel() const;
  QVariantList thinkingItems() const;
  QString thinkingLevel() const;
  Q_INVOKABLE void selectModel(const QString& id);
  Q_INVOKABLE void selectThinkingLevel(const QString& id);

 Q_SIGNALS:
  void agentChanged();
  void changed();

 private:
  QPointer<AgentModelChoice> agent_;
};

}  // namespace zorva
