#include "chat/ChatService.h"

#include <QPointer>

#include "api/APIClient.h"
#include "platform/Background.h"
#include "platform/Clock.h"
#include "chat/ChatTransport.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include <qcoro/qcorosignal.h>

namespace zorva {

namespace {

const QString kConnected = QStringLiteral("Connected");
const QString kReconnecting = QStringLiteral("Reconnecting...");

bool isLoopback(const QString& host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

// Error texts of the socket layer may quote the address; the ticket in it
// must not reach the log.
QString redacted(QString text) {
  static const QRegularExpression ticket(QStringLiteral("ticket=[^&\\s\"']*"));
  text.replace(ticket, QStringLiteral("ticket=…"));
  return text;
}

QString frameText(const QJsonObject& frame) {
  return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

}  // namespace

// ---- records ------------------------------------------------------------------

TicketResponse TicketResponse::fromJson(const json::Object& o) { return {o.required<QString>(QStringLiteral("ticket"))}; }
QJsonObject TicketResponse::toJson() const { return json::Writer().set(QStringLiteral("ticket"), ticket); }

ChatListResponse ChatListResponse::fromJson(const json::Object& o) {
  return {o.required<QList<Chat>>(QStringLiteral("data"))};
}
QJsonObject ChatListResponse::toJson() const { return json::Writer().set(QStringLiteral("data"), data); }

MessageListResponse MessageListResponse::fromJson(const json::Object& o) {
  return {o.required<QList<ChatMessage>>(QStringLiteral("data"))};
}
QJsonObject MessageListResponse::toJson() const { return json::Writer().set(QStringLiteral("data"), data); }

namespace {
struct DeleteResponse {
  std::optional<bool> success;
  static DeleteResponse fromJson(const json::Object& o) { return {o.optional<bool>(QStringLiteral("success"))}; }
  QJsonObject toJson() const { return json::Writer().set(QStringLiteral("success"), success); }
};
}  // namespace

// ---- life -----------------------------------------------------------------------

ChatService& ChatService::shared() {
  static ChatService* service = [] {
    auto* s = new ChatService(APIClient::shared(), std::make_unique<WebSocketChatTransportFactory>(),
                              Clock::system());
    if (QCoreApplication::instance()) s->moveToThread(QCoreApplication::instance()->thread());
    return s;
  }();
  return *service;
}

ChatService::ChatService(APIClient& client, std::unique_ptr<ChatTransportFactory> transports, Clock& clock,
                         QObject* parent)
    : ChatService(client, std::move(transports), clock, Options{}, parent) {}

ChatService::ChatService(APIClient& client, std::unique_ptr<ChatTransportFactory> transports, Clock& clock,
                         Options options, QObject* parent)
    : QObject(parent), client_(client), transports_(std::move(transports)), clock_(clock), options_(options) {
  // Frames waiting for the socket were written for the organization the user
  // worked in; after a switch they must not go out under the new one.
  NotificationCenter::defaultCenter().observe(notifications::organizationDidChange, this,
                                              [this](const Notification&) {
                                                clearPending(QStringLiteral("the organization changed"));
                                              });
}

ChatService::~ChatService() {
  clock_.cancel(reconnectTimer_);
  clock_.cancel(heartbeatTimer_);
  clock_.cancel(handshakeTimer_);
}

// ---- receivers ------------------------------------------------------------------

void ChatService::setEventReceiver(QObject* receiver, EventHandler onEvent, StatusHandler onStatus) {
  receiver_ = receiver;
  hasReceiver_ = receiver != nullptr;
  onEvent_ = std::move(onEvent);
  onStatus_ = std::move(onStatus);
}

void ChatService::clearEventReceiver(QObject* receiver) {
  if (receiver_ != receiver) return;
  receiver_ = nullptr;
  hasReceiver_ = false;
  onEvent_ = {};
  onStatus_ = {};
}

void ChatService::emitEvent(const SocketEvent& event) {
  if (!hasReceiver_ || !receiver_ || !onEvent_) return;
  const EventHandler handler = onEvent_;  // the receiver may replace itself while handling
  handler(event);
}

void ChatService::emitStatus(const QString& status) {
  if (!hasReceiver_ || !receiver_ || !onStatus_) return;
  const StatusHandler handler = onStatus_;
  handler(status);
}

// ---- connecting -----------------------------------------------------------------

QString ChatService::socketBaseURL(const QString& apiBaseURL, const QString& apiHost, QString override) {
  override = override.trimmed();
  while (override.endsWith(QLatin1Char('/'))) override.chop(1);
  if (!override.isEmpty()) {
    const QUrl url(override);
    if (url.isValid() && (url.scheme() == QLatin1String("ws") || url.scheme() == QLatin1String("wss")) &&
        !url.host().isEmpty())
      return override;
  }
  // A plain-http service on this computer (the demo's stand-in) has its
  // socket beside it, unencrypted, on the same port.
  const QUrl base(apiBaseURL);
  if (base.scheme() == QLatin1String("http") && isLoopback(base.host()) && base.port() > 0)
    return QStringLiteral("ws://%1:%2").arg(base.host()).arg(base.port());
  return QStringLiteral("wss://") + apiHost;
}

void ChatService::startConnectTask() {
  // The task runs on by itself; its outcome is handled inside.
  [[maybe_unused]] auto task = connect();
}

bool ChatService::isCurrent(quint64 id, ChatTransport* transport) const {
  return id == connectionId_ && transport != nullptr && transport == transport_.data();
}

void ChatService::dropTransport(int closeCode) {
  clock_.cancel(handshakeTimer_);
  handshakeTimer_ = 0;
  requeueUnread();
  if (!transport_) return;
  ChatTransport* old = transport_.data();
  transport_ = nullptr;
  old->close(closeCode);
  old->deleteLater();
}

QCoro::Task<void> ChatService::connect() {
  if (isConnected_) {
    logLine(QStringLiteral("🔌 [ChatService] Already connected"));
    co_return;
  }
  if (isConnecting_) {
    logLine(QStringLiteral("🔌 [ChatService] Already connecting..."));
    co_return;
  }
  isConnecting_ = true;
  cancelScheduledReconnect();
  logLine(QStringLiteral("🔌 [ChatService] Connecting..."));
  dropTransport(1001);
  const quint64 id = ++connectionId_;

  logLine(QStringLiteral("🎟️ [ChatService] Requesting ticket..."));
  QPointer<ChatService> self(this);
  QString ticket;
  QString failure;
  try {
    ticket = (co_await client_.request<TicketResponse>(QStringLiteral("/sockets/ticket"), QStringLiteral("GET"))).ticket;
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
    if (failure.isEmpty()) failure = QStringLiteral("unknown error");
  }
  if (!self) co_return;

  if (!failure.isEmpty()) {
    logLine(u"❌ [ChatService] Failed to get ticket: %1", logSnippet(failure));
    // After disconnect() the attempt is over: a reconnect now would keep
    // asking for tickets for an account that has gone.
    if (id != connectionId_) {
      logLine(u"🔌 [ChatService] Stale connect (id %1 != %2), aborting", id, connectionId_);
      co_return;
    }
    isConnecting_ = false;
    scheduleReconnect();
    co_return;
  }
  if (id != connectionId_) {
    logLine(u"🔌 [ChatService] Stale connect (id %1 != %2), aborting", id, connectionId_);
    co_return;
  }

  const QString host = client_.apiHost();
  // The ticket is one query value: "&", "+" and "=" in it must stay inside it.
  const QString encodedTicket = QString::fromLatin1(QUrl::toPercentEncoding(ticket));
  const QString base = socketBaseURL(client_.baseURL(), host, qEnvironmentVariable(socketURLEnvironment));
  const QUrl url(base + QStringLiteral("/ws/v1/chats?ticket=") + encodedTicket, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) {
    logLine(QStringLiteral("❌ [ChatService] Invalid URL string!"));
    isConnecting_ = false;
    co_return;
  }

  QNetworkRequest request(url);
  request.setRawHeader("Origin", (QStringLiteral("https://") + host).toUtf8());
  // The token goes only over an encrypted socket, or to this computer.
  const bool mayCarryToken = url.scheme() == QLatin1String("wss") || isLoopback(url.host());
  if (mayCarryToken) {
    if (const auto token = client_.authToken()) request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    if (QNetworkCookieJar* jar = client_.network().cookieJar()) {
      const QList<QNetworkCookie> cookies = jar->cookiesForUrl(QUrl(QStringLiteral("https://") + host));
      QByteArrayList pairs;
      for (const QNetworkCookie& c : cookies) pairs.append(c.name() + '=' + c.value());
      if (!pairs.isEmpty()) request.setRawHeader("Cookie", pairs.join("; "));
    }
  }

  ChatTransport* transport = transports_->make().release();
  transport->setParent(this);
  transport_ = transport;
  QObject::connect(transport, &ChatTransport::opened, this, [this, id, transport] { onOpened(id, transport); });
  QObject::connect(transport, &ChatTransport::closed, this,
                   [this, id, transport](int code, const QString& reason) { onClosed(id, transport, code, reason); });
  QObject::connect(transport, &ChatTransport::failed, this,
                   [this, id, transport](std::optional<int> status, const QString& error) {
                     onFailed(id, transport, status, error);
                   });
  QObject::connect(transport, &ChatTransport::textReceived, this,
                   [this, id, transport](const QString& text) { onText(id, transport, text); });
  // Any data from the service answers the heartbeat: a pong queued behind a
  // long message must not tear down a connection that is busy delivering.
  QObject::connect(transport, &ChatTransport::pong, this,
                   [this, id, transport](const QByteArray& payload) { onPong(id, transport, payload); });
  QObject::connect(transport, &ChatTransport::activity, this, [this, id, transport] {
    if (isCurrent(id, transport)) awaitingPong_ = false;
  });
  handshakeTimer_ = clock_.schedule(options_.handshakeTimeout, transport, [this, id, transport] {
    handshakeTimer_ = 0;
    if (isCurrent(id, transport) && !isConnected_) onFailed(id, transport, std::nullopt, QStringLiteral("The handshake timed out"));
  });
  transport->open(request);
  logLine(u"ws connected (id: %1)", id);
}

void ChatService::onOpened(quint64 id, ChatTransport* transport) {
  if (!isCurrent(id, transport)) {
    // A socket of an attempt that was given up: it must not become the
    // connection, nor take the frames waiting for the current one.
    logLine(u"🔌 [ChatService] Stale open (id %1 != %2), ignoring", id, connectionId_);
    transport->close(1000);
    transport->deleteLater();
    return;
  }
  clock_.cancel(handshakeTimer_);
  handshakeTimer_ = 0;
  logLine(QStringLiteral("✅ WS Connected!"));
  isConnected_ = true;
  isConnecting_ = false;
  cancelScheduledReconnect();
  reconnectAttempt_ = 0;
  awaitingPong_ = false;
  startHeartbeat();
  // The frames that waited go out before anything the receiver sends in
  // answer to "connected".
  flushPending();
  if (!isConnected_) return;  // a send failed; the reconnect is under way
  const auto waiters = std::exchange(waiters_, {});
  for (const QPointer<QObject>& w : waiters)
    if (w) QTimer::singleShot(0, w, [w] { static_cast<OneShot*>(w.data())->fire(); });
  emitStatus(kConnected);
  emitEvent(SocketEvent::connected());
}

void ChatService::onClosed(quint64 id, ChatTransport* transport, int code, const QString& reason) {
  if (!isCurrent(id, transport)) {
    logLine(QStringLiteral("🔌 [ChatService] didCloseWith from stale session, ignoring"));
    return;
  }
  stopHeartbeat();
  logLine(u"❌ WS Disconnected: Code %1, Reason: %2", code, reason.isEmpty() ? QStringLiteral("Unknown") : logSnippet(reason));
  transport_ = nullptr;
  transport->deleteLater();
  requeueUnread();
  isConnected_ = false;
  isConnecting_ = false;
  scheduleReconnect();
  emitStatus(kReconnecting);
  emitEvent(SocketEvent::disconnected());
}

void ChatService::onFailed(quint64 id, ChatTransport* transport, std::optional<int> status, const QString& error) {
  if (!isCurrent(id, transport)) {
    logLine(QStringLiteral("🔌 [ChatService] didCompleteWithError from stale session, ignoring"));
    return;
  }
  clock_.cancel(handshakeTimer_);
  handshakeTimer_ = 0;
  stopHeartbeat();
  transport_ = nullptr;
  transport->deleteLater();
  requeueUnread();
  const bool wasOpen = isConnected_;
  isConnected_ = false;
  isConnecting_ = false;
  if (wasOpen) {
    // The open connection failed while receiving (lost, or closed by this
    // side over what came in): the error path, not a close.
    const QString text = logSnippet(redacted(error));
    logLine(u"WS Error: %1", text);
    scheduleReconnect();
    emitStatus(kReconnecting);
    emitEvent(SocketEvent::disconnected(text));
    return;
  }
  if (status) {
    logLine(u"❌ [ChatService] HTTP Error: %1", *status);
    scheduleReconnect();
    emitStatus(kReconnecting);
    return;
  }
  const QString text = logSnippet(redacted(error));
  logLine(u"❌ [ChatService] URLSession Error: %1", text);
  scheduleReconnect();
  emitStatus(kReconnecting);
  emitEvent(SocketEvent::disconnected(text));
}

void ChatService::onText(quint64 id, ChatTransport* transport, const QString& text) {
  if (!isCurrent(id, transport)) {
    logLine(u"🔌 [ChatService] Stale receive loop (id %1 != %2), stopping", id, connectionId_);
    return;
  }
  awaitingPong_ = false;
  for (const SocketEvent& event : frames::decode(text)) emitEvent(event);
}

void ChatService::onPong(quint64 id, ChatTransport* transport, const QByteArray& payload) {
  if (!isCurrent(id, transport)) return;
  awaitingPong_ = false;
  // The service reads in order: its answer to a ping means it has read every
  // frame written before that ping.
  bool ok = false;
  const quint64 answered = payload.toULongLong(&ok);
  if (!ok) return;
  while (!unread_.isEmpty() && unread_.first().ping != 0 && unread_.first().ping <= answered) unread_.removeFirst();
}

// ---- heartbeat and reconnection ----------------------------------------------------

void ChatService::startHeartbeat() {
  stopHeartbeat();
  heartbeatTimer_ = clock_.schedule(options_.heartbeatInterval, this, [this] {
    heartbeatTimer_ = 0;
    sendPing();
    if (isConnected_ && heartbeatTimer_ == 0) startHeartbeat();
  });
}

void ChatService::stopHeartbeat() {
  clock_.cancel(heartbeatTimer_);
  heartbeatTimer_ = 0;
}

void ChatService::sendPing() {
  if (!isConnected_ || !transport_) return;
  if (awaitingPong_) {
    // The last ping went unanswered for a whole beat: the connection is dead
    // even if no error was reported.
    logLine(QStringLiteral("⚠️ [ChatService] Ping Failed: no pong since the last ping"));
    requeueUnread();
    isConnected_ = false;
    isConnecting_ = false;
    scheduleReconnect();
    return;
  }
  awaitingPong_ = true;
  pingTransport();
}

void ChatService::pingTransport() {
  if (!transport_) return;
  ++lastPing_;
  for (WrittenFrame& written : unread_)
    if (written.ping == 0) written.ping = lastPing_;
  transport_->ping(QByteArray::number(lastPing_));
}

void ChatService::cancelScheduledReconnect() {
  clock_.cancel(reconnectTimer_);
  reconnectTimer_ = 0;
  reconnectScheduled_ = false;
}

void ChatService::scheduleReconnect() {
  if (reconnectScheduled_) {
    logLine(QStringLiteral("🔌 [ChatService] Reconnect already scheduled, skipping duplicate"));
    return;
  }
  reconnectScheduled_ = true;
  stopHeartbeat();
  const int n = reconnectAttempt_;
  const double delay = std::min(std::pow(2.0, n) + clock_.randomUnit(), 30.0);
  if (reconnectAttempt_ < std::numeric_limits<int>::max()) ++reconnectAttempt_;
  logLine(u"🔌 [ChatService] Reconnecting in %1s (attempt %2)", static_cast<qint64>(delay), static_cast<qint64>(n) + 1);
  reconnectTimer_ = clock_.schedule(std::chrono::milliseconds(std::llround(delay * 1000.0)), this, [this] {
    reconnectTimer_ = 0;
    startConnectTask();
  });
}

void ChatService::disconnect() {
  stopHeartbeat();
  // Our close goes after the frames already written, on the same ordered
  // stream: the service reads them before it, so they are not sent again.
  if (isConnected_) unread_.clear();
  isConnected_ = false;
  isConnecting_ = false;
  ++connectionId_;
  dropTransport(1000);
  // A reconnect scheduled earlier would open the socket again after the
  // caller closed it (after sign-out: ask for tickets forever).
  cancelScheduledReconnect();
}

QCoro::Task<void> ChatService::reconnectAndWait() {
  if (isConnected_) co_return;
  logLine(QStringLiteral("🔌 [ChatService] reconnectAndWait: starting..."));
  disconnect();

  auto* waiter = new OneShot(this);
  QPointer<OneShot> guard(waiter);
  waiters_.append(QPointer<QObject>(waiter));
  QPointer<ChatService> self(this);

  // The connect, then the time limit; whichever of this and the open comes
  // first wakes the waiter. Every waiter is woken, however many there are.
  [](ChatService* service, QPointer<OneShot> w) -> QCoro::Task<void> {
    QPointer<ChatService> alive(service);
    co_await service->connect();
    if (!alive || !w || w->done) co_return;
    co_await service->clock_.sleep(service->options_.reconnectWaitTimeout, w);
    if (!alive || !w || w->done) co_return;
    logLine(QStringLiteral("🔌 [ChatService] reconnectAndWait: timed out after 5s"));
    service->waiters_.removeAll(QPointer<QObject>(w.data()));
    w->fire();
  }(this, guard);

  if (guard && !guard->done) co_await qCoro(waiter, &OneShot::fired);
  if (!self) co_return;
  logLine(u"🔌 [ChatService] reconnectAndWait: connected=%1", isConnected_);
  if (guard) guard->deleteLater();
}

// ---- outgoing frames ------------------------------------------------------------------

QByteArray ChatService::currentOwner() const {
  const QString token = client_.authToken().value_or(QString());
  const QString org = client_.organizationId().value_or(QString());
  return QCryptographicHash::hash((token + QChar(0) + org).toUtf8(), QCryptographicHash::Sha256);
}

void ChatService::clearPending(const QString& why) {
  if (pending_.isEmpty() && unread_.isEmpty()) return;
  logLine(u"🗑️ [ChatService] Dropped %1 queued frames: %2", pending_.size() + unread_.size(), why);
  pending_.clear();
  unread_.clear();
}

void ChatService::requeueUnread() {
  if (unread_.isEmpty()) return;
  // The socket took these, but the connection ended before the service was
  // seen to read them: they go out again first, in their order.
  logLine(u"🔄 [ChatService] Re-queueing %1 frames the service may not have read", unread_.size());
  for (qsizetype i = unread_.size() - 1; i >= 0; --i) pending_.prepend(unread_.at(i).frame);
  unread_.clear();
}

void ChatService::send(const QJsonObject& frame) {
  const QString text = frameText(frame);
  if (!isConnected_) {
    logLine(QStringLiteral("⏳ [ChatService] Socket not connected, queueing message"));
    pending_.append({text, currentOwner()});
    startConnectTask();
    return;
  }
  // The ping after it tells when the service has read it.
  if (sendRaw(text)) pingTransport();
}

bool ChatService::sendRaw(const QString& text) {
  // A frame carries the user's prompt, which may hold a pasted secret: its size only.
  logLine(u"📤 [ChatService] Sending: %1 characters", text.size());
  if (!transport_) return true;
  if (transport_->sendText(text)) {
    // Taken by the socket is not read by the service: it stays until a pong says so.
    unread_.append({{text, currentOwner()}, 0});
    return true;
  }
  logLine(QStringLiteral("❌ [ChatService] WS Send Error: the socket did not take the frame"));
  logLine(QStringLiteral("🔄 [ChatService] Re-queueing failed message..."));
  pending_.prepend({text, currentOwner()});
  requeueUnread();  // written before it: they go first
  isConnected_ = false;
  startConnectTask();
  return false;
}

void ChatService::flushPending() {
  const QByteArray owner = currentOwner();
  int dropped = 0;
  bool wrote = false;
  while (!pending_.isEmpty() && isConnected_) {
    const PendingFrame frame = pending_.takeFirst();
    if (frame.owner != owner) {
      ++dropped;
      continue;
    }
    if (!sendRaw(frame.text)) break;
    wrote = true;
  }
  if (wrote && isConnected_) pingTransport();
  if (dropped > 0) logLine(u"🗑️ [ChatService] Dropped %1 queued frames of another account", dropped);
}

void ChatService::createChat(const QString& model, const QString& text, const QStringList& imageUrls,
                             const QList<FileReference>& fileUrls, std::optional<qint64> projectId) {
  if (projectId) logLine(u"📁 [ChatService] Creating chat in project: %1", *projectId);
  send(frames::createChat(model, text, imageUrls, fileUrls, projectId));
}

void ChatService::sendMessage(qint64 chatId, const QString& text, const QStringList& imageUrls,
                              const QList<FileReference>& fileUrls) {
  const QJsonObject frame = frames::sendMessage(chatId, text, imageUrls, fileUrls);
  logLine(u"📨 [ChatService] Sending: %1 content items",
          frame.value(QStringLiteral("data")).toObject().value(QStringLiteral("content")).toArray().size());
  send(frame);
}

void ChatService::stopGeneration(qint64 chatId) {
  logLine(u"🛑 [ChatService] stopGeneration called for chatId: %1", chatId);
  const QJsonObject frame = frames::abort(chatId);
  logLine(u"🛑 [ChatService] Sending abort payload: %1", frameText(frame));
  send(frame);
}

// ---- REST -------------------------------------------------------------------------------

QString ChatService::pathSegment(const QString& id) {
  return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QCoro::Task<QList<Chat>> ChatService::getChats() {
  const auto reply = co_await client_.request<ChatListResponse>(QStringLiteral("/chats"), QStringLiteral("GET"));
  co_return reply.data;
}

QCoro::Task<QList<ChatMessage>> ChatService::getMessages(qint64 chatId) {
  const QString endpoint = QStringLiteral("/chats/%1/messages").arg(chatId);
  QPointer<ChatService> self(this);
  QString firstError;
  try {
    const QByteArray bytes = co_await client_.requestData(endpoint, QStringLiteral("GET"));
    // A long transcript takes a while to decode: never on the window's thread.
    struct Decoded {
      QList<ChatMessage> messages;
      int images = 0;
      int videos = 0;
      int music = 0;
      int unknown = 0;
    };
    auto decode = [bytes]() {
      Decoded d;
      try {
        d.messages = json::decodeBytes<MessageListResponse>(bytes).data;
      } catch (const json::DecodeError& e) {
        throw APIError::decoding(e.message());
      }
      for (const ChatMessage& m : d.messages) {
        if (!m.content) continue;
        for (const MessageContent& part : *m.content) {
          switch (part.kind) {
            case MessageContent::Kind::image: ++d.images; break;
            case MessageContent::Kind::video: ++d.videos; break;
            case MessageContent::Kind::music: ++d.music; break;
            case MessageContent::Kind::unknown: ++d.unknown; break;
            default: break;
          }
        }
      }
      return d;
    };
    auto decoding = runInBackground(std::move(decode));
    Decoded decoded = co_await std::move(decoding);
    // One line per list: its size and the media it holds, never its text.
    logLine(u"📥 [ChatService] Decoded %1 messages (%2 bytes; %3 images, %4 videos, %5 music, %6 of unknown type)",
            decoded.messages.size(), bytes.size(), decoded.images, decoded.videos, decoded.music, decoded.unknown);
    QList<ChatMessage> messages = std::move(decoded.messages);
    co_return messages;
  } catch (const std::exception& e) {
    firstError = QString::fromUtf8(e.what());
  }
  // The service (and its client) may have gone while the first request failed.
  if (!self) throw TransportError(TransportError::Code::cancelled, firstError);
  logLine(u"❌ [ChatService] Error getting messages: %1", logSnippet(firstError));
  co_return co_await client_.request<QList<ChatMessage>>(endpoint, QStringLiteral("GET"));
}

QCoro::Task<QByteArray> ChatService::downloadArtifactPDF(qint64 chatId, QString artifactId, qint64 version) {
  // "." and ".." would walk out of the artifact's own path once the URL is
  // normalised; no artifact has such an id.
  if (artifactId.isEmpty() || artifactId == QLatin1String(".") || artifactId == QLatin1String(".."))
    throw APIError::invalidURL();
  // Joined, not arg()-formatted: the encoded id holds "%2F" and the like.
  const QString endpoint = QStringLiteral("/chats/") + QString::number(chatId) + QStringLiteral("/artifacts/") +
                           pathSegment(artifactId) + QLatin1Char('/') + QString::number(version) + QStringLiteral("/pdf");
  co_return co_await client_.requestData(endpoint, QStringLiteral("GET"));
}

QCoro::Task<void> ChatService::deleteChat(qint64 chatId) {
  co_await client_.request<DeleteResponse>(QStringLiteral("/chats/%1").arg(chatId), QStringLiteral("DELETE"));
  logLine(u"🗑️ [ChatService] Deleted chat %1", chatId);
}

QCoro::Task<Chat> ChatService::renameChat(qint64 chatId, QString name) {
  const QJsonObject body{{QStringLiteral("name"), name}};
  Chat chat = co_await client_.request<Chat>(QStringLiteral("/chats/%1").arg(chatId), QStringLiteral("PATCH"), body);
  logLine(u"✏️ [ChatService] Renamed chat %1 to %2", chatId, logSnippet(name));
  co_return chat;
}

QCoro::Task<Chat> ChatService::setFavorite(qint64 chatId, bool isFavorite) {
  const QString flag = isFavorite ? QStringLiteral("true") : QStringLiteral("false");
  Chat chat = co_await client_.request<Chat>(QStringLiteral("/chats/%1/favorite?isFavorite=%2").arg(chatId).arg(flag),
                                             QStringLiteral("PUT"));
  logLine(u"📌 [ChatService] Set favorite for chat %1 to %2", chatId, flag);
  co_return chat;
}

// ---- SocketService -----------------------------------------------------------------------

SocketService::SocketService(APIClient& client) : client_(client) {}

QCoro::Task<QString> SocketService::getTicket() {
  const auto reply = co_await client_.request<TicketResponse>(QStringLiteral("/sockets/ticket"), QStringLiteral("GET"));
  co_return reply.ticket;
}

}  // namespace zorva
