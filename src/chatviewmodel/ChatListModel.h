#pragma once

#include "chat/ChatRecords.h"

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>

namespace zorva {

// The sidebar's chat list. A new list is applied by what changed: the rows
// whose contents changed, one chat added, removed or moved (a list unlike the
// old one is replaced whole); a rename, a favourite change or a chat created
// by a send touch one row. It knows whether it is in the order sortChats
// makes, so a favourite change can move one chat instead of sorting all.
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

  // Takes the new list, announcing only what differs; nothing when equal.
  void setChats(const QList<Chat>& chats);
  void insertAt(int row, const Chat& chat);
  bool updateAt(int row, const Chat& chat);
  // Replaces the chat at `row` and puts the list in order, as sorting the
  // whole list would: when it was in order, the one chat moves to its place.
  void updateAndSort(int row, const Chat& chat);
  bool isInOrder() const { return inOrder_; }
  int removeId(qint64 id);  // every chat with that id
  Q_INVOKABLE QVariantMap get(int row) const;

  static QVariantMap chatToVariant(const Chat& chat);

 Q_SIGNALS:
  void countChanged();
  void chatsChanged();

 private:
  bool fitsAt(int row, const Chat& chat, int skip) const;
  void moveRow(int from, int to);

  QList<Chat> chats_;
  bool inOrder_ = true;
};

}  // namespace zorva
