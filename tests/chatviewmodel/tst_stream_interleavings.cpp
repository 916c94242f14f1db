// What a user can do while an answer streams (open another chat, start a new
// one, delete the open chat, switch organization; the socket reconnecting, a
// recovery) against each way the answer ends (its end, a server error, a
// connection that closes for good). After the end no screen is left
// generating, every chat shows its own messages, the answer's text is exact
// and nothing is cached for a deleted chat.
#include "StreamTestSupport.h"

#include "cache/DataCacheManager.h"
#include "platform/NotificationCenter.h"

#include <QJsonDocument>

using namespace zorva;
using namespace zorva::test;

namespace {
enum class Start { openChat, newChatCreatedFirst, newChatCreatedLater };
enum class Action { switchChat, newChat, deleteOpenChat, organizationSwitch, reconnect, recovery };
enum class Ending { end, error, close };
}  // namespace

Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Ending)

class StreamInterleavingsTest : public QObject {
  Q_OBJECT
  StreamFixture f;

  static inline const QString firstPiece = QStringLiteral("Начало ответа");
  static inline const QString lastPiece = QStringLiteral(" и конец.");
  static inline const QString errorText = QStringLiteral("Сервис перегружен");

  Chat addChat(const QString& name) { return Chat::fromJson(json::Object(f.chat->addChat(name))); }

