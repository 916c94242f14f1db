/*
 * Presents a list of chat messages to Qt views, one row per message and one role per field. Each
 * writer announces its change in the form Qt expects: a reset around a whole new list, a begin/end
 * pair around an appended row, or dataChanged for an edited one. countChanged follows only when
 * the number of messages differs, so streaming edits never raise it.
 */
#include "agentviewmodel/AgentMessageListModel.h"

namespace zorva {

int AgentMessageListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent asks for the children of a message, and a flat list has none.
  return parent.isValid() ? 0 : static_cast<int>(messages_.size());
}

QVariant AgentMessageListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= messages_.size()) return {};
  const AgentMessage& m = messages_.at(index.row());
  switch (role) {
    case IdRole: return m.id.toString(QUuid::WithoutBraces);
    case IsUserRole: return m.role == AgentMessageRole::user;
    case Qt::DisplayRole:
    case TextRole: return m.text;
    case AttachmentCountRole: return static_cast<int>(m.attachments.size());
    case ToolCallCountRole: return static_cast<int>(m.toolCalls.size());
    case AudioFilePathsRole: return m.audioFilePaths;
    case VideoFilePathsRole: return m.videoFilePaths;
    case IsStreamingRole: return m.isStreaming;
    case HasDurationRole: return m.duration.has_value();
    // An absent duration reads as 0.0 here, so HasDurationRole is what tells it from a measured
    // zero.
    case DurationRole: return m.duration.value_or(0.0);
    default: return {};
  }
}

QHash<int, QByteArray> AgentMessageListModel::roleNames() const {
  return {{IdRole, "messageId"},
          {IsUserRole, "isUser"},
          {TextRole, "text"},
          {AttachmentCountRole, "attachmentCount"},
          {ToolCallCountRole, "toolCallCount"},
          {AudioFilePathsRole, "audioFilePaths"},
          {VideoFilePathsRole, "videoFilePaths"},
          {IsStreamingRole, "isStreaming"},
          {HasDurationRole, "hasDuration"},
          {DurationRole, "duration"}};
}

void AgentMessageListModel::setMessages(QList<AgentMessage> messages) {
  const qsizetype before = messages_.size();
  beginResetModel();
  messages_ = std::move(messages);
  endResetModel();
  // A switch from 3 messages to 3 others sends the reset alone, without countChanged.
  if (before != messages_.size()) Q_EMIT countChanged();
}

int AgentMessageListModel::append(const AgentMessage& message) {
  const int row = static_cast<int>(messages_.size());
  beginInsertRows({}, row, row);
  messages_.append(message);
  endInsertRows();
  Q_EMIT countChanged();
  return row;
}

bool AgentMessageListModel::update(int row, const std::function<void(AgentMessage&)>& change) {
  if (row < 0 || row >= messages_.size()) return false;
  change(messages_[row]);
  const QModelIndex at = index(row);
  // No roles are named, so views reread all of them: `change` may have touched any field.
  Q_EMIT dataChanged(at, at);
  return true;
}

}  // namespace zorva
