// The streaming text buffer: what reaches the answer, when, and what a replay
// after a reconnect may drop.
#include "StreamTestSupport.h"

#include "chatviewmodel/Citations.h"
#include "platform/Log.h"


#include "chatviewmodel/StreamingTextBuffer.h"

#include <QSignalSpy>

using namespace zorva;
using namespace zorva::test;
using Kind = MessageContent::Kind;

class StreamBufferTest : public QObject {
  Q_OBJECT
  StreamFixture f;

 private Q_SLOTS:
  void init() { QVERIFY(f.start()); }
  void cleanup() { f.stop(); }

  void firstChunkShowsAtOnceLaterOnesAtTheNextTick() {
    f.beginAnswer();
    QSignalSpy rows(f.vm->messagesModel(), &QAbstractItemModel::dataChanged);
    QSignalSpy resets(f.vm->messagesModel(), &QAbstractItemModel::modelReset);
    f.send(SocketEvent::textChunk(QStringLiteral("Пер")));
    QCOMPARE(f.lastText(), QStringLiteral("Пер"));

    f.fakeClock.advance(0.010);
    f.send(SocketEvent::textChunk(QStringLiteral("вый ")));
    f.fakeClock.advance(0.010);
    f.send(SocketEvent::textChunk(QStringLiteral("ответ")));
    QCOMPARE(f.lastText(), QStringLiteral("Пер"));
    const int writesBefore = static_cast<int>(rows.size());
    f.fakeClock.advance(0.060);  // the tick 80 ms after the first chunk
    QCOMPARE(f.lastText(), QStringLiteral("Первый ответ"));
    QCOMPARE(rows.size(), writesBefore + 1);  // both chunks in one write of one row
    QCOMPARE(rows.last().at(0).value<QModelIndex>().row(), 1);
    QCOMPARE(resets.size(), 0);

    // The beat stops at the first tick after the generation ended: no timer is left.
    QVERIFY(!f.fakeClock.pendingDelays().isEmpty());
    f.vm->setIsGenerating(false);
    f.handler().generationStopped();
    f.fakeClock.advance(0.080);
    QCOMPARE(f.fakeClock.pendingDelays(), QList<double>());
  }

  void thinkingIsWrittenBeforeTextOfTheSameTick() {
    f.beginAnswer();
    f.send(SocketEvent::thinkingChunk(QStringLiteral("Думаю")));
    f.send(SocketEvent::textChunk(QStringLiteral("Ответ")));
    f.send(SocketEvent::thinkingChunk(QStringLiteral(" ещё")));
    f.fakeClock.advance(0.080);
    const QList<MessageContent> parts = f.lastParts();
    QCOMPARE(kindsOf(parts), (QList<Kind>{Kind::text, Kind::thinking, Kind::text}));
    QCOMPARE(parts.at(1).value, QStringLiteral("Думаю ещё"));
    QCOMPARE(parts.at(2).value, QStringLiteral("Ответ"));
  }

  void escapedLineFeeds_data() {
    QTest::addColumn<QString>("chunk");
    QTest::addColumn<QString>("shown");
    QTest::newRow("\\134n") << QStringLiteral("Hi\\134nthere") << QStringLiteral("Hi\nthere");
    QTest::newRow("\\n") << QStringLiteral("a\\nb") << QStringLiteral("a\nb");
    QTest::newRow("\\134t") << QStringLiteral("a\\134tb") << QStringLiteral("a\tb");
    QTest::newRow("\\134\"") << QStringLiteral("say \\134\"hi\\134\"") << QStringLiteral("say \"hi\"");
    QTest::newRow("\\t stays") << QStringLiteral("a\\tb") << QStringLiteral("a\\tb");
  }
  void escapedLineFeeds() {
    QFETCH(QString, chunk);
    QFETCH(QString, shown);
    f.beginAnswer();
    f.send(SocketEvent::textChunk(chunk));
    QCOMPARE(f.lastText(), shown);
  }

  // Pieces that repeat what the answer already says are kept: code lines and
  // table rules repeat all the time.
  void legitimateRepeatsAreKept() {
    f.beginAnswer();
    const QString line = QStringLiteral("print('hello world')\n");
    const QString rule = QStringLiteral("| --- | --- |\n");
    for (const QString& piece : {line, line, rule, rule}) {
      f.send(SocketEvent::textChunk(piece));
      f.fakeClock.advance(0.080);  // each piece is flushed on its own
    }
    QCOMPARE(f.lastText(), line + line + rule + rule);
  }

