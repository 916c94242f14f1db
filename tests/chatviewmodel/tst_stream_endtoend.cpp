// A chat request end to end: the view model sends, the real chat service
// carries the frames over a real WebSocket to the stand-in, whose scripted
// answers stream back through the stream handler into the transcript.
#include "StreamTestSupport.h"

#include "app/ReviewManager.h"
#include "cache/DataCacheManager.h"
#include "chat/GenerationStateManager.h"
#include "platform/NotificationCenter.h"

using namespace zorva;
using namespace zorva::test;
using Kind = MessageContent::Kind;
using Answer = standin::ChatStreamScripts::Answer;
using Scripts = standin::ChatStreamScripts;

// Lets QVariant hold the enum, which QTest needs to store it in a data column and hand it back
// through QFETCH.
Q_DECLARE_METATYPE(Answer)

class StreamEndToEndTest : public QObject {
  Q_OBJECT
  StreamFixture f;

  // Returns the first search part whose query is present or absent as asked, or null when there is
  // none. The pointer goes into the caller's list, so pass a list that outlives its use, not a
  // temporary such as the result of f.lastParts().
  const WebSearchContent* findSearch(const QList<MessageContent>& parts, bool withQuery) {
    for (const MessageContent& p : parts)
      if (p.kind == Kind::search && p.search.query.has_value() == withQuery) return &p.search;
    return nullptr;
  }

  Chat addChat(const QString& name) { return Chat::fromJson(json::Object(f.chat->addChat(name))); }

 private Q_SLOTS:
  void init() { QVERIFY(f.start(true)); }
  void cleanup() { f.stop(); }

