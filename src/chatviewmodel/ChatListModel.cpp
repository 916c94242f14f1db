/*
 * Keeps one flat list of chats in chats_ and tells views about each change by rows. setChats
 * compares a new list with the shown one by id and picks an insert, a removal, a move or a reset,
 * then announces changed contents row by row. Beside the rows, inOrder_ remembers whether
 * chatComesBefore holds along the whole list: single-row edits keep it current by looking at the
 * neighbours, setChats computes it anew. updateAndSort relies on it to place one chat by binary
 * search, and falls back to a full sort through setChats when it is false.
 */
#include "chatviewmodel/ChatListModel.h"

#include "chatviewmodel/TranscriptMerge.h"

#include <algorithm>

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
    // A chat without a project gives an invalid QVariant, so a view can tell it from a project
    // with id 0.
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
  const int n = count();
  const int m = static_cast<int>(chats.size());
  int head = 0;
  while (head < n && head < m && chats_.at(head).id == chats.at(head).id) ++head;
  // The tail stops where the head ended, so no row counts twice when ids repeat: going from ids
  // 1,1 to 1 gives head 1 and tail 0, and row 1 is removed.
  int tail = 0;
  while (tail < n - head && tail < m - head && chats_.at(n - 1 - tail).id == chats.at(m - 1 - tail).id) ++tail;
  const int oldMiddle = n - head - tail;
  const int newMiddle = m - head - tail;
  const auto sameIds = [&](int oldFrom, int newFrom, int length) {
    for (int i = 0; i < length; ++i)
      if (chats_.at(oldFrom + i).id != chats.at(newFrom + i).id) return false;
    return true;
  };

  if (oldMiddle == 0 && newMiddle == 1) {
    beginInsertRows({}, head, head);
    chats_.insert(head, chats.at(head));
    endInsertRows();
  } else if (oldMiddle == 1 && newMiddle == 0) {
    beginRemoveRows({}, head, head);
    chats_.removeAt(head);
    // Old ids 1,2,3,4 and new 1,4,2,3 give head 1, tail 0 and middles of 3: old row 3 holds the id
    // of new row 1, and old rows 1-2 match new rows 2-3, so row 3 moves to row 1.
    endRemoveRows();
  } else if (oldMiddle == newMiddle && oldMiddle >= 2 && chats_.at(head + oldMiddle - 1).id == chats.at(head).id &&
             sameIds(head, head + 1, oldMiddle - 1)) {
    moveRow(head + oldMiddle - 1, head);  // one chat went up (a renamed chat, say)
  } else if (oldMiddle == newMiddle && oldMiddle >= 2 && chats_.at(head).id == chats.at(head + newMiddle - 1).id &&
             sameIds(head + 1, head, oldMiddle - 1)) {
    moveRow(head, head + oldMiddle - 1);  // one chat went down
  } else if (oldMiddle > 0 || newMiddle > 0) {
    beginResetModel();
    chats_ = chats;
    endResetModel();
  }
  // Same chats in the same places now: what changed in them is told per row.
  for (int i = 0; i < m; ++i) {
    // After a reset the lists are equal and nothing is announced here; after the other branches
    // this catches contents that changed along with the ids' places, or alone.
    if (chats_.at(i) == chats.at(i)) continue;
    chats_[i] = chats.at(i);
    Q_EMIT dataChanged(index(i), index(i));
  }
  inOrder_ = std::is_sorted(chats_.cbegin(), chats_.cend(), chatComesBefore);
  if (n != m) Q_EMIT countChanged();
  Q_EMIT chatsChanged();
}

void ChatListModel::moveRow(int from, int to) {
  if (from == to) return;
  // Qt wants the row before which the chat lands, counted before the move: from 1 to 3 that is 4,
  // from 3 to 1 it is 1. A move onto itself is not a valid one, hence the early return.
  beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
  // Only the chats between the two places move.
  if (to < from) std::rotate(chats_.begin() + to, chats_.begin() + from, chats_.begin() + from + 1);
  else std::rotate(chats_.begin() + from, chats_.begin() + from + 1, chats_.begin() + to + 1);
  endMoveRows();
}

// Whether `chat` placed at `row` keeps its neighbours in order, the chat at
// `skip` not counted (-1: none).
bool ChatListModel::fitsAt(int row, const Chat& chat, int skip) const {
  int before = row - 1;
  if (before == skip) --before;
  int after = row;
  if (after == skip) ++after;
  if (before >= 0 && chatComesBefore(chat, chats_.at(before))) return false;
  if (after < count() && chatComesBefore(chats_.at(after), chat)) return false;
  return true;
}

void ChatListModel::insertAt(int row, const Chat& chat) {
  row = std::clamp(row, 0, count());
  // Judged before the insert, while row numbers are still the old ones. Once false, inOrder_ stays
  // false until setChats looks at the whole list again, since two fitting neighbours say nothing
  // about the other rows.
  inOrder_ = inOrder_ && fitsAt(row, chat, -1);
  beginInsertRows({}, row, row);
  chats_.insert(row, chat);
  endInsertRows();
  Q_EMIT countChanged();
  Q_EMIT chatsChanged();
}

bool ChatListModel::updateAt(int row, const Chat& chat) {
  if (row < 0 || row >= count()) return false;
  if (chats_.at(row) == chat) return true;
  inOrder_ = inOrder_ && fitsAt(row, chat, row);
  chats_[row] = chat;
  Q_EMIT dataChanged(index(row), index(row));
  Q_EMIT chatsChanged();
  return true;
}

void ChatListModel::updateAndSort(int row, const Chat& chat) {
  if (row < 0 || row >= count()) return;
  if (!inOrder_) {
    QList<Chat> sorted = chats_;
    sorted[row] = chat;
    sortChats(sorted);
    setChats(sorted);
    return;
  }
  // Where a stable sort puts it: after the chats that go before it, before
  // those it goes before, and among its equals where it stood.
  const int n = count() - 1;  // the others
  // The others in order, as if the chat at `row` were taken out: with row 2, other(1) is row 1 and
  // other(2) is row 3.
  const auto other = [&](int i) -> const Chat& { return chats_.at(i < row ? i : i + 1); };
  int lo = 0;
  int hi = n;
  while (lo < hi) {  // first of the others that does not go before it
    const int mid = (lo + hi) / 2;
    if (chatComesBefore(other(mid), chat)) lo = mid + 1;
    else hi = mid;
  }
  const int first = lo;
  hi = n;
  while (lo < hi) {  // first of the others it goes before
    const int mid = (lo + hi) / 2;
    if (!chatComesBefore(chat, other(mid))) lo = mid + 1;
    else hi = mid;
  }
  // first..lo are the places among its equals. With row 4 of five chats, two others going before
  // it and one equal, first is 2 and lo is 3, so the chat lands on row 3, behind its equal as
  // before.
  const int place = std::clamp(row, first, lo);
  if (place == row) {
    updateAt(row, chat);
    return;
  }
  // The new contents first, so whoever follows the move sees the chat as it is now.
  chats_[row] = chat;
  moveRow(row, place);
  Q_EMIT dataChanged(index(place), index(place));
  Q_EMIT chatsChanged();
}

int ChatListModel::removeId(qint64 id) {
  int removed = 0;
  // From the end, so a removal does not shift the rows still to be looked at. inOrder_ needs no
  // new check: taking chats out leaves the rest in their order.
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
