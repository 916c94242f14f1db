#pragma once

#include "chat/ChatRecords.h"
#include "chatviewmodel/MessagePartsModel.h"

#include <QAbstractListModel>
#include <QList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace zorva {

// The transcript of the open chat as a list model. A streamed change touches
// one message, so every in-place edit (updateAt, updateLast, updateById)
// announces exactly that one row; only setMessages() (a chat switch, a fresh
// list) resets the model.
class ChatMessageListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  Q_PROPERTY(bool generating READ generating WRITE setGenerating NOTIFY generatingChanged)
 public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    ChatIdRole,
    RoleRole,       // "user", "ai", …
    CreatedAtRole,
    TextRole,       // ChatMessage::text()
    ContentRole,    // list of part maps (see partToVariant); converts every part per read
    IsUserRole,
    PartsRole,      // the message's shown items as a model of their own (MessagePartsModel)
    IsStreamingRole,
  };

  explicit ChatMessageListModel(QObject* parent = nullptr);
  ~ChatMessageListModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // ---- reading ----
  const QList<ChatMessage>& messages() const { return messages_; }
  int count() const { return static_cast<int>(messages_.size()); }
  bool isEmpty() const { return messages_.isEmpty(); }
  const ChatMessage& at(int row) const { return messages_.at(row); }
  std::optional<ChatMessage> last() const;
  int indexOfId(qint64 id) const;  // -1 when absent; the last match wins
  // Index of the last message that `pred` accepts, -1 when none.
  int lastIndexWhere(const std::function<bool(const ChatMessage&)>& pred) const;

  // ---- writing ----
  // Replaces the whole list (one reset); does nothing when equal. A list
  // that starts with the same messages (by id, in order) only announces the
  // rows that changed and inserts those added at the end.
  void setMessages(const QList<ChatMessage>& messages);
  void append(const ChatMessage& message);
  void append(const QList<ChatMessage>& messages);  // one insert of all rows
  // Replace one row; announces that row only. Returns false for a bad row.
  bool updateAt(int row, const ChatMessage& message);
  // Edit one row in place; announces that row only when it changed.
  bool modifyAt(int row, const std::function<void(ChatMessage&)>& edit);
  bool updateLast(const ChatMessage& message);
  bool modifyLast(const std::function<void(ChatMessage&)>& edit);
  bool updateById(qint64 id, const ChatMessage& message);
  bool modifyById(qint64 id, const std::function<void(ChatMessage&)>& edit);
  // Edits one row where it is stored (no copy, no comparison) and announces
  // it: what a streamed chunk uses, so its cost follows the chunk, not the
  // answer. Returns false for a bad row.
  bool editInPlace(int row, const std::function<void(ChatMessage&)>& edit);
  bool removeAt(int row);
  int removeWhere(const std::function<bool(const ChatMessage&)>& pred);
  void clear();

  // Whether an answer is being generated: the last row is then the streaming one.
  bool generating() const { return generating_; }
  void setGenerating(bool on);
  // The shown items of a row; made on first use and kept in step with every
  // edit of that row, so a streamed chunk reaches the view as one changed item.
  transcript::MessagePartsModel* partsAt(int row) const;

  static QVariantMap partToVariant(const MessageContent& part);
  static QString roleText(ChatMessage::Role role);

 Q_SIGNALS:
  void countChanged();
  // Any change at all (insert, edit, reset); for the view model's own
  // "messages changed" signal.
  void messagesChanged();
  void generatingChanged();

 private:
  bool rowStreaming(int row) const { return generating_ && row == count() - 1; }
  bool continues(const QList<ChatMessage>& messages) const;
  void syncParts(int row);
  void syncStreamingFrom(int firstRow);
  void dropParts(int first, int last);

  QList<ChatMessage> messages_;
  // One entry per row, null until the row's items are first asked for.
  mutable QList<transcript::MessagePartsModel*> parts_;
  bool generating_ = false;
};

}  // namespace zorva