  // One row per scripted answer. Qt Test runs init() and cleanup() around each row, so every
  // answer starts from a newly started fixture.
  void scriptedAnswers_data() {
    QTest::addColumn<Answer>("answer");
    QTest::newRow("plain text") << Answer::plainText;
    QTest::newRow("thinking then text") << Answer::thinkingThenText;
    QTest::newRow("image") << Answer::image;
    QTest::newRow("video") << Answer::video;
    QTest::newRow("file") << Answer::file;
    QTest::newRow("artifact") << Answer::artifact;
    QTest::newRow("web search") << Answer::webSearch;
    QTest::newRow("error") << Answer::error;
    QTest::newRow("close and replay") << Answer::closeAndReplay;
  }
  void scriptedAnswers() {
    QFETCH(Answer, answer);
    f.scripts->use(answer);
    int completions = 0;
    const auto observer = NotificationCenter::defaultCenter().observe(
        notifications::didCompleteAIResponse, f.vm.get(), [&completions](const Notification&) { ++completions; });
    // The counter lives in the user defaults, so it is read before the send and later compared as
    // a difference, not as a fixed number.
    const qint64 reviewCount = UserDefaults::standard().integer(ReviewManager::messageCountKey).value_or(0);

    // Waiting for the send does not wait for the answer: the view model must still be generating
    // here, and the spin below covers the stream itself.
    wait(f.vm->sendMessage(QStringLiteral("Вопрос")));
    QVERIFY(f.vm->isGenerating());
    QVERIFY(spinUntil([&] { return !f.vm->isGenerating(); }, 10000));
    QVERIFY(f.vm->activeChat());
    const qint64 chatId = f.vm->activeChat()->id;
    const QJsonObject sent = f.chat->receivedFrames().first();
    QCOMPARE(sent.value(QStringLiteral("event")).toString(), QStringLiteral("create"));
    // The question must be the last item of the request's content array, whatever comes before it.
    QCOMPARE(sent.value(QStringLiteral("data")).toObject().value(QStringLiteral("content")).toArray().last().toObject().value(
                 QStringLiteral("text")),
             QJsonValue(QStringLiteral("Вопрос")));
    QCOMPARE(f.vm->chats().first().id, chatId);

    const QList<MessageContent> parts = f.lastParts();
    QCOMPARE(f.lastText(), Scripts::finalText(answer));
    // Placeholders belong to a running answer. None may remain once it ends, and that includes the
    // answer that ends in an error.
    for (const MessageContent& p : parts) {
      QVERIFY(p.kind != Kind::generating);
      QVERIFY(p.kind != Kind::searchInProgress);
    }
    QVERIFY(!f.vm->showImageSkeleton());
    QCOMPARE(f.vm->currentToolStatusText(), QString());
    QVERIFY(f.vm->activeGenerationChats().isEmpty());

    // The final text was compared above for every row; the cases add what the text alone cannot
    // show.
    switch (answer) {
      case Answer::thinkingThenText: {
        // Thinking may be spread over several parts, so they are joined before the comparison.
        QString thinking;
        for (const MessageContent& p : parts)
          if (p.kind == Kind::thinking) thinking += p.value;
        QCOMPARE(thinking, QStringLiteral("Пользователь спрашивает о Казани. Нужно назвать регион."));
        // Compares the first thinking part with the last text part, so a text part ahead of the
        // thinking is allowed. With no thinking indexOf would give -1 and pass, but the comparison
        // above has already ruled that out.
        QVERIFY(kindsOf(parts).indexOf(Kind::thinking) < kindsOf(parts).lastIndexOf(Kind::text));
        break;
      }
      case Answer::video:
        QCOMPARE(parts.last().kind, Kind::video);
        QCOMPARE(parts.last().value, Scripts::videoLink());
        break;
      case Answer::file:
        QVERIFY(kindsOf(parts).contains(Kind::file));
        // The file is shown as a part of its own, so its link must be gone from the text.
        QVERIFY(!f.lastText().contains(QLatin1String("files.zorva.net")));
        break;
      case Answer::artifact: {
        const auto a = std::find_if(parts.begin(), parts.end(), [](const MessageContent& p) { return p.kind == Kind::artifact; });
        QVERIFY(a != parts.end());
        QCOMPARE(a->artifact.id, Scripts::artifactId());
        QCOMPARE(a->artifact.title, QStringLiteral("План поездки"));
        QCOMPARE(a->artifact.text, Scripts::artifactText());
        QCOMPARE(a->artifact.version, std::optional<qint64>(1));
        QVERIFY(f.vm->lastStreamedArtifact());
        QCOMPARE(f.vm->lastStreamedArtifact()->artifact, a->artifact);
        break;
      }
      case Answer::webSearch: {
        // The answer holds two search parts, told apart by their query: the one with a query
        // carries results, images and an answer, the one without lists sites whose titles are host
        // names.
        const WebSearchContent* search = findSearch(parts, true);
        QVERIFY(search);
        QCOMPARE(search->query, std::optional<QString>(Scripts::searchQuery()));
        QCOMPARE(search->results->size(), 1);
        QCOMPARE(search->images->size(), 1);
        QCOMPARE(search->answer->size(), 1);
        const WebSearchContent* cited = findSearch(parts, false);
        QVERIFY(cited);
        QStringList hosts;
        for (const WebSearchResult& r : *cited->results) hosts << r.title;
        QCOMPARE(hosts, (QStringList{QStringLiteral("weather.example"), QStringLiteral("news.example.org")}));
        break;
      }
      case Answer::error:
        QCOMPARE(f.vm->generationErrorText(), Scripts::errorMessage());
        break;
      // Plain text, image and close-and-replay need only the common checks. For the replay, the
      // exact final text already shows that nothing was doubled or lost.
      default: break;
    }
    // A failed answer posts no completion and leaves the review counter alone: from 4, a finished
    // answer gives 5 and a failed one stays at 4.
    const bool ended = answer != Answer::error;
    QCOMPARE(completions, ended ? 1 : 0);
    QCOMPARE(UserDefaults::standard().integer(ReviewManager::messageCountKey).value_or(0), reviewCount + (ended ? 1 : 0));
    QVERIFY(!f.vm->activeGenerationChats().contains(chatId));
    QVERIFY(!GenerationStateManager::shared().getPending());
    // The finished answer is cached under its chat; a failed one is not.
    const auto cached = DataCacheManager::shared().getCachedMessages(chatId);
    if (ended) {
      QVERIFY(cached);
      QCOMPARE(*cached, f.vm->messages());
    } else {
      // An entry may exist for the failed chat, as long as it differs from the transcript on
      // screen.
      QVERIFY(!cached || *cached != f.vm->messages());
    }
    QObject::disconnect(observer);
  }