  void replayAfterReconnectIsDroppedNewTextKept() {
    f.beginAnswer();
    test::LogCapture log;
    for (const QString& c : {QStringLiteral("Раз, два, "), QStringLiteral("три, четыре, ")}) {
      f.send(SocketEvent::textChunk(c));
      f.fakeClock.advance(0.080);
    }
    f.send(SocketEvent::disconnected(QStringLiteral("closed")));
    f.send(SocketEvent::connected());
    // The replay from the start, straddling ticks, then new text glued to its end.
    f.send(SocketEvent::textChunk(QStringLiteral("Раз, два, ")));
    f.fakeClock.advance(0.080);
    f.send(SocketEvent::textChunk(QStringLiteral("три, ")));
    f.send(SocketEvent::textChunk(QStringLiteral("четыре, ")));
    f.fakeClock.advance(0.080);
    f.send(SocketEvent::textChunk(QStringLiteral("пять")));
    f.fakeClock.advance(0.080);
    f.send(SocketEvent::textChunk(QStringLiteral(", пять")));
    f.fakeClock.advance(0.080);
    QCOMPARE(f.lastText(), QStringLiteral("Раз, два, три, четыре, пять, пять"));
    QCOMPARE(log.lines().filter(QStringLiteral("New content after replay")).size(), 1);
    // The answer went on, so the reconnect's time-out (which ends it at 120 s) was called off.
    f.fakeClock.advance(121.0);
    QVERIFY(f.vm->isGenerating());
  }

