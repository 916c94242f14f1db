// The transcript watcher on a real file that the test appends to, as the
// runtime does, with the polls driven by a fake clock.
#include "agent/AgentPaths.h"
#include "agent/AgentSessionWatcher.h"
#include "AgentTestSupport.h"
#include "chat/ChatTestSupport.h"
#include "support/TestSupport.h"

#include <QFile>

using namespace zorva;
using Kind = AgentSessionEvent::Kind;

namespace {

// Flattens events into one string, so a single comparison covers their kinds, fields and order. An
// error mark or a duration is added only when set: c1 with 12 ms reads "result(c1):read=ab 12ms".
// The multi-argument arg() fills its places in one pass, so a "%1" inside an event's own text is
// not filled in again.
QString describe(const QList<AgentSessionEvent>& events) {
  QStringList out;
  for (const AgentSessionEvent& e : events) {
    switch (e.kind) {
      case Kind::assistantText: out << QStringLiteral("text(%1):%2").arg(e.id, e.text); break;
      case Kind::toolCallStarted:
        out << QStringLiteral("call(%1):%2 %3").arg(e.id, e.name, QString::fromUtf8(QJsonDocument(e.arguments).toJson(QJsonDocument::Compact)));
        break;
      case Kind::toolCallCompleted:
        out << QStringLiteral("result(%1):%2=%3%4%5")
                   .arg(e.id, e.name, e.output, e.isError ? QStringLiteral(" error") : QString(),
                        e.durationMs ? QStringLiteral(" %1ms").arg(*e.durationMs) : QString());
        break;
      case Kind::mediaGenerated: out << QStringLiteral("media:") + e.path; break;
    }
  }
  return out.join(QLatin1String(" | "));
}

// `content` and `extra` are pasted in as raw JSON, and `extra` must bring its own leading comma.
// The record id and the responseId differ by the "r-" prefix, so a test can tell which of the two
// an event carries. The newline matters: it ends the record.
QByteArray assistant(const QString& id, const QString& content, const QString& extra = {}) {
  return QStringLiteral(R"({"type":"message","id":"%1","message":{"role":"assistant","responseId":"r-%1","content":%2%3}})")
             .arg(id, content, extra)
             .toUtf8() +
         "\n";
}

// Outside the test class: moc loses a class whose raw strings hold "//".
const QString remoteImage = QStringLiteral("https://m/1.png");

// `body` is a run of raw JSON members without the outer braces. It follows a comma, so it cannot
// be empty.
QByteArray toolResult(const QString& id, const QString& body) {
  return QStringLiteral(R"({"type":"message","id":"%1","message":{"role":"toolResult",%2}})").arg(id, body).toUtf8() + "\n";
}

}  // namespace

class AgentWatcherTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::AgentHome> home;
  // Qt Test runs the slots on one object, so this clock's time carries over from test to test,
  // while init() makes the home anew.
  test::FakeClock clock;
  QString file;

  // The file is closed when the function returns, which flushes the bytes to disk before the next
  // poll can look for them.
  void append(const QByteArray& bytes) {
    QDir().mkpath(AgentPaths::transcriptsDirectory());
    QFile f(file);
    QVERIFY(f.open(QIODevice::Append));
    f.write(bytes);
  }

  // One call is expected to bring one poll due. Bytes appended since the last call go unseen until
  // then.
  void poll() { clock.advance(0.1); }

 private Q_SLOTS:
  void init() {
    home = std::make_unique<test::AgentHome>();
    file = AgentPaths::transcriptsDirectory() + QStringLiteral("/S1.jsonl");
  }

  void followsTheFileAfterStart() {
    // Written before start(), so it must not be reported: the watcher begins at the end of a file
    // that already exists.
    append(assistant("old", R"([{"type":"text","text":"from an earlier run"}])"));
    AgentSessionWatcher watcher(QStringLiteral("S1"), clock);
    QCOMPARE(watcher.sessionFilePath(), file);
    QList<AgentSessionEvent> events;
    watcher.start([&](const AgentSessionEvent& e) { events.append(e); });
    poll();
    QVERIFY(events.isEmpty());

    // A record in two parts, the cut inside a Cyrillic letter, arrives once.
    const QByteArray record = assistant("a1", R"([{"type":"text","text":"Привет"},{"type":"text","text":""},)"
                                              R"({"type":"toolCall","id":"c1","name":"exec","arguments":{"cmd":"ls"}},)"
                                              R"({"type":"image"},{"type":"toolCall"}])");
    // The first Cyrillic letter takes two bytes in UTF-8, and the +1 puts the cut between them.
    // The first half also lacks the newline, so the watcher has to keep raw bytes until the record
    // is complete; decoding each half by itself would spoil the letter.
    const qsizetype cut = record.indexOf("Привет") + 1;
    append(record.left(cut));
    poll();
    QVERIFY(events.isEmpty());
    append(record.mid(cut));
    poll();
    // The second poll finds nothing new and must not deliver the record again.
    poll();
    // Five content parts make three events: the empty text and the image part give none, while the
    // bare toolCall still counts, with "unknown" as its name and empty arguments.
    QCOMPARE(events.size(), 3);
    QCOMPARE(describe(events.mid(0, 2)), QStringLiteral(R"(text(r-a1):Привет | call(c1):exec {"cmd":"ls"})"));
    QCOMPARE(events.at(2).name, QStringLiteral("unknown"));
    QCOMPARE(events.at(2).arguments, QJsonObject{});

    // Repeated ids, of any type, are ignored; records without an id never are.
    events.clear();
    // This record yields no event, yet its id is remembered, so the assistant message x1 after it
    // is dropped. The id a1 comes from an earlier poll, which shows that the memory outlasts a
    // single read.
    append(R"({"type":"custom","id":"x1"})" "\n");
    append(assistant("x1", R"([{"type":"text","text":"repeat of a custom record"}])"));
    append(assistant("a1", R"([{"type":"text","text":"repeat"}])"));
    append(R"({"type":"message","message":{"role":"assistant","responseId":"n","content":[{"type":"text","text":"no id"}]}})" "\n");
    append(R"({"type":"message","message":{"role":"assistant","responseId":"n","content":[{"type":"text","text":"no id"}]}})" "\n");
    // Text that is not JSON, a blank line, an array, a type that is not a string and a user
    // message are passed over without an event.
    append("not json\n\n[1,2]\n" R"({"type":5})" "\n" R"({"type":"message","message":{"role":"user"}})" "\n");
    poll();
    QCOMPARE(describe(events), QStringLiteral("text(n):no id | text(n):no id"));

    watcher.stop();
    events.clear();
    append(assistant("late", R"([{"type":"text","text":"after stop"}])"));
    poll();
    QVERIFY(events.isEmpty());
  }

  void modelErrors() {
    AgentSessionWatcher watcher(QStringLiteral("S1"), clock);
    QList<AgentSessionEvent> events;
    watcher.start([&](const AgentSessionEvent& e) { events.append(e); });
    // A non-empty errorMessage takes the place of the content. In e2 the message is empty, so the
    // content is reported as usual.
    append(assistant("e1", R"([{"type":"text","text":"ignored"}])", R"(,"stopReason":"error","errorMessage":"rate limit")"));
    append(assistant("e2", R"([{"type":"text","text":"kept"}])", R"(,"stopReason":"error","errorMessage":"")"));
    append(R"({"type":"message","id":"e3","message":{"role":"assistant","content":[{"type":"text","text":"fresh id"}]}})" "\n");
    poll();
    QCOMPARE(describe(events.mid(0, 2)), QStringLiteral("text(r-e1):Ошибка модели: rate limit | text(r-e2):kept"));
    // e3 has no responseId. The event does not fall back to the record id but gets a fresh one of
    // 36 characters, the length of a UUID without braces.
    QCOMPARE(events.at(2).id.size(), 36);
  }

  void toolResults() {
    const QString image = home->path() + QStringLiteral("/shot.PNG");
    test::writeText(image, "png");
    AgentSessionWatcher watcher(QStringLiteral("S1"), clock);
    QList<AgentSessionEvent> events;
    watcher.start([&](const AgentSessionEvent& e) { events.append(e); });
    // Without a toolName there is no event at all, so the expected text below begins with c1.
    append(toolResult("t0", R"("toolCallId":"c0","content":[{"type":"text","text":"no name"}])"));
    // Text parts are joined with nothing between them and the image part is skipped: "a" and "b"
    // give "ab".
    append(toolResult("t1", R"("toolCallId":"c1","toolName":"read","content":[{"type":"text","text":"a"},{"type":"image"},{"type":"text","text":"b"}],"details":{"durationMs":12})"));
    // Media sources have an order. A mediaUrls list wins over both `paths` and a MEDIA: line in
    // the text, and in t3 even an empty list does, so that result has no media.
    append(toolResult("t2", QStringLiteral(R"("toolCallId":"c2","toolName":"gen","content":[{"text":"MEDIA:/x.png"}],"details":{"media":{"mediaUrls":["%1","/m/2.mp4"]},"paths":["/p.png"]})").arg(remoteImage)));
    append(toolResult("t3", R"("toolCallId":"c3","toolName":"gen","content":[{"text":"MEDIA:/x.png"}],"details":{"media":{"mediaUrls":[]},"paths":["/p.png"]})"));
    // With no `media` object, `paths` is used. A duration of 1.5 is not whole and is dropped.
    append(toolResult("t4", R"("toolCallId":"c4","toolName":"gen","details":{"paths":["/p.png"],"durationMs":1.5})"));
    // With no details, the MEDIA: line in the text supplies the path, even for a failed call. The
    // space after the colon is kept.
    append(toolResult("t5", R"("toolCallId":"c5","toolName":"gen","isError":true,"content":[{"text":"line\nMEDIA: /spaced.png"}])"));
    poll();
    QCOMPARE(describe(events), QStringLiteral("result(c1):read=ab 12ms"
                                              " | result(c2):gen=MEDIA:/x.png | media:https://m/1.png | media:/m/2.mp4"
                                              " | result(c3):gen=MEDIA:/x.png"
                                              " | result(c4):gen= | media:/p.png"
                                              " | result(c5):gen=line\nMEDIA: /spaced.png error | media: /spaced.png"));

    // Paths that file tools print.
    events.clear();
    // The doubled backslashes reach the file as JSON escapes, and the parser turns them into a
    // real tab and line breaks. Three mentions of the image on two lines give two media events,
    // and the path that does not exist gives none.
    const QString output = QStringLiteral("\\t%1 '%1'  \\nsaved %1\\n/missing.png").arg(image);
    append(toolResult("t6", QStringLiteral(R"("toolCallId":"c6","toolName":"exec","content":[{"text":"%1"}])").arg(output)));
    // The same existing path in a failed result gives no media event, unlike the explicit MEDIA:
    // line of t5.
    append(toolResult("t7", QStringLiteral(R"("toolCallId":"c7","toolName":"write","isError":true,"content":[{"text":"%1"}])").arg(image)));
    poll();
    QCOMPARE(events.size(), 4);
    QCOMPARE(events.at(1).kind, Kind::mediaGenerated);
    QCOMPARE(events.at(1).path, image);
    QCOMPARE(events.at(2).path, image);
    QCOMPARE(events.at(3).kind, Kind::toolCallCompleted);
    QVERIFY(events.at(3).isError);

    // A whole number that no 64-bit count holds is no duration.
    events.clear();
    // 1e300 and -9.3e18 are whole as doubles but lie outside the 64-bit range of about ±9.22e18,
    // where a conversion would be undefined. 9007199254740992 is 2^53, which a double holds
    // exactly, so it is printed unchanged.
    append(toolResult("t8", R"("toolCallId":"c8","toolName":"x","details":{"durationMs":1e300})"));
    append(toolResult("t9", R"("toolCallId":"c9","toolName":"x","details":{"durationMs":-9.3e18})"));
    append(toolResult("t10", R"("toolCallId":"c10","toolName":"x","details":{"durationMs":9007199254740992})"));
    poll();
    QCOMPARE(describe(events), QStringLiteral("result(c8):x= | result(c9):x= | result(c10):x= 9007199254740992ms"));
  }

  void fileThatShrinksOrAppearsLater() {
    AgentSessionWatcher watcher(QStringLiteral("S1"), clock);
    QList<AgentSessionEvent> events;
    watcher.start([&](const AgentSessionEvent& e) { events.append(e); });
    poll();  // no file yet
    append(assistant("a", R"([{"type":"text","text":"one"}])"));
    poll();
    QCOMPARE(events.size(), 1);  // a file created after start is read from its beginning
    // The file is now shorter than what has been read from it. The next poll has to cope with that
    // without reporting "one" again; the new record itself yields no event.
    QFile::resize(file, 0);
    append(R"({"type":"x"})" "\n");
    poll();
    QCOMPARE(events.size(), 1);
  }

  void sessionIdsThatCannotNameAFile() {
    // An id that would climb out of the directory, start with a dash, hold a slash or be empty
    // gives no path, and start() on such a watcher must still be harmless.
    for (const char* id : {"../../etc/passwd", "-x", "a/b", ""}) {
      AgentSessionWatcher watcher(QString::fromLatin1(id), clock);
      QVERIFY(watcher.sessionFilePath().isEmpty());
      QList<AgentSessionEvent> events;
      watcher.start([&](const AgentSessionEvent& e) { events.append(e); });
      poll();
      QVERIFY(events.isEmpty());
    }
  }
};

ZORVA_TEST_MAIN(AgentWatcherTest)
#include "tst_agent_watcher.moc"
