#include "chatviewmodel/ChatListModel.h"

namespace zorva {

ChatListModel::ChatListModel(QObject* parent) : QAbstractListModel(parent) {}

int ChatListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant ChatListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  const Chat& c = chats_.at(index.row());
  switch (role) {
    case IdRole: return QVariant::fromValue(c.id);
    case NameRole:
    case Qt::DisplayRole: return c.name;
    case ModeRole: return c.mode;
    case UpdatedAtRole: return c.updatedAt;
    case IsFavoriteRole: return c.isFavorite;
    case ProjectIdRole: return c.projectId ? QVariant::fromValue(*c.projectId) : QVariant();
    case ChatRole: return chatToVariant(c);
    default: return {};
  }
}

QHash<int, QByteArray> ChatListModel::roleNames() const {
  return {{IdRole, "chatId"},         {NameRole, "name"},           {ModeRole, "mode"},
          {UpdatedAtRole, "updatedAt"}, {IsFavoriteRole, "isFavorite"}, {ProjectIdRole, "projectId"},
          {ChatRole, "chat"}};
}

QVariantMap ChatListModel::chatToVariant(const Chat& chat) { return chat.toJson().toVariantMap(); }

QVariantMap ChatListModel::get(int row) const {
  if (row < 0 || row >= count()) return {};
  return chatToVariant(chats_.at(row));
}

int ChatListModel::indexOfId(qint64 id) const {
  for (int i = 0; i < count(); ++i)
    if (chats_.at(i).id == id) return i;
  return -1;
}

void ChatListModel::setChats(const QList<Chat>& chats) {
  if (chats == chats_) return;
  const bool countChanges = chats.size() != chats_.size();
  beginResetModel();
  chats_ = chats;
  endResetModel();
  if (countChanges) Q_EMIT countChanged();
  Q_EMIT chatsChanged();
}

void ChatListModel::insertAt(int row, const Chat& chat) {
  row = std::clamp(row, 0, count());
  beginInsertRows({}, row, row);
  chats_.insert(row, chat);
  endInsertRows();
  Q_EMIT countChanged();
  Q_EMIT chatsChanged();
}

bool ChatListModel::updateAt(int row, const Chat& chat) {
  if (row < 0 || row >= count()) return false;
  if (chats_.at(row) == chat) return true;
  chats_[row] = chat;
  Q_EMIT dataChanged(index(row), index(row));
  Q_EMIT chatsChanged();
  return true;
}

int ChatListModel::removeId(qint64 id) {
  int removed = 0;
  for (int i = count() - 1; i >= 0; --i) {
    if (chats_.at(i).id != id) continue;
    beginRemoveRows({}, i, i);
    chats_.removeAt(i);
    endRemoveRows();
    ++removed;
  }
  if (removed) {
    Q_EMIT countChanged();
    Q_EMIT chatsChanged();
  }
  return removed;
}

}  // namespace zorva