  void replayMatcher_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QString>("appended");
    const QString shown = QStringLiteral("Первая строка ответа. Вторая строка.");
    QTest::newRow("from the start, then new") << shown << QStringList{shown.left(12), shown.mid(12), QStringLiteral(" Ещё.")}
                                              << QStringLiteral(" Ещё.");
    // Shorter than the threshold: new text, never a replay.
    QTest::newRow("short pieces are new") << QStringLiteral("Итог: да.") << QStringList{QStringLiteral("Ит"), QStringLiteral("ого")}
                                          << QStringLiteral("Итого");
    QTest::newRow("heading marks are new") << QStringLiteral("## Итоги\nТекст") << QStringList{QStringLiteral("##"), QStringLiteral(" План")}
                                           << QStringLiteral("## План");
    QTest::newRow("replay and new text in one piece") << shown << QStringList{shown + QStringLiteral(" Ещё.")}
                                                      << QStringLiteral(" Ещё.");
    QTest::newRow("only the tail replayed") << shown << QStringList{QStringLiteral("Вторая строка."), QStringLiteral("!")}
                                            << QStringLiteral("!");
    QTest::newRow("tail overlapping new text") << shown << QStringList{QStringLiteral("Вторая строка. Третья.")}
                                               << QStringLiteral(" Третья.");
    QTest::newRow("nothing replayed") << shown << QStringList{QStringLiteral("Новое.")} << QStringLiteral("Новое.");
    QTest::newRow("nothing shown yet") << QString() << QStringList{QStringLiteral("Новое.")} << QStringLiteral("Новое.");
  }
  void replayMatcher() {
    QFETCH(QString, shown);
    QFETCH(QStringList, pieces);
    QFETCH(QString, appended);
    streaming::ReplayMatcher matcher(shown);
    QString out;
    for (const QString& piece : pieces)
      if (const auto fresh = matcher.newPart(piece, 10)) out += *fresh;
    QCOMPARE(out, appended);
  }

  // A piece is dropped only when it is at least as long as the threshold: 1
  // while a placeholder is pending.
  void replayThresholdFollowsThePlaceholder() {
    streaming::ReplayMatcher withPlaceholder(QStringLiteral("Итог: да."));
    QCOMPARE(withPlaceholder.newPart(QStringLiteral("Ит"), 1), std::nullopt);
    streaming::ReplayMatcher without(QStringLiteral("Итог: да."));
    QCOMPARE(without.newPart(QStringLiteral("Ит"), 10), std::optional<QString>(QStringLiteral("Ит")));
  }

  void textAfterASearchAndAfterAnImage() {
    f.beginAnswer();
    WebSearchContent search;
    search.type = QStringLiteral("search");
    f.vm->messagesModel()->modifyLast([&](ChatMessage& m) {
      m.content = QList<MessageContent>{MessageContent::text(QStringLiteral("До.")), MessageContent::makeSearch(search)};
    });
    f.send(SocketEvent::textChunk(QStringLiteral("После поиска.")));
    QCOMPARE(kindsOf(f.lastParts()), (QList<Kind>{Kind::text, Kind::search, Kind::text}));
    QCOMPARE(f.lastParts().at(2).value, QStringLiteral("После поиска."));

    f.vm->messagesModel()->modifyLast([&](ChatMessage& m) { m.content->append(MessageContent::image(QStringLiteral("https://a/b.png"))); });
    f.fakeClock.advance(0.080);
    f.send(SocketEvent::textChunk(QStringLiteral(" Ещё.")));
    f.fakeClock.advance(0.080);
    // Text after a search goes to the first text part after it, even past an image.
    QCOMPARE(f.lastParts().at(2).value, QStringLiteral("После поиска. Ещё."));
  }

  void lostPlaceholderIsRestored() {
    f.beginAnswer();
    f.send(SocketEvent::toolStart(QStringLiteral("generateImage")));
    f.vm->messagesModel()->modifyLast([](ChatMessage& m) { m.content = QList<MessageContent>{MessageContent::text(QStringLiteral("a"))}; });
    f.send(SocketEvent::textChunk(QStringLiteral("b")));
    QCOMPARE(kindsOf(f.lastParts()), (QList<Kind>{Kind::text, Kind::generating}));
    QCOMPARE(f.lastParts().at(1).value, QStringLiteral("image"));
  }

  void piecesForOtherRolesAreDropped() {
    f.beginAnswer();
    f.vm->messagesModel()->modifyLast([](ChatMessage& m) { m.role = ChatMessage::Role::assistant; });
    f.send(SocketEvent::textChunk(QStringLiteral("потеряно")));
    QCOMPARE(f.lastText(), QString());
    // A video tool's explanation still reaches an answer of that role.
    f.send(SocketEvent::toolEnd(QStringLiteral("video"), QJsonObject{{QStringLiteral("text"), QStringLiteral("видно")}}));
    QCOMPARE(f.lastText(), QStringLiteral("видно"));
  }

  // Text made to be slow for the two scans over a whole answer: cleaning its
  // links at the end, where every address could run to the one ")" at the
  // very end, and matching a replay that overlaps the end of what was shown
  // almost whole. Both still come out right. (Their time per KB at 10 and
  // 200 KB is BM_HostileCleaning and BM_HostileReplay in bench_stream.)
  void hostileTextComesOutRight() {
    QString text;
    const int size = 200 * 1024;
    while (text.size() < size / 3) text += QStringLiteral("[[[[");
    while (text.size() < 2 * size / 3) text += QStringLiteral("[a](http://zorva.x ");
    while (text.size() < size) text += QStringLiteral("[1](http://a ");
    text += QStringLiteral(")");
    QList<MessageContent> parts{MessageContent::text(text),
                                MessageContent::file(QStringLiteral("https://static.zorva.net/f.pdf"), QStringLiteral("f.pdf"),
                                                     QStringLiteral("application/pdf"))};
    streaming::CitationSettings settings;
    settings.faviconServiceURL = QStringLiteral("https://www.google.com");
    settings.ownHostWords = {QStringLiteral("zorva"), QStringLiteral("static.zorva.net")};
    const zorva::LogSink previous = zorva::setLogSink([](const QString&) {});
    const bool changed = streaming::cleanInlineCitations(parts, settings);
    zorva::setLogSink(previous);
    // The first "[" opens a label that runs to the last "]", whose address
    // names the service and ends at that one ")": the whole text is a single
    // link to the message's file, and it goes.
    QVERIFY(changed);
    QCOMPARE(kindsOf(parts), (QList<Kind>{Kind::text, Kind::file}));
    QCOMPARE(parts.first().value, QString());

    const QString shown(size, QLatin1Char('a'));
    streaming::ReplayMatcher matcher(shown);
    QCOMPARE(matcher.newPart(QString(size / 2, QLatin1Char('a')) + QStringLiteral("b"), 10), QStringLiteral("b"));
    QCOMPARE(matcher.cursor(), shown.size());
  }
};

ZORVA_TEST_MAIN(StreamBufferTest)
#include "tst_stream_buffer.moc"
