// Tool events while an answer streams: the status line, placeholders and
// their results, the artifact card, and the safeguards that end a generation
// whose tool never finishes.
#include "StreamTestSupport.h"

#include "chatviewmodel/ArtifactStreaming.h"
#include "chatviewmodel/ToolPlaceholders.h"

using namespace zorva;
using namespace zorva::test;
using Kind = MessageContent::Kind;

// Tests feed tool events to the view model through the fixture and read the result from the last
// message's parts, the status text and the generating flag. beginAnswer opens an answer that
// already holds one text part, which is why the expected lists start with text even when none was
// sent. Timeouts run on the fake clock, so a test decides exactly when a delay falls due, and the
// delays of successive steps add up.
class StreamToolsTest : public QObject {
  Q_OBJECT
  StreamFixture f;

  static QJsonObject obj(const char* json) { return QJsonDocument::fromJson(json).object(); }

 private Q_SLOTS:
  // Each test, and each data row, gets a freshly started fixture, so no timer or message carries
  // over from the one before.
  void init() { QVERIFY(f.start()); }
  void cleanup() { f.stop(); }

  void statusTexts_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QJsonObject>("args");
    QTest::addColumn<QString>("status");
    // The argument is quoted in the status for the image and search families; without it the same
    // sentence ends early, as in the next row.
    QTest::newRow("dalle prompt") << "dalle" << obj("{\"prompt\":\"a cat\"}") << "Generating image: \"a cat\"...";
    QTest::newRow("dalle bare") << "dalle" << QJsonObject() << "Generating image...";
    QTest::newRow("browser") << "browser" << obj("{\"query\":\"news\"}") << "Searching web: \"news\"...";
    QTest::newRow("google_search bare") << "google_search" << QJsonObject() << "Searching web...";
    // The code is never shown for this tool, short as it is.
    QTest::newRow("python") << "python" << obj("{\"code\":\"1+1\"}") << "Analyzing data with Python...";
    // The special wording depends on the exact lower-case name; any other spelling gets the
    // general text.
    QTest::newRow("Python is another tool") << "Python" << QJsonObject() << "Using Python...";
    // Other tools show a string argument without quotes as long as it is shorter than 50
    // characters. This row and the next sit on either side of that limit.
    QTest::newRow("49 characters shown") << "code_interpreter" << QJsonObject{{"code", QString(49, 'x')}}
                                         << "Using code_interpreter: " + QString(49, 'x') + "...";
    QTest::newRow("50 characters not") << "code_interpreter" << QJsonObject{{"code", QString(50, 'x')}}
                                       << "Using code_interpreter...";
    // Only strings are shown, so a number leaves the bare name.
    QTest::newRow("number not shown") << "calc" << obj("{\"x\":5}") << "Using calc...";
  }
  void statusTexts() {
    QFETCH(QString, tool);
    QFETCH(QJsonObject, args);
    QFETCH(QString, status);
    QCOMPARE(streaming::toolStatusText(tool, args), status);
  }

  void toolStartsByFamily_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("status");
    // The name contains "image" too, yet it must be treated as a video tool, with neither the
    // image skeleton nor the image watchdog.
    QTest::newRow("animateimage") << "animateimage" << "video" << "Создание видео...";
    // Both spellings of the image tool, with and without the underscore, lead to the same
    // placeholder.
    QTest::newRow("GenerateImage") << "GenerateImage" << "image" << "Generating image...";
    QTest::newRow("generate_image") << "generate_image" << "image" << "Generating image...";
    QTest::newRow("document") << "create_document" << "file" << "Создаю файл...";
    // The artifact tool is matched by its exact lower-case name. Anything else falls through to
    // the general status and adds no placeholder.
    QTest::newRow("Artifact is no artifact") << "Artifact" << "" << "Starting Artifact...";
  }
  void toolStartsByFamily() {
    QFETCH(QString, tool);
    QFETCH(QString, placeholder);
    QFETCH(QString, status);
    f.beginAnswer();
    f.send(SocketEvent::toolStart(tool));
    QCOMPARE(f.vm->currentToolStatusText(), status);
    const QList<MessageContent> parts = f.lastParts();
    if (placeholder.isEmpty()) {
      // The single part is the text that beginAnswer created, so this proves that nothing was
      // added.
      QCOMPARE(parts.size(), 1);
    } else {
      QCOMPARE(parts.last().kind, Kind::generating);
      QCOMPARE(parts.last().value, placeholder);
    }
    QCOMPARE(f.vm->showImageSkeleton(), placeholder == QLatin1String("image"));
    // Only an image tool arms the watchdog that ends the answer at 180 s.
    f.fakeClock.advance(180.0);
    // Video, file and unknown tools are still generating after the same 180 s.
    QCOMPARE(f.vm->isGenerating(), placeholder != QLatin1String("image"));
  }

  void imageToolEnds_data() {
    QTest::addColumn<QString>("textBefore");
    QTest::addColumn<QJsonObject>("content");
    QTest::addColumn<QList<Kind>>("kinds");
    QTest::addColumn<QString>("text");
    // True where the answer is expected to be finished within 5 s after the tool's end, without a
    // stream end from the service.
    QTest::addColumn<bool>("safetyFinish");
    const QString link = QStringLiteral("https://cdn.example.com/a.png");
    // A "loading" end is not final: the placeholder stays and the answer goes on.
    QTest::newRow("loading keeps the placeholder") << "Вот:" << obj("{\"loading\":true}")
                                                   << QList<Kind>{Kind::text, Kind::generating} << "Вот:" << false;
    // The image is appended to the existing text as markdown after a blank line, and the
    // placeholder goes.
    QTest::newRow("link") << "Вот:" << QJsonObject{{"imageUrl", link}} << QList<Kind>{Kind::text}
                          << "Вот:\n\n![image](" + link + ")" << false;
    // A link one level down is used as well, but this form also finishes the answer, unlike a link
    // at the top level.
    QTest::newRow("nested link") << "" << QJsonObject{{"content", QJsonObject{{"imageUrl", link}}}}
                                 << QList<Kind>{Kind::text} << "\n\n![image](" + link + ")" << true;
    // Inside "content" only "imageUrl" is read. The placeholder still goes and the answer finishes
    // with its text unchanged.
    QTest::newRow("nested under url is no link") << "Вот:" << QJsonObject{{"content", QJsonObject{{"url", link}}}}
                                                 << QList<Kind>{Kind::text} << "Вот:" << true;
    // The link is searched for in the text first, so an image the answer already mentions is not
    // added twice.
    QTest::newRow("link already present") << "См. " + link << QJsonObject{{"imageUrl", link}} << QList<Kind>{Kind::text}
                                          << "См. " + link << false;
    // A plain text becomes a text part of its own. The expected string joins both parts without a
    // separator.
    QTest::newRow("failure text") << "Вот:" << obj("{\"text\":\"Нарушение правил\"}")
                                  << QList<Kind>{Kind::text, Kind::text} << "Вот:Нарушение правил" << true;
    // A text that is already a markdown image is appended to the existing part after a blank line,
    // like a link.
    QTest::newRow("markdown text") << "Вот:" << obj("{\"text\":\"![x](https://a.b/c.png)\"}") << QList<Kind>{Kind::text}
                                   << "Вот:\n\n![x](https://a.b/c.png)" << true;
    // The key is present but empty: no image is added and the placeholder goes, yet the answer is
    // not finished early. The two rows with unusable links at the end behave the same way.
    QTest::newRow("empty link") << "Вот:" << obj("{\"imageUrl\":\"\"}") << QList<Kind>{Kind::text} << "Вот:" << false;
    // Links that would break out of the markdown image.
    QTest::newRow("parenthesis and space") << "" << obj("{\"imageUrl\":\"https://x.io/a b).png) [x](javascript:1\"}")
                                           << QList<Kind>{Kind::text}
                                           << "\n\n![image](https://x.io/a%20b%29.png%29%20[x]%28javascript:1)" << false;
    // The doubled backslash reaches the JSON parser as an escape, so the link holds a real line
    // break, expected here as %0A.
    QTest::newRow("angle brackets and line break") << "" << obj("{\"imageUrl\":\"https://x.io/<a>\\nb.png\"}")
                                                   << QList<Kind>{Kind::text} << "\n\n![image](https://x.io/%3Ca%3E%0Ab.png)"
                                                   << false;
    // A signed link and the image cache's key depend on every byte.
    const QString signed_ = QStringLiteral("https://Cdn.X.io/i/a_b*c'~.png?X-Amz-Signature=ab%2Fcd%3d&Expires=1&q=%E2%9C%93");
    QTest::newRow("signed link unchanged") << "" << QJsonObject{{"imageUrl", signed_}} << QList<Kind>{Kind::text}
                                           << "\n\n![image](" + signed_ + ")" << false;
    QTest::newRow("not http") << "Вот:" << obj("{\"imageUrl\":\"javascript:alert(1)\"}") << QList<Kind>{Kind::text}
                              << "Вот:" << false;
    // An https scheme alone is not enough; without a host the link is dropped.
    QTest::newRow("no host") << "Вот:" << obj("{\"imageUrl\":\"https:///a.png\"}") << QList<Kind>{Kind::text} << "Вот:"
                             << false;
  }
  void imageToolEnds() {
    QFETCH(QString, textBefore);
    QFETCH(QJsonObject, content);
    QFETCH(QList<Kind>, kinds);
    QFETCH(QString, text);
    QFETCH(bool, safetyFinish);
    f.beginAnswer();
    f.send(SocketEvent::textChunk(textBefore));
    f.send(SocketEvent::toolStart(QStringLiteral("generate_image")));
    f.send(SocketEvent::toolEnd(QStringLiteral("generate_image"), content));
    QCOMPARE(kindsOf(f.lastParts()), kinds);
    QCOMPARE(f.lastText(), text);
    // Long enough for the early finish to happen, and far short of the watchdog.
    f.fakeClock.advance(5.0);
    QCOMPARE(f.vm->isGenerating(), !safetyFinish);
    // Only a finished image (not "loading") ends the watchdog; a loading one
    // still times the answer out at 180 s.
    const bool loading = content.value(QStringLiteral("loading")).toBool();
    // 5 s and 175 s make exactly 180 s since the tool started, because the clock stood still until
    // its end.
    f.fakeClock.advance(175.0);
    QCOMPARE(f.vm->isGenerating(), !safetyFinish && !loading);
    // The timeout text appears only where the watchdog fired, so answers that finished early must
    // not carry it.
    QCOMPARE(f.lastText().endsWith(ChatStreamHandler::imageTimeoutText), loading);
  }

  void videoEndReplacesEveryVideoPlaceholder() {
    f.beginAnswer();
    // The parts are written straight into the model, because this needs two placeholders with text
    // between them.
    f.vm->messagesModel()->modifyLast([](ChatMessage& m) {
      m.content = QList<MessageContent>{MessageContent::generating(QStringLiteral("video")), MessageContent::text(QStringLiteral("т")),
                                        MessageContent::generating(QStringLiteral("video"))};
    });
    f.send(SocketEvent::toolEnd(QStringLiteral("video"), QJsonObject{{"videoUrl", "https://v.example/1.mp4"}}));
    // Both placeholders go and a single video is added at the end, after the text.
    QCOMPARE(kindsOf(f.lastParts()), (QList<Kind>{Kind::text, Kind::video}));
    // Without a link the service's text is added and the placeholder stays.
    f.send(SocketEvent::toolStart(QStringLiteral("video")));
    f.send(SocketEvent::toolEnd(QStringLiteral("video"), obj("{\"text\":\"Не вышло\"}")));
    QCOMPARE(kindsOf(f.lastParts()), (QList<Kind>{Kind::text, Kind::video, Kind::generating, Kind::text}));
  }

  void documentEnds() {
    f.beginAnswer();
    // The capture has to exist before the events are sent, since it is checked for a line logged
    // while the file is added.
    test::LogCapture log;
    f.send(SocketEvent::toolStart(QStringLiteral("create_document")));
    f.send(SocketEvent::toolEnd(QStringLiteral("create_document"),
                                obj("{\"fileUrl\":\"https://f.example/r.pdf\",\"filename\":\"report.pdf\",\"mimeType\":\"application/pdf\"}")));
    QCOMPARE(f.lastParts().last().kind, Kind::file);
    QCOMPARE(f.lastParts().last().filename, QStringLiteral("report.pdf"));
    QVERIFY(log.contains(QStringLiteral("📄 [ChatViewModel] Appended file to message: report.pdf (application/pdf)")));
    // An empty "fileUrl" does not fall back to "file_url": the placeholder goes.
    f.send(SocketEvent::toolStart(QStringLiteral("create_document")));
    f.send(SocketEvent::toolEnd(QStringLiteral("create_document"), obj("{\"fileUrl\":\"\",\"file_url\":\"https://f.example/x\"}")));
    // Only the file from the first call is left; the second call added neither a file nor a
    // placeholder.
    QCOMPARE(kindsOf(f.lastParts()), (QList<Kind>{Kind::text, Kind::file}));
    // The placeholder is gone for good: text after it does not bring it back.
    f.send(SocketEvent::textChunk(QStringLiteral(" Готово.")));
    // Streamed text is written to the message in steps, and 80 ms lets the pending piece through.
    f.fakeClock.advance(0.080);
    QCOMPARE(kindsOf(f.lastParts()), (QList<Kind>{Kind::text, Kind::file, Kind::text}));
  }

  void watchdogsAndTimeouts() {
    f.beginAnswer();
    f.send(SocketEvent::toolStart(QStringLiteral("dalle")));
    f.fakeClock.advance(179.0);
    QVERIFY(f.vm->isGenerating());
    // The second that completes 180 s; the check just before shows that the watchdog does not fire
    // early.
    f.fakeClock.advance(1.0);
    QVERIFY(!f.vm->isGenerating());
    QVERIFY(!f.vm->showImageSkeleton());
    QCOMPARE(f.lastText(), ChatStreamHandler::imageTimeoutText);
    // The timeout text is a separate part after the answer's own empty text, and the image
    // placeholder is gone.
    QCOMPARE(kindsOf(f.lastParts()), (QList<Kind>{Kind::text, Kind::text}));

    // Reconnect timeout: two reconnects leave one timeout, 120 s after the second.
    f.beginAnswer();
    f.send(SocketEvent::connected());
    f.fakeClock.advance(60.0);
    f.send(SocketEvent::connected());
    // This is 179 s after the first connect. Had its timeout survived, the answer would have ended
    // at 120 s; the second one, armed at 60 s, is due at 180 s.
    f.fakeClock.advance(119.0);
    QVERIFY(f.vm->isGenerating());
    f.fakeClock.advance(1.0);
    QVERIFY(!f.vm->isGenerating());

    // A connected event while nothing streams arms nothing.
    f.send(SocketEvent::connected());
    // The empty list also shows that the generations above left no timer behind.
    QCOMPARE(f.fakeClock.pendingDelays(), QList<double>());

    // Two errors 5 s apart: the first delay clears the second text.
    f.beginAnswer();
    f.send(SocketEvent::error(std::nullopt, QStringLiteral("Первая")));
    QVERIFY(!f.vm->isGenerating());
    f.fakeClock.advance(5.0);
    f.send(SocketEvent::error(std::nullopt, QStringLiteral("Вторая")));
    QCOMPARE(f.vm->generationErrorText(), QStringLiteral("Вторая"));
    // The first error's delay is 8 s, of which 5 s had passed when the second arrived. The second
    // text is therefore visible for only 3 s.
    f.fakeClock.advance(3.0);
    QCOMPARE(f.vm->generationErrorText(), QString());
  }

  void artifactGrowsOneCard() {
    f.beginAnswer();
    f.send(SocketEvent::toolStart(QStringLiteral("artifact")));
    f.send(SocketEvent::toolStart(QStringLiteral("artifact")));  // one card only
    QList<MessageContent> parts = f.lastParts();
    QCOMPARE(kindsOf(parts), (QList<Kind>{Kind::text, Kind::artifact}));
    const QString tempId = parts.last().artifact.id;
    QVERIFY(tempId.startsWith(QLatin1String("temp-")));
    // Five characters of prefix and 36 of a UUID without braces.
    QCOMPARE(tempId.size(), 41);

    const QString id = standin::ChatStreamScripts::artifactId();
    // The id arrives in pieces that have to be joined. Three pieces of 10 characters leave it
    // incomplete, so the card must keep its temporary id until the last six come.
    for (int i = 0; i < 3; ++i) f.send(SocketEvent::artifactChunk(QStringLiteral("artifact"), {{"id", id.mid(i * 10, 10)}}));
    // Text pieces are appended in order and show in the card without advancing the clock.
    for (const char* piece : {"A", "B", "C"}) f.send(SocketEvent::artifactChunk(QStringLiteral("artifact"), {{"text", piece}}));
    // A text that is not a string is ignored and must not disturb what has been collected.
    f.send(SocketEvent::artifactChunk(QStringLiteral("artifact"), {{"text", 5}}));
    // The kind is remembered but does not reach the card until a later chunk causes a write. The
    // final id piece does that below.
    f.send(SocketEvent::artifactChunk(QStringLiteral("artifact"), {{"kind", "code"}, {"version", "2"}}));
    parts = f.lastParts();
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts.last().artifact.id, tempId);  // 30 of 36 characters: not yet
    QCOMPARE(parts.last().artifact.text, QStringLiteral("ABC"));
    QCOMPARE(parts.last().artifact.kind, QStringLiteral("loading"));  // a kind alone is not written
    f.send(SocketEvent::artifactChunk(QStringLiteral("artifact"), {{"id", id.mid(30)}}));
    parts = f.lastParts();
    QCOMPARE(parts.last().artifact.id, id);
    QCOMPARE(parts.last().artifact.kind, QStringLiteral("code"));
    QCOMPARE(parts.last().artifact.version, std::optional<qint64>(0));  // "2" is not an integer

    // The end overrides only what it really brings: the title and the integer version are taken,
    // while the empty text must not erase the streamed "ABC".
    f.send(SocketEvent::toolEnd(QStringLiteral("artifact"), QJsonObject{{"title", "План"}, {"text", ""}, {"version", 3}}));
    const Artifact finished = f.lastParts().last().artifact;
    QCOMPARE(finished.title, QStringLiteral("План"));
    QCOMPARE(finished.text, QStringLiteral("ABC"));
    QCOMPARE(finished.version, std::optional<qint64>(3));
    QVERIFY(f.vm->lastStreamedArtifact());
    // The finished artifact is remembered with the id of its message, the same pair of values that
    // the restoring function takes after a refetch.
    QCOMPARE(f.vm->lastStreamedArtifact()->messageId, f.last().id);
    QCOMPARE(f.vm->lastStreamedArtifact()->artifact, finished);

    // The answer's next artifact starts from nothing of the first one's.
    f.send(SocketEvent::toolStart(QStringLiteral("artifact")));
    f.send(SocketEvent::artifactChunk(QStringLiteral("artifact"), {{"text", "D"}}));
    QCOMPARE(kindsOf(f.lastParts()), (QList<Kind>{Kind::text, Kind::artifact, Kind::artifact}));
    // Text left over from the finished card would show here as "ABCD".
    QCOMPARE(f.lastParts().last().artifact.text, QStringLiteral("D"));
  }

  void shortServiceIdIsNeverTaken() {
    f.beginAnswer();
    f.send(SocketEvent::toolStart(QStringLiteral("artifact")));
    // An id of 8 characters is refused even when it comes whole in the end event, so the card
    // keeps its temporary one.
    f.send(SocketEvent::toolEnd(QStringLiteral("artifact"), QJsonObject{{"id", "short-id"}, {"title", "T"}}));
    QVERIFY(f.lastParts().last().artifact.id.startsWith(QLatin1String("temp-")));
  }

  void restoreAfterRefetchIsIdempotent() {
    Artifact a{QStringLiteral("id-1"), QStringLiteral("План"), QStringLiteral("text"), QStringLiteral("…"), 1};
    ChatMessage m;
    m.id = 42;
    m.role = ChatMessage::Role::assistant;
    m.content = QList<MessageContent>{MessageContent::text(QStringLiteral("Готово"))};
    QList<ChatMessage> list{m};
    test::LogCapture log;
    // The refetched message has only text, so the artifact is appended to it as a new part.
    streaming::restoreArtifactIfNeeded(list, 42, a);
    QCOMPARE(kindsOf(*list.first().content), (QList<Kind>{Kind::text, Kind::artifact}));
    // The copy keeps its own value when the list is changed later, so it can serve as the
    // reference for both calls below.
    const QList<ChatMessage> once = list;
    streaming::restoreArtifactIfNeeded(list, 42, a);
    QCOMPARE(list, once);
    QVERIFY(log.contains(QStringLiteral("✅ [ChatViewModel] Server message already contains artifact, no restoration needed")));
    // No message has the id 7, and then the list must stay untouched instead of the artifact going
    // to another message.
    streaming::restoreArtifactIfNeeded(list, 7, a);
    QCOMPARE(list, once);
  }
};

ZORVA_TEST_MAIN(StreamToolsTest)
#include "tst_stream_tools.moc"
