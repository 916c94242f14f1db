/*
 * Changes which session's rows a list model shows, or drops a session's rows, resetting views only
 * when the shown session is affected.
 */
#include "agentviewmodel/PerSessionListModel.h"

namespace zorva {

void PerSessionListModel::showSession(const QString& sessionId) {
  if (sessionId == shownSession_) return;
  const int before = count();
  beginResetModel();
  shownSession_ = sessionId;
  endResetModel();
  if (count() != before) Q_EMIT countChanged();
}

void PerSessionListModel::forgetSession(const QString& sessionId) {
  if (!holdsSession(sessionId)) return;
  if (sessionId != shownSession_) {
    removeSession(sessionId);
    return;
  }
  // Read before the removal, after which the old count is lost.
  const bool hadRows = count() > 0;
  beginResetModel();
  removeSession(sessionId);
  endResetModel();
  if (hadRows) Q_EMIT countChanged();
}

}  // namespace zorva