  // What the service stores for a chat: a question and `answer`.
  void storeOnService(qint64 chatId, const QString& question, const QString& answer) {
    f.chat->setMessages(chatId, QJsonArray{message(chatId * 10 + 1, chatId, QStringLiteral("user"), question),
                                           message(chatId * 10 + 2, chatId, QStringLiteral("assistant"), answer)});
  }
  static QJsonObject message(qint64 id, qint64 chatId, const QString& role, const QString& text) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("createdAt"), QStringLiteral("2025-01-01T00:00:00Z")},
            {QStringLiteral("chatId"), chatId},
            {QStringLiteral("role"), role},
            {QStringLiteral("content"),
             QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}}}},
            {QStringLiteral("usageTokens"), 0}};
  }

  void chunk(const QString& text) {
    f.send(SocketEvent::textChunk(text));
    f.fakeClock.advance(0.080);
  }

  void runRecovery() {
    auto task = f.vm->recoverFromBackground();
    // The recovery's own waits (3 s, or 5 s after a reconnect) run on the
    // fake clock; nothing else is let fall due.
    QVERIFY(spinUntil(
        [&] {
          for (double d : f.fakeClock.pendingDelays())
            if (d > 2.9 && d <= 5.0) {
              f.fakeClock.advance(d);
              break;
            }
          return !f.vm->isRecovering();
        },
        10000));
  }

  static QString textOf(const QList<ChatMessage>& messages) {
    QString out;
    if (messages.isEmpty() || !messages.last().content) return out;
    for (const MessageContent& p : *messages.last().content)
      if (p.kind == MessageContent::Kind::text) out += p.value;
    return out;
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(f.start());
    DataCacheManager::shared().clearAll();
  }
  void cleanup() {
    f.stop();
    DataCacheManager::shared().clearAll();
  }

  void interleavings_data() {
    QTest::addColumn<Start>("start");
    QTest::addColumn<Action>("action");
    QTest::addColumn<Ending>("ending");
    const QList<QPair<Start, const char*>> starts{{Start::openChat, "open chat"},
                                                  {Start::newChatCreatedFirst, "new chat"},
                                                  {Start::newChatCreatedLater, "new chat, created later"}};
    const QList<QPair<Action, const char*>> actions{
        {Action::switchChat, "switch chat"}, {Action::newChat, "new chat"},
        {Action::deleteOpenChat, "delete open chat"}, {Action::organizationSwitch, "organization switch"},
        {Action::reconnect, "reconnect"}, {Action::recovery, "recovery"}};
    const QList<QPair<Ending, const char*>> endings{{Ending::end, "end"}, {Ending::error, "error"}, {Ending::close, "close"}};
    for (const auto& [start, startName] : starts)
      for (const auto& [action, actionName] : actions) {
        // A chat the service has not named yet can be neither deleted nor recovered.
        if (start == Start::newChatCreatedLater && (action == Action::deleteOpenChat || action == Action::recovery))
          continue;
        for (const auto& [ending, endingName] : endings)
          QTest::addRow("%s, %s, %s", startName, actionName, endingName) << start << action << ending;
      }
  }

  void interleavings() {
    QFETCH(Start, start);
    QFETCH(Action, action);
    QFETCH(Ending, ending);

    const Chat other = addChat(QStringLiteral("Другой чат"));
    storeOnService(other.id, QStringLiteral("Вопрос Б"), QStringLiteral("Ответ Б"));
    const QString expected = firstPiece + lastPiece;
    std::optional<Chat> answerChat;
    if (start == Start::openChat) {
      answerChat = addChat(QStringLiteral("Чат ответа"));
      storeOnService(answerChat->id, QStringLiteral("Вопрос"), expected);
    }
    wait(f.vm->loadChats());
    if (answerChat) wait(f.vm->selectChat(*answerChat));

    // The send: the record of the generation, the two local messages.
    f.beginAnswer(answerChat ? answerChat->id : -1);
    f.generationState->markStarted(answerChat ? answerChat->id : -1, 0, QStringLiteral("text"),
                                   answerChat ? std::optional<QString>(answerChat->name) : std::nullopt);
    chunk(firstPiece);

    auto created = [&] {
      answerChat = addChat(QStringLiteral("Новая беседа"));
      storeOnService(answerChat->id, QStringLiteral("Вопрос"), expected);
      f.send(SocketEvent::creation(*answerChat));
    };
    if (start == Start::newChatCreatedFirst) created();

    bool answerGone = false;  // the chat, or the whole organization, is gone from this screen
    std::optional<QList<ChatMessage>> cachedAtDeletion;
    switch (action) {
      case Action::switchChat:
        wait(f.vm->selectChat(other));
        QVERIFY(!f.vm->isGenerating());
        // The chat opened meanwhile shows its own fresh messages.
        QCOMPARE(textOf(f.vm->messages()), QStringLiteral("Ответ Б"));
        break;
      case Action::newChat:
        f.vm->createChat();
        QVERIFY(!f.vm->isGenerating());
        break;
      case Action::deleteOpenChat:
        wait(f.vm->deleteChat(*answerChat));
        cachedAtDeletion = DataCacheManager::shared().getCachedMessages(answerChat->id);
        QVERIFY(!f.vm->isGenerating());
        QVERIFY(f.vm->messages().isEmpty());
        answerGone = true;
        break;
      case Action::organizationSwitch:
        NotificationCenter::defaultCenter().post(notifications::organizationDidChange);
        QVERIFY(spinUntil([&] { return f.vm->messages().isEmpty() && !f.vm->chats().isEmpty(); }));
        QVERIFY(!f.vm->isGenerating());
        answerGone = true;
        break;
      case Action::reconnect:
        f.send(SocketEvent::disconnected(QStringLiteral("lost")));
        f.send(SocketEvent::connected());
        chunk(firstPiece);  // the service replays what was shown
        break;
      case Action::recovery:
        runRecovery();
        // The service's transcript replaces the stale one; the generation is over.
        QVERIFY(!f.vm->isGenerating());
        break;
    }
    if (start == Start::newChatCreatedLater) created();

    chunk(lastPiece);
    switch (ending) {
      case Ending::end: f.send(SocketEvent::streamEnd()); break;
      case Ending::error: f.send(SocketEvent::error(answerChat ? std::optional<qint64>(answerChat->id) : std::nullopt, errorText)); break;
      case Ending::close:
        // The connection closes and comes back, but the answer never goes on.
        f.send(SocketEvent::disconnected());
        f.send(SocketEvent::connected());
        f.fakeClock.advance(121);
        break;
    }
    f.fakeClock.advance(0.5);

    // Nothing generating, nothing parked, no stream left open.
    QVERIFY(!f.vm->isGenerating());
    QVERIFY(f.vm->activeGenerationChats().isEmpty());
    QVERIFY(!f.vm->currentToolStatus());

    if (answerGone) {
      // Nothing of the answer is shown, and nothing is cached for its chat
      // after it went (an organization switch clears the cache).
      if (answerChat) QCOMPARE(DataCacheManager::shared().getCachedMessages(answerChat->id), cachedAtDeletion);
      QVERIFY(textOf(f.vm->messages()) != expected);
      return;
    }
    QVERIFY(answerChat);
    const bool onScreen = f.vm->activeChat() && f.vm->activeChat()->id == answerChat->id;
    if (onScreen) {
      QCOMPARE(textOf(f.vm->messages()), expected);
    } else {
      if (action == Action::switchChat) QCOMPARE(textOf(f.vm->messages()), QStringLiteral("Ответ Б"));
      if (action == Action::newChat) QVERIFY(f.vm->messages().isEmpty());
      // Back to the answer's chat: its own text, not generating, and an error
      // that ended it while the user was away is shown now.
      const bool errorWaits = ending == Ending::error && action != Action::recovery;
      wait(f.vm->selectChat(*answerChat));
      QVERIFY(!f.vm->isGenerating());
      QCOMPARE(textOf(f.vm->messages()), expected);
      if (errorWaits) QCOMPARE(f.vm->generationError(), std::optional<QString>(errorText));
    }
    // A chat that is not on screen is never written with another chat's messages.
    if (const auto cached = DataCacheManager::shared().getCachedMessages(other.id))
      QCOMPARE(textOf(*cached), QStringLiteral("Ответ Б"));
  }

  // A chat deleted while one of its fetches is still on the way gets no cache entry.
  void lateFetchOfADeletedChatCachesNothing() {
    const Chat a = addChat(QStringLiteral("Удаляемый"));
    storeOnService(a.id, QStringLiteral("Вопрос"), QStringLiteral("Ответ"));
    wait(f.vm->loadChats());
    // The messages answer only after the delete went through.
    const QByteArray stored = QJsonDocument(QJsonObject{{QStringLiteral("data"), f.chat->messages(a.id)}}).toJson();
    f.server->route("GET", QStringLiteral("/chats/%1/messages").arg(a.id), [stored](const standin::RecordedRequest&) {
      standin::Reply r = standin::Reply::json(stored);
      r.delayMs = 300;
      return r;
    });
    auto opening = f.vm->selectChat(a);
    wait(f.vm->deleteChat(a));
    wait(std::move(opening));
    QVERIFY(!DataCacheManager::shared().getCachedMessages(a.id));
  }
};

ZORVA_TEST_MAIN(StreamInterleavingsTest)
#include "tst_stream_interleavings.moc"
