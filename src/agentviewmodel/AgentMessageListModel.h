#pragma once

#include "agentviewmodel/AgentRecords.h"

#include <QAbstractListModel>
#include <QList>

#include <functional>

namespace zorva {

// The live messages of the agent session on screen, oldest first. A streamed
// change edits one message in place and announces that one row; only a switch
// of session replaces the whole list.
class AgentMessageListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    IsUserRole,
    TextRole,
    AttachmentCountRole,
    ToolCallCountRole,
    AudioFilePathsRole,
    VideoFilePathsRole,
    IsStreamingRole,
    HasDurationRole,
    DurationRole,
  };

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const QList<AgentMessage>& messages() const { return messages_; }
  int count() const { return static_cast<int>(messages_.size()); }

  // Replaces the whole list (one reset).
  void setMessages(QList<AgentMessage> messages);
  // Appends one row; returns its index.
  int append(const AgentMessage& message);
  // Applies `change` to the message at `row` and announces that row; a row
  // outside the list is left alone. Returns whether a message was changed.
  bool update(int row, const std::function<void(AgentMessage&)>& change);

 Q_SIGNALS:
  void countChanged();

 private:
  QList<AgentMessage> messages_;
};

}  // namespace zorva
