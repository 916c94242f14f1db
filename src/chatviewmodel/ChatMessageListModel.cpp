/*
 * Holds the messages of the open chat in messages_ and, in step with them, parts_: one slot per
 * row for the model of that message's shown items, built when partsAt is first asked. Edits go
 * through a row method that changes the message, passes it to the parts model if there is one, and
 * then emits dataChanged and messagesChanged. Inserts and removals resize both lists before the
 * rows are announced as done, because views may then read any row. While generating_ is on, the
 * last row alone counts as streaming, so a change of length also refreshes that state.
 */
#include "chatviewmodel/ChatMessageListModel.h"

namespace zorva {

ChatMessageListModel::ChatMessageListModel(QObject* parent) : QAbstractListModel(parent) {}

// The parts models are children of the list, so QML never takes them over.
ChatMessageListModel::~ChatMessageListModel() = default;

// Creates the model even though the method is const: parts_ is mutable and the new model becomes a
// child of this list. It starts with the row's current message and streaming state; later changes
// reach it through syncParts and setStreaming.
transcript::MessagePartsModel* ChatMessageListModel::partsAt(int row) const {
  if (row < 0 || row >= count()) return nullptr;
  if (!parts_[row]) {
    auto* model = new transcript::MessagePartsModel(const_cast<ChatMessageListModel*>(this));
    model->setStreaming(rowStreaming(row));
    model->setMessage(messages_.at(row));
    parts_[row] = model;
  }
  return parts_[row];
}

// A row whose parts model was never asked for needs nothing: partsAt will read the message as it
// is then.
void ChatMessageListModel::syncParts(int row) {
  if (row >= 0 && row < parts_.size() && parts_[row]) parts_[row]->setMessage(messages_.at(row));
}

// Takes the slots out of parts_, so callers must bring messages_ to the same length. An empty list
// gives first 0 and last -1: the loop does not run and zero slots are removed.
void ChatMessageListModel::dropParts(int first, int last) {
  // Views may still hold the models while their delegates go away.
  for (int i = first; i <= last; ++i)
    if (parts_[i]) parts_[i]->deleteLater();
  parts_.remove(first, last - first + 1);
}

void ChatMessageListModel::syncStreamingFrom(int firstRow) {
  const int n = count();
  // Only the last row streams: after an insert or a removal the row before
  // it may have stopped, and the new last row may have started.
  if (!generating_) return;
  // Appending two messages to three rows calls this with 2: row 2 stops streaming, row 4 starts.
  // An append to an empty list passes -1, hence the lower bound of 0.
  for (int row = std::max(0, firstRow); row < n; ++row) {
    if (parts_[row]) parts_[row]->setStreaming(rowStreaming(row));
    Q_EMIT dataChanged(index(row), index(row), {IsStreamingRole});
  }
}

void ChatMessageListModel::setGenerating(bool on) {
  if (on == generating_) return;
  generating_ = on;
  // With no rows there is nobody to tell yet; a message appended later gets its streaming state
  // from syncStreamingFrom.
  if (!isEmpty()) {
    const int last = count() - 1;
    if (parts_[last]) parts_[last]->setStreaming(on);
    Q_EMIT dataChanged(index(last), index(last), {IsStreamingRole});
  }
  Q_EMIT generatingChanged();
}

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
    // Reading this role is what creates the row's parts model. It is handed out as a plain QObject
    // pointer.
    case PartsRole: return QVariant::fromValue(static_cast<QObject*>(partsAt(index.row())));
    case IsStreamingRole: return rowStreaming(index.row());
    default: return {};
  }
}

