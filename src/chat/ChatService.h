#pragma once

#include "chat/ChatFrames.h"
#include "chat/ChatRecords.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class APIClient;
class Clock;
class ChatTransport;
class ChatTransportFactory;

struct TicketResponse {
  QString ticket;
  static TicketResponse fromJson(const json::Object& o);
  QJsonObject toJson() const;
};

struct ChatListResponse {
  QList<Chat> data;
  static ChatListResponse fromJson(const json::Object& o);
  QJsonObject toJson() const;
};

struct MessageListResponse {
  QList<ChatMessage> data;
  static MessageListResponse fromJson(const json::Object& o);
  QJsonObject toJson() const;
};

// The one connection to the chat service: a WebSocket that streams answers
// (ticket, heartbeat, back-off reconnection, a queue of frames waiting for the
// socket) and the REST calls on chats and messages. Lives on the main thread;
// every member is called there.
//
// Events go to one receiver: the most recently installed one. A receiver is a
// QObject; once it is destroyed it receives nothing.
class ChatService : public QObject {
  Q_OBJECT
 public:
  using EventHandler = std::function<void(const SocketEvent&)>;
  using StatusHandler = std::function<void(const QString&)>;

  struct Options {
    std::chrono::milliseconds heartbeatInterval{30000};
    std::chrono::milliseconds handshakeTimeout{60000};
    std::chrono::milliseconds reconnectWaitTimeout{5000};
  };

  // The socket's base address ("wss://host") can be moved with this
  // environment variable, for the loopback stand-in ("ws://127.0.0.1:port").
  static inline const char* socketURLEnvironment = "ZORVA_CHAT_SOCKET_URL";

  static ChatService& shared();
  ChatService(APIClient& client, std::unique_ptr<ChatTransportFactory> transports, Clock& clock,
              Options options, QObject* parent = nullptr);
  ChatService(APIClient& client, std::unique_ptr<ChatTransportFactory> transports, Clock& clock,
              QObject* parent = nullptr);
  ~ChatService() override;

  // ---- receivers ----
  // Installs the receiver of events and status texts ("Connected",
  // "Reconnecting..."), replacing the previous one.
  void setEventReceiver(QObject* receiver, EventHandler onEvent, StatusHandler onStatus = {});
  // Removes the receiver if it is still `receiver`.
  void clearEventReceiver(QObject* receiver);

  // ---- the socket ----
  // Opens the socket; failures are handled inside and lead to a reconnect.
  QCoro::Task<void> connect();
  // Closes the socket at the caller's request and withdraws a scheduled
  // reconnect. Frames waiting for the socket stay for the same account.
  void disconnect();
  bool getIsConnected() const { return isConnected_; }
  // Drops the socket, connects again and returns when it opened or when the
  // wait timed out.
  QCoro::Task<void> reconnectAndWait();

  void createChat(const QString& model, const QString& text, const QStringList& imageUrls,
                  const QList<FileReference>& fileUrls, std::optional<qint64> projectId = std::nullopt);
  void sendMessage(qint64 chatId, const QString& text, const QStringList& imageUrls,
                   const QList<FileReference>& fileUrls);
  void stopGeneration(qint64 chatId);

  // ---- REST ----
  QCoro::Task<QList<Chat>> getChats();
  QCoro::Task<QList<ChatMessage>> getMessages(qint64 chatId);
  QCoro::Task<QByteArray> downloadArtifactPDF(qint64 chatId, QString artifactId, qint64 version);
  QCoro::Task<void> deleteChat(qint64 chatId);
  QCoro::Task<Chat> renameChat(qint64 chatId, QString name);
  QCoro::Task<Chat> setFavorite(qint64 chatId, bool isFavorite);

  // For tests and diagnostics.
  // Frames waiting for the socket, and those written to it that the service
  // has not yet been seen to read.
  int pendingFrameCount() const { return static_cast<int>(pending_.size() + unread_.size()); }
  bool isConnecting() const { return isConnecting_; }
  bool isReconnectScheduled() const { return reconnectScheduled_; }
  quint64 connectionId() const { return connectionId_; }
  int reconnectAttempt() const { return reconnectAttempt_; }

  // An id as one path segment: nothing in it can add a segment or a query.
  static QString pathSegment(const QString& id);
  // "wss://" + the API host; the override when it is a ws or wss address; a
  // plain-http API on a loopback host has its socket at ws:// on its port.
  static QString socketBaseURL(const QString& apiBaseURL, const QString& apiHost, QString override);

 private:
  struct PendingFrame {
    QString text;
    QByteArray owner;  // whose account and organization the frame was made under
  };

  struct WrittenFrame {
    PendingFrame frame;
    quint64 ping = 0;  // the first ping written after it; 0 until one is
  };

  void send(const QJsonObject& frame);
  void pingTransport();
  void onPong(quint64 id, ChatTransport* transport, const QByteArray& payload);
  void requeueUnread();
  bool sendRaw(const QString& text);
  void startConnectTask();
  void scheduleReconnect();
  void cancelScheduledReconnect();
  void startHeartbeat();
  void stopHeartbeat();
  void sendPing();
  void dropTransport(int closeCode);
  void flushPending();
  void clearPending(const QString& why);
  QByteArray currentOwner() const;
  void emitEvent(const SocketEvent& event);
  void emitStatus(const QString& status);

  void onOpened(quint64 id, ChatTransport* transport);
  void onClosed(quint64 id, ChatTransport* transport, int code, const QString& reason);
  void onFailed(quint64 id, ChatTransport* transport, std::optional<int> status, const QString& error);
  void onText(quint64 id, ChatTransport* transport, const QString& text);
  bool isCurrent(quint64 id, ChatTransport* transport) const;

  APIClient& client_;
  std::unique_ptr<ChatTransportFactory> transports_;
  Clock& clock_;
  Options options_;

  QPointer<ChatTransport> transport_;
  bool isConnected_ = false;
  bool isConnecting_ = false;
  bool reconnectScheduled_ = false;
  quint64 connectionId_ = 0;
  int reconnectAttempt_ = 0;
  QList<PendingFrame> pending_;
  QList<WrittenFrame> unread_;
  quint64 lastPing_ = 0;
  quint64 reconnectTimer_ = 0;
  quint64 heartbeatTimer_ = 0;
  quint64 handshakeTimer_ = 0;
  bool awaitingPong_ = false;

  QPointer<QObject> receiver_;
  bool hasReceiver_ = false;
  EventHandler onEvent_;
  StatusHandler onStatus_;

  QList<QPointer<QObject>> waiters_;
};

// The ticket call on its own, for callers outside the socket.
class SocketService {
 public:
  explicit SocketService(APIClient& client);
  QCoro::Task<QString> getTicket();

 private:
  APIClient& client_;
};

}  // namespace zorva
