#pragma once

#include "ChatServiceStandIn.h"
#include "StandInServer.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

namespace zorva::standin {

// What the chat screen calls beyond the chat service: the storage upload
// (multipart; every request is kept with its raw body, and the stored file is
// served back at its URL), the signed-in user,
// and the message list in its second reply shape (a bare array) or late.
class ChatViewModelService : public QObject {
  Q_OBJECT
 public:
  // Without `chat`, only the storage and the user are served.
  ChatViewModelService(StandInServer& server, ChatServiceStandIn* chat, QObject* parent = nullptr);

  struct Upload {
    RecordedRequest request;
    QString filename;  // the part's quoted file name, unescaped
    QByteArray content;
  };

  // ---- storage ----
  QList<Upload> uploads() const { return uploads_; }
  // The n-th upload (0-based, counting every upload) answers with `status`.
  void failUpload(int index, int status) { uploadFailures_.insert(index, status); }

  // ---- user ----
  void installUser(const QString& id = QStringLiteral("user-1"));

  // ---- messages ----
  // Answer the message list as a bare array instead of {"data": [...]}.
  void setBareMessageReplies(bool on) { bareMessages_ = on; }
  // Hold the message list of this chat back for `ms` milliseconds.
  void delayMessages(qint64 chatId, int ms) { messageDelays_.insert(chatId, ms); }

  // The reply a stored file gets: origin + "/files/<n>/<name>".
  QString storedURL(int index, const QString& filename) const;

 private:
  StandInServer& server_;
  ChatServiceStandIn* chat_;
  QList<Upload> uploads_;
  QHash<int, int> uploadFailures_;
  bool bareMessages_ = false;
  QHash<qint64, int> messageDelays_;
};

// The demo service's storage: uploads are kept and served back under /files/.
ChatViewModelService* installStorageService(StandInServer& server);

}  // namespace zorva::standin
