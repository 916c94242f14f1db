#pragma once

#include "agentviewmodel/AgentPlan.h"
#include "agentviewmodel/PerSessionListModel.h"

#include <QHash>
#include <QString>

namespace zorva {

// The plan checklists of the workspace's sessions, one per session, shown for
// one session at a time: a run's text builds its own session's plan, and a new
// send empties only the plan of the session it runs in. A new item inserts one
// row, a step done changes one row. (The base is named in full: Qt's type
// registrar finds a base class by its qualified name, and the views read its
// count.)
class AgentPlanModel : public zorva::PerSessionListModel {
  Q_OBJECT
 public:
  enum Role { IdRole = Qt::UserRole + 1, TextRole, IsCompletedRole };

  explicit AgentPlanModel(QObject* parent = nullptr);

  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // A run starts in `sessionId`: its plan starts empty, outside any section.
  void startRun(const QString& sessionId);
  // One piece of that session's assistant text, as the transcript delivered it.
  void addAssistantText(const QString& sessionId, const QString& text);
  QList<AgentPlanItem> items(const QString& sessionId) const;
  bool planSectionDetected(const QString& sessionId) const;

 protected:
  int shownRowCount() const override { return int(shownItems().size()); }
  bool holdsSession(const QString& sessionId) const override { return plans_.contains(sessionId); }
  void removeSession(const QString& sessionId) override { plans_.remove(sessionId); }

 private:
  const QList<AgentPlanItem>& shownItems() const;

  QHash<QString, AgentPlan> plans_;
};

}  // namespace zorva
