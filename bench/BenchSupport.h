#pragma once

// What the chat benchmarks share: a clock that moves only when told, and a
// chat backend that sends nowhere (the socket is not what is measured).

#include "chatviewmodel/ChatBackend.h"
#include "platform/Clock.h"

#include <QList>
#include <QStringList>

#include <algorithm>

namespace zorva::bench {

class ManualClock : public Clock {
 public:
  double nowValue = 1'800'000'000.0;
  double now() const override { return nowValue; }
  TimerId schedule(std::chrono::milliseconds delay, QObject*, std::function<void()> fn) override {
    timers_.append({++next_, nowValue + static_cast<double>(delay.count()) / 1000.0, std::move(fn)});
    return next_;
  }
  void cancel(TimerId id) override {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; }), timers_.end());
  }
  double randomUnit() override { return 0.5; }
  void advance(double seconds) {
    nowValue += seconds;
    for (;;) {
      auto due = std::find_if(timers_.begin(), timers_.end(), [this](const Timer& t) { return t.due <= nowValue; });
      if (due == timers_.end()) return;
      const std::function<void()> fn = std::move(due->fn);
      timers_.erase(due);
      fn();
    }
  }

 private:
  struct Timer {
    TimerId id;
    double due;
    std::function<void()> fn;
  };
  TimerId next_ = 0;
  QList<Timer> timers_;
};

class SilentBackend : public ChatBackend {
 public:
  void setEventReceiver(QObject*, ChatService::EventHandler, ChatService::StatusHandler) override {}
  QCoro::Task<void> connect() override { co_return; }
  void disconnect() override {}
  void createChat(const QString&, const QString&, const QStringList&, const QList<FileReference>&,
                  std::optional<qint64>) override {}
  void sendMessage(qint64, const QString&, const QStringList&, const QList<FileReference>&) override {}
  void stopGeneration(qint64) override {}
  QCoro::Task<QList<Chat>> getChats() override { co_return QList<Chat>{}; }
  QCoro::Task<QList<ChatMessage>> getMessages(qint64) override { co_return QList<ChatMessage>{}; }
  QCoro::Task<void> deleteChat(qint64) override { co_return; }
  QCoro::Task<Chat> renameChat(qint64, QString) override { co_return Chat{}; }
  QCoro::Task<Chat> setFavorite(qint64, bool) override { co_return Chat{}; }
};

// Markdown-ish text in chunks of about 24 characters, like a model's tokens.
inline QStringList chunksOf(int kilobytes) {
  static const QStringList words{QStringLiteral("Streaming "), QStringLiteral("text "),   QStringLiteral("**bold** "),
                                 QStringLiteral("`code` "),    QStringLiteral("line\n"), QStringLiteral("| a | b |\n"),
                                 QStringLiteral("ответ "),     QStringLiteral("слово ")};
  QStringList chunks;
  qsizetype bytes = 0;
  QString chunk;
  for (int i = 0; bytes < kilobytes * 1024; ++i) {
    chunk += words.at((i * 7 + i / 3) % words.size());
    if (chunk.size() >= 24) {
      bytes += chunk.toUtf8().size();
      chunks << chunk;
      chunk.clear();
    }
  }
  return chunks;
}

}  // namespace zorva::bench
