#pragma once

// The chat screen's stream handling against the loopback stand-in: a real API
// client and chat service over a real WebSocket, the stand-in's scripted
// answers, and a view model whose clock is either fake (timers run when the
// test moves time) or the real one (the 80 ms beat runs as in the app).

#include "ChatServiceStandIn.h"
#include "ChatStreamScripts.h"
#include "DemoService.h"
#include "StandInServer.h"
#include "api/APIClient.h"
#include "app/ReviewManager.h"
#include "platform/Clock.h"
#include "chat/ChatService.h"
#include "chat/ChatTransport.h"
#include "chat/GenerationStateManager.h"
#include "chatviewmodel/ChatStreamHandler.h"
#include "chatviewmodel/ChatViewModel.h"
#include "platform/AppInfo.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include "../chat/ChatTestSupport.h"

#include <QJsonObject>

namespace zorva::test {

struct StreamFixture {
  std::unique_ptr<standin::StandInServer> server;
  std::unique_ptr<standin::ChatServiceStandIn> chat;
  std::unique_ptr<standin::ChatStreamScripts> scripts;
  std::unique_ptr<APIClient> client;
  SystemClock serviceClock{0.01};
  FakeClock fakeClock;
  std::unique_ptr<ChatService> service;
  std::unique_ptr<ChatServiceBackend> backend;
  std::unique_ptr<GenerationStateManager> generationState;
  std::unique_ptr<ChatViewModel> vm;

  // `realClock`: the view model runs on the system clock. `demo`: the
  // service is the demo's, as the stand-in program runs it (its chat and
  // scripts are the server's own; `chat` and `scripts` stay empty).
  bool start(bool realClock = false, bool demo = false) {
    server = std::make_unique<standin::StandInServer>();
    if (!server->listen()) return false;
    if (demo) {
      standin::installDemoService(*server);
    } else {
      chat = std::make_unique<standin::ChatServiceStandIn>(*server);
      scripts = std::make_unique<standin::ChatStreamScripts>(*chat);
    }
    qputenv(ChatService::socketURLEnvironment, QStringLiteral("ws://127.0.0.1:%1").arg(server->port()).toUtf8());
    client = std::make_unique<APIClient>(AppInfo(QJsonObject{{QStringLiteral("ZorvaAPIBaseURL"), server->apiBaseURL()}}),
                                         SecretStore::system(), UserDefaults::standard());
    client->setAuthToken(QStringLiteral("token-A"));
    service = std::make_unique<ChatService>(*client, std::make_unique<WebSocketChatTransportFactory>(), serviceClock);
    backend = std::make_unique<ChatServiceBackend>(*service);
    ChatViewModel::Dependencies deps;
    deps.backend = backend.get();
    deps.clock = realClock ? &Clock::system() : static_cast<Clock*>(&fakeClock);
    deps.api = client.get();
    generationState = std::make_unique<GenerationStateManager>(UserDefaults::standard(), *deps.clock);
    deps.generationState = generationState.get();
    vm = std::make_unique<ChatViewModel>(deps);
    // As the app does for every window's chat.
    QObject::connect(vm.get(), &ChatViewModel::answerFinished, &ReviewManager::shared(), &ReviewManager::answerFinished);
    return true;
  }

  void stop() {
    vm.reset();
    if (generationState) generationState->markCompleted();
    generationState.reset();
    backend.reset();
    service.reset();
    client.reset();
    scripts.reset();
    chat.reset();
    server.reset();
    qunsetenv(ChatService::socketURLEnvironment);
  }

  ChatStreamHandler& handler() { return *static_cast<ChatStreamHandler*>(vm->streamHandler()); }

  // The screen after a send: a user message and the empty answer, generating.
  void beginAnswer(qint64 chatId = 1000) {
    ChatMessage user;
    user.id = 1001;
    user.chatId = chatId;
    user.role = ChatMessage::Role::user;
    user.content = QList<MessageContent>{MessageContent::text(QStringLiteral("Вопрос"))};
    ChatMessage answer;
    answer.id = 1002;
    answer.chatId = chatId;
    answer.role = ChatMessage::Role::ai;
    answer.content = QList<MessageContent>{MessageContent::text(QString())};
    vm->setMessages({user, answer});
    vm->setIsGenerating(true);
    handler().generationStarted();
  }

  void send(const SocketEvent& event) { vm->handleSocketEvent(event); }

  const ChatMessage& last() const { return vm->messages().last(); }
  QList<MessageContent> lastParts() const { return last().content.value_or(QList<MessageContent>()); }
  QString lastText() const {
    QString out;
    for (const MessageContent& p : lastParts())
      if (p.kind == MessageContent::Kind::text) out += p.value;
    return out;
  }
};

inline QList<MessageContent::Kind> kindsOf(const QList<MessageContent>& parts) {
  QList<MessageContent::Kind> out;
  for (const MessageContent& p : parts) out.append(p.kind);
  return out;
}

}  // namespace zorva::test
