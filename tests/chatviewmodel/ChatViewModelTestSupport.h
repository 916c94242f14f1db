#pragma once

// The chat screen against the loopback stand-in: a real API client, the real
// chat service over a real WebSocket, the stand-in's chat and storage
// endpoints; only the view model's clock is fake, so its 3 s, 5 s and 60 s
// timers run at once.

#include "ChatServiceStandIn.h"
#include "ChatViewModelService.h"
#include "StandInServer.h"
#include "api/APIClient.h"
#include "platform/Clock.h"
#include "chat/ChatService.h"
#include "cache/DataCacheManager.h"
#include "chat/GenerationStateManager.h"
#include "chat/ChatTransport.h"
#include "chatviewmodel/ChatViewModel.h"
#include "platform/AppInfo.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include "../chat/ChatTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QThread>

namespace zorva::test {

// Records every event a view model hands on.
class RecordingStreamHandler : public ChatStreamHandling {
 public:
  explicit RecordingStreamHandler(QList<SocketEvent>* sink) : sink_(sink) {}
  void handleSocketEvent(const SocketEvent& event) override { sink_->append(event); }

 private:
  QList<SocketEvent>* sink_;
};

struct ScreenFixture {
  std::unique_ptr<standin::StandInServer> server;
  std::unique_ptr<standin::ChatServiceStandIn> chat;
  std::unique_ptr<standin::ChatViewModelService> storage;
  std::unique_ptr<APIClient> client;
  SystemClock serviceClock{0.01};
  FakeClock clock;
  std::unique_ptr<ChatService> service;
  std::unique_ptr<ChatServiceBackend> backend;
  std::unique_ptr<DataCacheManager> cache;
  std::unique_ptr<GenerationStateManager> generationState;

  // The stand-in's objects live on this thread, when there is one; it must
  // be running. A benchmark of the window's thread gives it one, as the
  // service's work is not the app's.
  QThread* serviceThread = nullptr;

  // Runs `fn` where the stand-in lives, and waits for it.
  template <class Fn>
  void onService(Fn&& fn) {
    if (!serviceThread) {
      fn();
      return;
    }
    QObject context;
    context.moveToThread(serviceThread);
    QMetaObject::invokeMethod(&context, std::forward<Fn>(fn), Qt::BlockingQueuedConnection);
  }

  bool start() {
    bool listening = false;
    onService([&] {
      server = std::make_unique<standin::StandInServer>();
      if (!server->listen()) return;
      chat = std::make_unique<standin::ChatServiceStandIn>(*server);
      storage = std::make_unique<standin::ChatViewModelService>(*server, chat.get());
      storage->installUser();
      listening = true;
    });
    if (!listening) return false;
    qputenv(ChatService::socketURLEnvironment, QStringLiteral("ws://127.0.0.1:%1").arg(server->port()).toUtf8());
    client = std::make_unique<APIClient>(AppInfo(QJsonObject{{QStringLiteral("ZorvaAPIBaseURL"), server->apiBaseURL()}}),
                                         SecretStore::system(), UserDefaults::standard());
    client->setAuthToken(QStringLiteral("token-A"));
    service = std::make_unique<ChatService>(*client, std::make_unique<WebSocketChatTransportFactory>(), serviceClock);
    backend = std::make_unique<ChatServiceBackend>(*service);
    cache = std::make_unique<DataCacheManager>(UserDefaults::standard(), clock);
    cache->clearAll();
    generationState = std::make_unique<GenerationStateManager>(UserDefaults::standard(), clock);
    generationState->markCompleted();
    return true;
  }

  void stop() {
    generationState.reset();
    cache.reset();
    backend.reset();
    service.reset();
    client.reset();
    onService([&] {
      storage.reset();
      chat.reset();
      server.reset();
    });
    qunsetenv(ChatService::socketURLEnvironment);
  }

  std::unique_ptr<ChatViewModel> makeViewModel() {
    ChatViewModel::Dependencies deps;
    deps.backend = backend.get();
    deps.clock = &clock;
    deps.api = client.get();
    deps.cache = cache.get();
    deps.generationState = generationState.get();
    return std::make_unique<ChatViewModel>(deps);
  }

  // A message as the service stores it.
  static QJsonObject message(qint64 id, qint64 chatId, const QString& role, const QJsonArray& content) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("createdAt"), QStringLiteral("2025-01-01T00:00:00Z")},
            {QStringLiteral("chatId"), chatId},
            {QStringLiteral("role"), role},
            {QStringLiteral("content"), content},
            {QStringLiteral("usageTokens"), 0}};
  }
  static QJsonArray text(const QString& t) {
    return QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), t}}};
  }
};

}  // namespace zorva::test
