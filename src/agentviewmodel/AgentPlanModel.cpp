/*
 * Maps session ids to plans and exposes the plan of the shown session as rows. Text and run starts
 * may concern any session: a hidden one has its plan changed silently, while changes to the shown
 * one are wrapped in the signals Qt views need. Reading an unknown session gives empty results
 * without creating an entry, but startRun() and addAssistantText() create one.
 */
#include "agentviewmodel/AgentPlanModel.h"

namespace zorva {

AgentPlanModel::AgentPlanModel(QObject* parent) : PerSessionListModel(parent) {}

const QList<AgentPlanItem>& AgentPlanModel::shownItems() const {
  // The function returns a reference, so the empty case needs a list that outlives the call.
  static const QList<AgentPlanItem> none;
  const auto found = plans_.constFind(shownSession_);
  return found == plans_.constEnd() ? none : found->items();
}

QVariant AgentPlanModel::data(const QModelIndex& index, int role) const {
  const QList<AgentPlanItem>& items = shownItems();
  if (!index.isValid() || index.row() >= items.size()) return {};
  const AgentPlanItem& item = items.at(index.row());
  switch (role) {
    case IdRole: return item.id.toString(QUuid::WithoutBraces);
    case TextRole:
    case Qt::DisplayRole: return item.text;
    case IsCompletedRole: return item.isCompleted;
    default: return {};
  }
}

QHash<int, QByteArray> AgentPlanModel::roleNames() const {
  return {{IdRole, "itemId"}, {TextRole, "text"}, {IsCompletedRole, "isCompleted"}};
}

QList<AgentPlanItem> AgentPlanModel::items(const QString& sessionId) const {
  const auto found = plans_.constFind(sessionId);
  return found == plans_.constEnd() ? QList<AgentPlanItem>() : found->items();
}

bool AgentPlanModel::planSectionDetected(const QString& sessionId) const {
  const auto found = plans_.constFind(sessionId);
  return found != plans_.constEnd() && found->planSectionDetected();
}

void AgentPlanModel::startRun(const QString& sessionId) {
  AgentPlan& plan = plans_[sessionId];
  // With no rows on view there is nothing to announce, but the plan is still reset because its
  // section flag may be set.
  if (sessionId != shownSession_ || plan.items().isEmpty()) {
    plan.reset();
    return;
  }
  beginResetModel();
  plan.reset();
  endResetModel();
  Q_EMIT countChanged();
}

void AgentPlanModel::addAssistantText(const QString& sessionId, const QString& text) {
  AgentPlan& plan = plans_[sessionId];
  if (sessionId != shownSession_) {
    plan.parse(text);
    return;
  }
  // Passes the parser's calls on as row signals, so that beginInsertRows() runs while the plan
  // still has its old length.
  struct Rows : AgentPlan::Listener {
    AgentPlanModel& model;
    bool grew = false;
    explicit Rows(AgentPlanModel& m) : model(m) {}
    void aboutToAppend(int row) override { model.beginInsertRows({}, row, row); }
    void appended() override {
      model.endInsertRows();
      grew = true;
    }
    void completed(int row) override {
      const QModelIndex at = model.index(row);
      Q_EMIT model.dataChanged(at, at, {IsCompletedRole});
    }
  } rows(*this);
  plan.parse(text, &rows);
  // A piece that adds three steps gives three row insertions but one countChanged.
  if (rows.grew) Q_EMIT countChanged();
}

}  // namespace zorva
