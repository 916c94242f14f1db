#pragma once

#include <QObject>

namespace zorva {

// The one connection to the chat service: a WebSocket for streaming answers and
// REST calls for chat lists. Shared by the whole app.
class ChatService : public QObject {
  Q_OBJECT
 public:
  static ChatService& shared();
  explicit ChatService(QObject* parent = nullptr);
  ~ChatService() override;

  // Closes the socket, stops reconnecting and forgets frames queued for the
  // account that is signing out.
  void disconnect();
};

}  // namespace zorva
