#pragma once

#include "chat/ChatRecords.h"
#include "chatviewmodel/PartViews.h"

#include <QAbstractListModel>

namespace zorva::transcript {

// The shown items of one message, one row each, for its row in the
// transcript. The list model keeps one per message and hands it every edit of
// that message: a streamed chunk changes one row here (the growing part),
// earlier rows keep their items, and nothing converts the whole message again.
class MessagePartsModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(bool streaming READ streaming WRITE setStreaming NOTIFY streamingChanged)
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  enum Role {
    ViewRole = Qt::UserRole + 1,  // partViewName()
    StreamingRole,
    ContentIndexRole,
    TextRole,          // text, thinking, query, generating kind: the payload
    UrlRole,           // the resolved address of pictures, video and music; the raw link of files
    FileNameRole,
    MimeTypeRole,
    ArtifactRole,      // {id, title, kind, text, version}
    SearchRole,        // the search payload as its JSON form
    SkeletonHeightRole,
  };

  explicit MessagePartsModel(QObject* parent = nullptr);

  // Takes the message's new state; announces only the rows that changed.
  void setMessage(const ChatMessage& message);
  const ChatMessage& message() const { return message_; }
  // Whether this message is the answer being streamed (the last row while generating).
  bool streaming() const { return streaming_; }
  void setStreaming(bool streaming);
  const QList<ShownPart>& shown() const { return shown_; }
  int count() const { return static_cast<int>(shown_.size()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void streamingChanged();
  void countChanged();

 private:
  void apply(ChatMessage next);  // by value: the streaming flag re-applies the stored message

  ChatMessage message_;
  bool streaming_ = false;
  QList<ShownPart> shown_;
};

}  // namespace zorva::transcript
