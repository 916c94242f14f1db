#pragma once

#include "chat/ChatFrames.h"
#include "chat/ChatRecords.h"
#include "chat/ChatService.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

// What the chat screen uses of the chat service. The app always goes through
// ChatServiceBackend (the shared service); the seam exists so a test can log
// the order of calls the view model makes where the service itself cannot
// tell (an organization switch).
class ChatBackend {
 public:
  virtual ~ChatBackend() = default;

  virtual void setEventReceiver(QObject* receiver, ChatService::EventHandler onEvent,
                                ChatService::StatusHandler onStatus) = 0;
  virtual QCoro::Task<void> connect() = 0;
  virtual void disconnect() = 0;

  virtual void createChat(const QString& model, const QString& text, const QStringList& imageUrls,
                          const QList<FileReference>& fileUrls, std::optional<qint64> projectId) = 0;
  virtual void sendMessage(qint64 chatId, const QString& text, const QStringList& imageUrls,
                           const QList<FileReference>& fileUrls) = 0;
  virtual void stopGeneration(qint64 chatId) = 0;

  virtual QCoro::Task<QList<Chat>> getChats() = 0;
  virtual QCoro::Task<QList<ChatMessage>> getMessages(qint64 chatId) = 0;
  virtual QCoro::Task<void> deleteChat(qint64 chatId) = 0;
  virtual QCoro::Task<Chat> renameChat(qint64 chatId, QString name) = 0;
  virtual QCoro::Task<Chat> setFavorite(qint64 chatId, bool isFavorite) = 0;

  // The service itself, for the recovery check of a generation; none for a
  // stand-in backend.
  virtual ChatService* chatService() { return nullptr; }
};

// The real thing: forwards to a ChatService (the shared one by default).
class ChatServiceBackend : public ChatBackend {
 public:
  explicit ChatServiceBackend(ChatService& service) : service_(service) {}
  ChatService& service() { return service_; }

  void setEventReceiver(QObject* receiver, ChatService::EventHandler onEvent,
                        ChatService::StatusHandler onStatus) override {
    service_.setEventReceiver(receiver, std::move(onEvent), std::move(onStatus));
  }
  QCoro::Task<void> connect() override { return service_.connect(); }
  void disconnect() override { service_.disconnect(); }
  void createChat(const QString& model, const QString& text, const QStringList& imageUrls,
                  const QList<FileReference>& fileUrls, std::optional<qint64> projectId) override {
    service_.createChat(model, text, imageUrls, fileUrls, projectId);
  }
  void sendMessage(qint64 chatId, const QString& text, const QStringList& imageUrls,
                   const QList<FileReference>& fileUrls) override {
    service_.sendMessage(chatId, text, imageUrls, fileUrls);
  }
  void stopGeneration(qint64 chatId) override { service_.stopGeneration(chatId); }
  QCoro::Task<QList<Chat>> getChats() override { return service_.getChats(); }
  QCoro::Task<QList<ChatMessage>> getMessages(qint64 chatId) override { return service_.getMessages(chatId); }
  QCoro::Task<void> deleteChat(qint64 chatId) override { return service_.deleteChat(chatId); }
  QCoro::Task<Chat> renameChat(qint64 chatId, QString name) override {
    return service_.renameChat(chatId, std::move(name));
  }
  QCoro::Task<Chat> setFavorite(qint64 chatId, bool isFavorite) override {
    return service_.setFavorite(chatId, isFavorite);
  }
  ChatService* chatService() override { return &service_; }

 private:
  ChatService& service_;
};

}  // namespace zorva