  // The user opens another chat while the answer streams: the rest of the
  // answer goes to the chat it belongs to, which ends finished.
  void switchingChatsMidStream() {
    const Chat a = addChat(QStringLiteral("Чат А"));
    const Chat b = addChat(QStringLiteral("Чат Б"));
    // Chat B gets a message of its own, so the later comparison works on a transcript with content
    // and not on two empty lists.
    f.chat->setMessages(b.id, QJsonArray{QJsonObject{{"id", 1}, {"createdAt", "2026-01-15T10:00:00.000Z"}, {"chatId", b.id},
                                                     {"role", "user"}, {"usageTokens", 0},
                                                     {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", "Привет, Б"}}}}}});
    wait(f.vm->selectChat(a));
    f.scripts->use(Answer::plainText);
    // Holds the stream partway until resume(), so the switch falls in the middle of the answer
    // regardless of timing.
    f.scripts->holdAfter(3);
    wait(f.vm->sendMessage(QStringLiteral("Вопрос в А")));
    QVERIFY(spinUntil([&] { return f.scripts->isHeld(); }));
    // The recovery check counts the transcript as it was before the send.
    QCOMPARE(GenerationStateManager::shared().getPending()->lastMessageCount, 0);
    QVERIFY(spinUntil([&] { return f.lastText().startsWith(QStringLiteral("Привет! Вот пример:")); }));

    wait(f.vm->selectChat(b));
    // isGenerating() speaks for the chat on screen, while activeGenerationChats() still tracks A
    // by its id in the background.
    QVERIFY(!f.vm->isGenerating());
    QVERIFY(f.vm->activeGenerationChats().contains(a.id));
    const QList<ChatMessage> shownInB = f.vm->messages();
    f.scripts->resume();
    // A's id leaving the set is the sign that its answer has ended; only then are B's transcript
    // and A's cache compared.
    QVERIFY(spinUntil([&] { return !f.vm->activeGenerationChats().contains(a.id); }, 10000));

    QCOMPARE(f.vm->activeChat()->id, b.id);
    QCOMPARE(f.vm->messages(), shownInB);  // nothing of A's answer landed in B
    const auto cachedA = DataCacheManager::shared().getCachedMessages(a.id);
    QVERIFY(cachedA);
    // The cached answer must be whole: the text shown before the switch plus what arrived while B
    // was open.
    QCOMPARE(cachedA->last().content->last().value, Scripts::finalText(Answer::plainText));
    QCOMPARE(cachedA->first().content->first().value, QStringLiteral("Вопрос в А"));

    wait(f.vm->selectChat(a));
    QVERIFY(!f.vm->isGenerating());  // not "generating" for ever
    QCOMPARE(f.lastText(), Scripts::finalText(Answer::plainText));
  }

  // The answer of a new chat goes on while the user sits in another chat; the
  // chat the service then creates is not forced onto the screen.
  void newChatCreatedWhileAnotherIsOpen() {
    const Chat b = addChat(QStringLiteral("Чат Б"));
    f.beginAnswer(-1);  // sent from the new-chat state
    f.send(SocketEvent::textChunk(QStringLiteral("Начало ответа")));
    wait(f.vm->selectChat(b));
    QVERIFY(!f.vm->isGenerating());
    // Until the service creates the chat, the running answer is tracked under -1; after the
    // creation event below it must be found under the real id.
    QVERIFY(f.vm->activeGenerationChats().contains(-1));
    Chat created = addChat(QStringLiteral("Новая беседа"));
    f.send(SocketEvent::creation(created));
    QCOMPARE(f.vm->activeChat()->id, b.id);
    QCOMPARE(f.vm->chats().first().id, created.id);
    QVERIFY(f.vm->activeGenerationChats().contains(created.id));
    f.send(SocketEvent::textChunk(QStringLiteral(" и конец.")));
    f.send(SocketEvent::streamEnd());
    QVERIFY(!f.vm->activeGenerationChats().contains(created.id));
    // B was given no messages, so an empty transcript is the expected case, and the last text is
    // read only if there is one.
    QVERIFY(f.vm->messages().isEmpty() || f.lastText() != QStringLiteral("Начало ответа и конец."));
    const auto cached = DataCacheManager::shared().getCachedMessages(created.id);
    QVERIFY(cached);
    // Text from before and after the creation event must end up joined in one part, under the new
    // chat's id.
    QCOMPARE(cached->last().content->last().value, QStringLiteral("Начало ответа и конец."));
    QVERIFY(!f.vm->isGenerating());
  }

  // An organization switch empties the screen; the old answer's rest is
  // neither parked nor cached under the new organization.
  void organizationChangeLetsTheAnswerGo() {
    const Chat a = addChat(QStringLiteral("Чат А"));
    wait(f.vm->selectChat(a));
    f.beginAnswer(a.id);
    f.send(SocketEvent::textChunk(QStringLiteral("Начало")));
    NotificationCenter::defaultCenter().post(notifications::organizationDidChange);
    // The screen is emptied in response to the notification, possibly not at once, hence the spin.
    QVERIFY(spinUntil([&] { return f.vm->messages().isEmpty(); }));
    QVERIFY(f.vm->activeGenerationChats().isEmpty());
    // These late events belong to an answer that was let go; they must not bring a tracked
    // generation back.
    f.send(SocketEvent::textChunk(QStringLiteral(" конец")));
    f.send(SocketEvent::streamEnd());
    QVERIFY(f.vm->activeGenerationChats().isEmpty());
  }
};

ZORVA_TEST_MAIN(StreamEndToEndTest)
#include "tst_stream_endtoend.moc"
