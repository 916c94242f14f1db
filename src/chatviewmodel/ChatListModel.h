#pragma once

#include "chat/ChatRecords.h"

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>

namespace zorva {

// The sidebar's chat list. Loads and sorts replace it as a whole; a rename,
// a favourite change or a chat created by a send touch one row.
class ChatListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  enum Role { IdRole = Qt::UserRole + 1, NameRole, ModeRole, UpdatedAtRole, IsFavoriteRole, ProjectIdRole, ChatRole };

  explicit ChatListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const QList<Chat>& chats() const { return chats_; }
  int count() const { return static_cast<int>(chats_.size()); }
  const Chat& at(int row) const { return chats_.at(row); }
  int indexOfId(qint64 id) const;  // first match, -1 when absent

  // Replaces the list (one reset); does nothing when equal.
  void setChats(const QList<Chat>& chats);
  void insertAt(int row, const Chat& chat);
  bool updateAt(int row, const Chat& chat);
  int removeId(qint64 id);  // every chat with that id
  Q_INVOKABLE QVariantMap get(int row) const;

  static QVariantMap chatToVariant(const Chat& chat);

 Q_SIGNALS:
  void countChanged();
  void chatsChanged();

 private:
  QList<Chat> chats_;
};

}  // namespace zorva