QHash<int, QByteArray> ChatMessageListModel::roleNames() const {
  return {{IdRole, "messageId"},       {ChatIdRole, "chatId"}, {RoleRole, "role"},
          {CreatedAtRole, "createdAt"}, {TextRole, "text"},     {ContentRole, "content"},
          {IsUserRole, "isUser"},        {PartsRole, "parts"},   {IsStreamingRole, "isStreaming"}};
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

bool ChatMessageListModel::continues(const QList<ChatMessage>& messages) const {
  // An empty model continues nothing, so the first fill is a reset; so is any shorter list. Only
  // ids are compared, because edited contents may still be announced per row.
  if (messages_.isEmpty() || messages.size() < messages_.size()) return false;
  for (qsizetype i = 0; i < messages_.size(); ++i)
    if (messages.at(i).id != messages_.at(i).id) return false;
  return true;
}

void ChatMessageListModel::setMessages(const QList<ChatMessage>& messages) {
  if (messages == messages_) return;
  // The shown messages again, some of them edited or more at the end (the
  // open chat refreshed from the service): only those rows are announced,
  // so the view keeps its rows and its place instead of starting over.
  if (continues(messages)) {
    const int known = count();
    for (int row = 0; row < known; ++row) {
      if (messages.at(row) == messages_.at(row)) continue;
      messages_[row] = messages.at(row);
      syncParts(row);
      Q_EMIT dataChanged(index(row), index(row));
    }
    if (messages.size() > known) {
      beginInsertRows({}, known, static_cast<int>(messages.size()) - 1);
      messages_.append(messages.mid(known));
      parts_.resize(messages_.size(), nullptr);
      endInsertRows();
      // Starts at the old last row, which stops streaming when messages are added below it.
      syncStreamingFrom(known - 1);
      Q_EMIT countChanged();
    }
    Q_EMIT messagesChanged();
    return;
  }
  const bool countChanges = messages.size() != messages_.size();
  // Emits modelAboutToBeReset while messages_ still holds the old list. ChatStreamHandler parks a
  // running generation on that signal, so the new messages must not be assigned before it.
  beginResetModel();
  messages_ = messages;
  // The old parts models belong to messages that are gone. The new slots are null, and a model
  // made later asks for its streaming state itself, so no syncStreamingFrom is needed.
  dropParts(0, static_cast<int>(parts_.size()) - 1);
  parts_.resize(messages_.size(), nullptr);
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
  // Must come before endInsertRows: a view that reads PartsRole of a new row then finds its slot.
  parts_.resize(messages_.size(), nullptr);
  endInsertRows();
  syncStreamingFrom(first - 1);
  Q_EMIT countChanged();
  Q_EMIT messagesChanged();
}

bool ChatMessageListModel::updateAt(int row, const ChatMessage& message) {
  return modifyAt(row, [&](ChatMessage& m) { m = message; });
}

bool ChatMessageListModel::modifyAt(int row, const std::function<void(ChatMessage&)>& edit) {
  if (row < 0 || row >= count()) return false;
  // The edit works on a copy so the result can be compared with the stored message. An edit that
  // changes nothing returns true without a signal; false means only a bad row.
  ChatMessage changed = messages_.at(row);
  edit(changed);
  if (changed == messages_.at(row)) return true;
  messages_[row] = std::move(changed);
  syncParts(row);
  const QModelIndex i = index(row);
  Q_EMIT dataChanged(i, i);
  Q_EMIT messagesChanged();
  return true;
}

bool ChatMessageListModel::editInPlace(int row, const std::function<void(ChatMessage&)>& edit) {
  if (row < 0 || row >= count()) return false;
  // Announced even if `edit` changed nothing, as there is no old message to compare with. If a
  // copy of the message list is held elsewhere, this non-const access makes QList detach first.
  edit(messages_[row]);
  syncParts(row);
  const QModelIndex i = index(row);
  Q_EMIT dataChanged(i, i);
  Q_EMIT messagesChanged();
  return true;
}

// On an empty list the row is -1, which updateAt refuses with false; an id that is not found ends
// the same way in updateById and modifyById.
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
  dropParts(row, row);
  endRemoveRows();
  // With the last of three rows removed, row 1 becomes the last and, during a generation, the
  // streaming one.
  syncStreamingFrom(row - 1);
  Q_EMIT countChanged();
  Q_EMIT messagesChanged();
  return true;
}

int ChatMessageListModel::removeWhere(const std::function<bool(const ChatMessage&)>& pred) {
  int removed = 0;
  // Goes from the end so that removeAt does not shift the rows still to be tested. Each removed
  // row sends its own signals.
  for (int i = count() - 1; i >= 0; --i)
    if (pred(messages_.at(i)) && removeAt(i)) ++removed;
  return removed;
}

// An empty list is never a continuation, so this resets the model, or does nothing when it is
// already empty.
void ChatMessageListModel::clear() { setMessages({}); }

}  // namespace zorva
