#include "chatviewmodel/ChatMessageListModel.h"

namespace zorva {

ChatMessageListModel::ChatMessageListModel(QObject* parent) : QAbstractListModel(parent) {}

int ChatMessageListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QString ChatMessageListModel::roleText(ChatMessage::Role role) { return toJsonText(role); }

QVariantMap ChatMessageListModel::partToVariant(const MessageContent& part) {
  // The part's own JSON form, which already names its type; views switch on "type".
  return part.toJson().toVariantMap();
}

QVariant ChatMessageListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  const ChatMessage& m = messages_.at(index.row());
  switch (role) {
    case IdRole: return QVariant::fromValue(m.id);
    case ChatIdRole: return QVariant::fromValue(m.chatId);
    case RoleRole: return roleText(m.role);
    case CreatedAtRole: return m.createdAt;
    case TextRole:
    case Qt::DisplayRole: return m.text();
    case ContentRole: {
      QVariantList parts;
      if (m.content)
        for (const MessageContent& p : *m.content) parts.append(partToVariant(p));
      return parts;
    }
    case IsUserRole: return m.role == ChatMessage::Role::user;
    default: return {};
  }
}

QHash<int, QByteArray> ChatMessageListModel::roleNames() const {
  return {{IdRole, "messageId"},       {ChatIdRole, "chatId"}, {RoleRole, "role"},
          {CreatedAtRole, "createdAt"}, {TextRole, "text"},     {ContentRole, "content"},
          {IsUserRole, "isUser"}};
}

std::optional<ChatMessage> ChatMessageListModel::last() const {
  if (messages_.isEmpty()) return std::nullopt;
  return messages_.last();
}

int ChatMessageListModel::indexOfId(qint64 id) const {
  for (int i = count() - 1; i >= 0; --i)
    if (messages_.at(i).id == id) return i;
  return -1;
}

int ChatMessageListModel::lastIndexWhere(const std::function<bool(const ChatMessage&)>& pred) const {
  for (int i = count() - 1; i >= 0; --i)
    if (pred(messages_.at(i))) return i;
  return -1;
}

void ChatMessageListModel::setMessages(const QList<ChatMessage>& messages) {
  if (messages == messages_) return;
  const bool countChanges = messages.size() != messages_.size();
  beginResetModel();
  messages_ = messages;
  endResetModel();
  if (countChanges) Q_EMIT countChanged();
  Q_EMIT messagesChanged();
}

void ChatMessageListModel::append(const ChatMessage& message) { append(QList<ChatMessage>{message}); }

void ChatMessageListModel::append(const QList<ChatMessage>& messages) {
  if (messages.isEmpty()) return;
  const int first = count();
  beginInsertRows({}, first, first + static_cast<int>(messages.size()) - 1);
  messages_.append(messages);
  endInsertRows();
  Q_EMIT countChanged();
  Q_EMIT messagesChanged();
}

bool ChatMessageListModel::updateAt(int row, const ChatMessage& message) {
  return modifyAt(row, [&](ChatMessage& m) { m = message; });
}

bool ChatMessageListModel::modifyAt(int row, const std::function<void(ChatMessage&)>& edit) {
  if (row < 0 || row >= count()) return false;
  ChatMessage changed = messages_.at(row);
  edit(changed);
  if (changed == messages_.at(row)) return true;
  messages_[row] = std::move(changed);
  const QModelIndex i = index(row);
  Q_EMIT dataChanged(i, i);
  Q_EMIT messagesChanged();
  return true;
}

bool ChatMessageListModel::editInPlace(int row, const std::function<void(ChatMessage&)>& edit) {
  if (row < 0 || row >= count()) return false;
  edit(messages_[row]);
  const QModelIndex i = index(row);
  Q_EMIT dataChanged(i, i);
  Q_EMIT messagesChanged();
  return true;
}

bool ChatMessageListModel::updateLast(const ChatMessage& message) { return updateAt(count() - 1, message); }

bool ChatMessageListModel::modifyLast(const std::function<void(ChatMessage&)>& edit) {
  return modifyAt(count() - 1, edit);
}

bool ChatMessageListModel::updateById(qint64 id, const ChatMessage& message) {
  return updateAt(indexOfId(id), message);
}

bool ChatMessageListModel::modifyById(qint64 id, const std::function<void(ChatMessage&)>& edit) {
  return modifyAt(indexOfId(id), edit);
}

bool ChatMessageListModel::removeAt(int row) {
  if (row < 0 || row >= count()) return false;
  beginRemoveRows({}, row, row);
  messages_.removeAt(row);
  endRemoveRows();
  Q_EMIT countChanged();
  Q_EMIT messagesChanged();
  return true;
}

int ChatMessageListModel::removeWhere(const std::function<bool(const ChatMessage&)>& pred) {
  int removed = 0;
  for (int i = count() - 1; i >= 0; --i)
    if (pred(messages_.at(i)) && removeAt(i)) ++removed;
  return removed;
}

void ChatMessageListModel::clear() { setMessages({}); }

}  // namespace zorva
