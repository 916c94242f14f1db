#include "chat/ChatService.h"

namespace zorva {

ChatService& ChatService::shared() {
  static ChatService* instance = new ChatService();
  return *instance;
}

ChatService::ChatService(QObject* parent) : QObject(parent) {}

ChatService::~ChatService() = default;

void ChatService::disconnect() {}

}  // namespace zorva
