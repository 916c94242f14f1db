#pragma once

#include "agentviewmodel/AgentPlan.h"

#include <QAbstractListModel>
#include <QHash>
#include <QString>

namespace zorva {

// The plan checklists of the workspace's sessions, one per session, shown for
// one session at a time: a run's text builds its own session's plan, and a new
// send empties only the plan of the session it runs in. A new item inserts one
// row, a step done changes one row.
class AgentPlanModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  enum Role { IdRole = Qt::UserRole + 1, TextRole, IsCompletedRole };

  explicit AgentPlanModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  int count() const { return rowCount(); }

  // A run starts in `sessionId`: its plan starts empty, outside any section.
  void startRun(const QString& sessionId);
  // One piece of that session's assistant text, as the transcript delivered it.
  void addAssistantText(const QString& sessionId, const QString& text);
  // The rows become that session's plan (one reset).
  void showSession(const QString& sessionId);
  void forgetSession(const QString& sessionId);

  const QString& shownSession() const { return shownSession_; }
  QList<AgentPlanItem> items(const QString& sessionId) const;
  bool planSectionDetected(const QString& sessionId) const;

 Q_SIGNALS:
  void countChanged();

 private:
  const QList<AgentPlanItem>& shownItems() const;

  QHash<QString, AgentPlan> plans_;
  QString shownSession_;
};

}  // namespace zorva
