/*
 * Keeps a capped list of lines for each session and acts as a list model over the shown one. Lines
 * for other sessions are stored without any model signal, since their rows are not on view.
 */
#include "agentviewmodel/AgentTerminalLog.h"

namespace zorva {

AgentTerminalLog::AgentTerminalLog(QObject* parent) : PerSessionListModel(parent) {}

const QList<TerminalLine>& AgentTerminalLog::shownLines() const {
  // Lets a reference be returned for a session without a log, and looking it up adds no entry.
  static const QList<TerminalLine> none;
  const auto found = logs_.constFind(shownSession_);
  return found == logs_.constEnd() ? none : *found;
}

QVariant AgentTerminalLog::data(const QModelIndex& index, int role) const {
  const QList<TerminalLine>& lines = shownLines();
  if (!index.isValid() || index.row() >= lines.size()) return {};
  const TerminalLine& line = lines.at(index.row());
  switch (role) {
    case IdRole: return line.id.toString(QUuid::WithoutBraces);
    case TextRole:
    case Qt::DisplayRole: return line.text;
    default: return {};
  }
}

QHash<int, QByteArray> AgentTerminalLog::roleNames() const { return {{IdRole, "lineId"}, {TextRole, "text"}}; }

void AgentTerminalLog::append(const QString& sessionId, const TerminalLine& line) {
  QList<TerminalLine>& lines = logs_[sessionId];
  const bool shown = sessionId == shownSession_;
  const int row = int(lines.size());
  if (shown) beginInsertRows({}, row, row);
  lines.append(line);
  if (shown) endInsertRows();
  const int surplus = int(lines.size()) - maxLines;
  if (surplus > 0) {
    if (shown) beginRemoveRows({}, 0, surplus - 1);
    lines.remove(0, surplus);
    if (shown) endRemoveRows();
  }
  // A full log goes from 500 to 501 and back to 500, so its count has not changed and nothing is
  // announced.
  if (shown && surplus <= 0) Q_EMIT countChanged();
}

}  // namespace zorva
