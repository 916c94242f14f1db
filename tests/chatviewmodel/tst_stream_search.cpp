// Web search while an answer streams, and the cleaning of citation markers
// when it ends.
#include "StreamTestSupport.h"

#include "chatviewmodel/Citations.h"
#include "chatviewmodel/WebSearchStreaming.h"

#include <QRegularExpression>

using namespace zorva;
using namespace zorva::test;
using Kind = MessageContent::Kind;

namespace {
// The parse error is not checked, so a mistyped literal comes back as an empty object and shows up
// only as a failed comparison further on.
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(json).object(); }

streaming::CitationSettings settings() {
  return {QStringLiteral("https://icons.example"), {QStringLiteral("zorva"), QStringLiteral("static.zorva.net")}};
}
}  // namespace

// JSON fixtures.
namespace {
// Each list mixes entries that parse with entries that must be dropped. Results need a string
// title and a string url, which leaves A and D of four. Images need an address under either key,
// which leaves two of three. The answer entry without a text goes, and responseTime is a string,
// so response_time has to supply the 2.5.
const char* const kJson1 = "{ \"results\": [{\"title\": \"A\", \"url\": \"https://a.example\", \"snippet\": \"s\"}, {\"title\": \"B only\"}, {\"title\": 5, \"url\": \"https://c.example\"}, {\"title\": \"D\", \"url\": \"https://d.example\", \"content\": \"c\", \"favicon\": \"f\"}], \"images\": [{\"image_url\": \"https://i.example/1.png\", \"alt\": \"alt\"}, {\"url\": \"https://i.example/2.png\", \"description\": 3, \"alt\": \"a2\"}, {\"alt\": \"none\"}], \"answer\": [{\"text\": \"T\", \"sources\": [{\"url\": \"https://s.example\", \"index\": 1}, {\"url\": \"https://t.example\"}, {\"url\": \"u\", \"index\": \"2\"}]}, {\"text\": \"U\", \"sources\": [{\"url\": \"https://s.example\", \"index\": \"1\"}]}, {\"sources\": []}], \"responseTime\": \"fast\", \"response_time\": 2.5}";
// The bare 1 after a valid object makes the whole list invalid; the valid entry is not rescued.
const char* const kJson2 = "{\"results\": [{\"title\": \"A\", \"url\": \"u\"}, 1]}";
const char* const kJson3 = "{\"results\": []}";
const char* const kJson4 = "{\"results\": [{\"title\": \"A\", \"url\": \"https://a.example\"}]}";
const char* const kJson5 = "{\"query\": \"q\"}";
}  // namespace

// The parsing and cleaning functions are called directly, while the lifecycle tests send socket
// events through the fixture and read the parts of the last message. Time moves only when a test
// advances the fake clock, so a streamed text that has to be visible needs an 80 ms step first,
// unless the stream's end flushes it.
class StreamSearchTest : public QObject {
  Q_OBJECT
  StreamFixture f;

 private Q_SLOTS:
  // A failed check here makes Qt Test skip the test function, so no test runs on a fixture that
  // did not start.
  void init() { QVERIFY(f.start()); }
  void cleanup() { f.stop(); }

  void toolNames_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("isSearch");
    // Names built from a search word match in different spellings and letter cases, with a prefix
    // or a suffix around them.
    for (const char* yes : {"searchWeb", "web-search", "google_search", "browser", "Web_Search_v2", "TAVILY",
                            "brave_search", "searchNews"})
      QTest::newRow(yes) << yes << true;
    // Plain "browser" matches only as the exact lower-case name, unlike TAVILY above. "research"
    // shows that merely containing "search" is not enough.
    for (const char* no : {"BROWSER", "browser2", "websurf", "research", "dalle"}) QTest::newRow(no) << no << false;
  }
  void toolNames() {
    QFETCH(QString, tool);
    QFETCH(bool, isSearch);
    QCOMPARE(streaming::isWebSearchTool(tool), isSearch);
  }

  void resultObjects() {
    const QJsonObject content = obj(kJson1);
    const auto results = streaming::parseSearchResults(content);
    QVERIFY(results);
    QCOMPARE(results->size(), 2);
    // The first result has only a snippet, which serves as its content.
    QCOMPARE(results->at(0).content, QStringLiteral("s"));
    // A missing favicon stays unset and does not become an empty string.
    QCOMPARE(results->at(0).favicon, std::nullopt);
    QCOMPARE(results->at(1).favicon, std::optional<QString>(QStringLiteral("f")));
    const auto images = streaming::parseSearchImages(content);
    QCOMPARE(images->size(), 2);
    // The alt text stands in for the description, both when that is absent, as here, and when it
    // is not a string, as the 3 in the second image.
    QCOMPARE(images->at(0).description, std::optional<QString>(QStringLiteral("alt")));
    QCOMPARE(images->at(1).description, std::optional<QString>(QStringLiteral("a2")));
    const auto answer = streaming::parseSearchAnswer(content);
    QCOMPARE(answer->size(), 2);
    // Of the three sources only the one with a numeric index is kept; a missing index and the
    // string "2" both drop the entry.
    QCOMPARE(answer->at(0).sources->size(), 1);
    // Losing its only source leaves the answer entry in place with an empty list, which differs
    // from having no list.
    QVERIFY(answer->at(1).sources && answer->at(1).sources->isEmpty());
    // The content carries no query of its own, so the one passed in is used.
    const WebSearchContent search = streaming::searchContentFrom(content, QStringLiteral("из аргументов"));
    QCOMPARE(search.query, std::optional<QString>(QStringLiteral("из аргументов")));
    QCOMPARE(search.responseTime, std::optional<double>(2.5));

    // A list with anything but objects is no list at all; an empty one is empty.
    QCOMPARE(streaming::parseSearchResults(obj(kJson2)), std::nullopt);
    QCOMPARE(streaming::parseSearchResults(obj(kJson3))->size(), 0);
    // An absent key gives no value, whereas the empty list above gives a list of size 0. Callers
    // can tell the two apart.
    QCOMPARE(streaming::parseSearchImages(QJsonObject()), std::nullopt);
  }

  void searchLifecycleInTheAnswer() {
    f.beginAnswer();
    f.send(SocketEvent::textChunk(QStringLiteral("Ищу.")));
    // The spy starts after the first text, so it counts only the scrolls caused by the tool: one
    // for the placeholder and one for the query.
    QSignalSpy scroll(f.vm.get(), &ChatViewModel::contentScroll);
    f.send(SocketEvent::toolStart(QStringLiteral("web_search")));
    QVERIFY(f.vm->webSearchState().isSearching);
    QCOMPARE(kindsOf(f.lastParts()), (QList<Kind>{Kind::text, Kind::searchInProgress}));
    // The query arrives after the placeholder is already shown, so it has to reach both the view
    // model's state and the part in the message.
    f.send(SocketEvent::artifactChunk(QStringLiteral("web_search"), {{"query", "погода"}}));
    QCOMPARE(f.vm->webSearchState().query, QStringLiteral("погода"));
    QCOMPARE(f.lastParts().at(1).value, QStringLiteral("погода"));
    QCOMPARE(scroll.count(), 2);
    f.send(SocketEvent::toolStart(QStringLiteral("web_search")));  // no second placeholder
    QCOMPARE(f.lastParts().size(), 2);
    f.send(SocketEvent::toolEnd(QStringLiteral("web_search"), obj(kJson4)));
    // The result takes the place of the placeholder instead of being added after it.
    QCOMPARE(kindsOf(f.lastParts()), (QList<Kind>{Kind::text, Kind::search}));
    // The second start reset the running query.
    QCOMPARE(f.lastParts().at(1).search.query, std::optional<QString>(QString()));
    QCOMPARE(f.vm->webSearchState(), WebSearchState::empty());
    // Text that follows a search opens a new part, so the answer keeps its order of text, search,
    // text.
    f.send(SocketEvent::textChunk(QStringLiteral("Нашёл.")));
    f.fakeClock.advance(0.080);
    QCOMPARE(kindsOf(f.lastParts()), (QList<Kind>{Kind::text, Kind::search, Kind::text}));
  }

  void searchWithoutAnAnswerMessage() {
    // With no message to attach to, a starting search creates one itself. It belongs to chat -1,
    // as no chat is open, and gets a local four-digit id.
    f.vm->setMessages({});
    f.send(SocketEvent::toolStart(QStringLiteral("web_search")));
    QCOMPARE(f.vm->messages().size(), 1);
    QCOMPARE(f.last().chatId, -1);
    QVERIFY(f.last().id >= 1000 && f.last().id <= 9999);
    QCOMPARE(kindsOf(f.lastParts()), (QList<Kind>{Kind::searchInProgress}));
    // The reverse case: an end that finds no message, and carries no results, must not create one.
    f.vm->setMessages({});
    f.send(SocketEvent::toolEnd(QStringLiteral("web_search"), obj(kJson5)));
    QVERIFY(f.vm->messages().isEmpty());
  }

  void citations_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QString>("cleaned");
    QTest::addColumn<QStringList>("sources");  // "index title url" of each result
    QTest::newRow("glued to a word") << "Тепло[1](https://www.weather.example/a) сегодня." << false << "Тепло сегодня."
                                     << QStringList{"weather.example https://www.weather.example/a"};
    QTest::newRow("same host with and without www")
        << "A [1](https://www.x.example/1) B [2](https://x.example/2)" << false << "A  B"
        << QStringList{"x.example https://www.x.example/1"};
    // Results follow the marker numbers, not the order in the text: [2] comes first here but is
    // listed second.
    QTest::newRow("ordered by number") << "A[2](https://b.example) B[1](https://a.example)" << false << "A B"
                                       << QStringList{"a.example https://a.example", "b.example https://b.example"};
    // Doubled brackets are accepted on both sides or on the closing side alone.
    QTest::newRow("double brackets") << "A[[3]](https://c.example) B[4]](https://d.example)" << false << "A B"
                                     << QStringList{"c.example https://c.example", "d.example https://d.example"};
    QTest::newRow("three digits are no marker") << "A[123](https://c.example)" << false << "A[123](https://c.example)"
                                                << QStringList{};
    // An address ends at its first closing parenthesis. The result therefore lacks its last
    // character and the second parenthesis stays in the text.
    QTest::newRow("address with a parenthesis") << "A[1](https://w.example/a_(b)) end" << false << "A) end"
                                                << QStringList{"w.example https://w.example/a_(b"};
    // A text made only of markers becomes an empty text part; the part itself is not removed.
    QTest::newRow("only markers") << "[1](https://a.example)[2](https://b.example)" << false << ""
                                  << QStringList{"a.example https://a.example", "b.example https://b.example"};
    // The file part already offers the download, so the link goes together with its lead-in line,
    // and the line breaks left at the end are trimmed.
    QTest::newRow("download link with a file") << "Готово.\n\n\n\nФайл готов к скачиванию:\n[r.pdf](https://files.zorva.net/r.pdf)"
                                               << true << "Готово." << QStringList{};
    // The same link stays when there is no file part, since it is then the only way to the file.
    QTest::newRow("download link without a file") << "Файл готов к скачиванию:\n[r.pdf](https://files.zorva.net/r.pdf)" << false
                                                  << "Файл готов к скачиванию:\n[r.pdf](https://files.zorva.net/r.pdf)"
                                                  << QStringList{};
    QTest::newRow("foreign link stays") << "См. [r.pdf](https://other.example/r.pdf)" << true
                                        << "См. [r.pdf](https://other.example/r.pdf)" << QStringList{};
  }
  void citations() {
    QFETCH(QString, text);
    QFETCH(bool, withFile);
    QFETCH(QString, cleaned);
    QFETCH(QStringList, sources);
    // The thinking part comes first so that the place where the search part is inserted can be
    // checked.
    QList<MessageContent> parts{MessageContent::thinking(QStringLiteral("мысли")), MessageContent::text(text)};
    if (withFile) parts.append(MessageContent::file(QStringLiteral("https://files.zorva.net/r.pdf"), "r.pdf", "application/pdf"));
    const QList<MessageContent> before = parts;
    const bool changed = streaming::cleanInlineCitations(parts, settings());
    // The return value must say whether the text changed, and an unchanged text must leave the
    // whole list of parts as it was.
    QCOMPARE(changed, cleaned != text);
    if (!changed) {
      QCOMPARE(parts, before);
      return;
    }
    // Without sources the text stays at index 1; with them the search part is inserted at 1 and
    // pushes the text to 2.
    const int textAt = sources.isEmpty() ? 1 : 2;
    QCOMPARE(parts.at(textAt).value, cleaned);
    if (sources.isEmpty()) return;
    QCOMPARE(parts.at(1).kind, Kind::search);  // between the thinking and the text
    QStringList got;
    for (const WebSearchResult& r : *parts.at(1).search.results) got.append(r.title + " " + r.url);
    QCOMPARE(got, sources);
  }

  void faviconIsAnEncodedQuery() {
    // The host is percent-encoded as a single value. Left raw, "&sz=999" would add a second size
    // to the query and "#x" would cut it off as a fragment.
    QCOMPARE(settings().faviconURL(QStringLiteral("a.example&sz=999#x")),
             QStringLiteral("https://icons.example/s2/favicons?sz=32&domain=a.example%26sz%3D999%23x"));
    QList<MessageContent> parts{MessageContent::text(QStringLiteral("A[1](https://a.example/p)"))};
    streaming::cleanInlineCitations(parts, settings());
    QCOMPARE(parts.first().search.results->first().favicon,
             std::optional<QString>(QStringLiteral("https://icons.example/s2/favicons?sz=32&domain=a.example")));
  }

  void cleaningAtStreamEndOnlyForAnswers() {
    f.beginAnswer();
    f.send(SocketEvent::textChunk(QStringLiteral("Ответ [1](https://a.example).")));
    // The clock is not advanced here, so the end itself has to write out the pending text before
    // cleaning it.
    f.send(SocketEvent::streamEnd());
    QCOMPARE(kindsOf(f.lastParts()), (QList<Kind>{Kind::search, Kind::text}));
    QCOMPARE(f.lastText(), QStringLiteral("Ответ ."));
    // A user message at the end is left alone.
    ChatMessage user;
    user.role = ChatMessage::Role::user;
    user.content = QList<MessageContent>{MessageContent::text(QStringLiteral("[1](https://a.example)"))};
    f.vm->setMessages({user});
    // Nothing is streaming now and the last message is the user's own, whose marker must survive.
    f.send(SocketEvent::streamEnd());
    QCOMPARE(f.vm->messages().first(), user);
  }

  // The scans that replaced the two patterns find exactly what the patterns
  // find, hostile texts included.
  void scansMatchThePatterns_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("markers") << "a[1](https://x.io/a) b [[12]](http://y.org/p?q=1) c [3]](https://z) d [[4](https://w)";
    // Each item misses one condition: one or two digits, the http scheme, a non-empty address, no
    // space before the parenthesis, and a closing parenthesis.
    QTest::newRow("not markers") << "[123](https://x) [a](https://x) [1](ftp://x) [1](https://) [1] (https://x) [1](https://x";
    QTest::newRow("brackets") << "[[[[[1](https://a.b/c)]]]] [[[x](https://a.b)";
    QTest::newRow("nested parenthesis") << "[2](https://en.wikipedia.org/wiki/A_(b)) rest";
    // No verdict is written down for digits outside ASCII. The scan only has to agree with the
    // pattern on them.
    QTest::newRow("unicode digits") << "[١](https://x.io) [٢٣](https://y.io)";
    // A label may contain an opening bracket, so the second match starts at "[a [b" and not at
    // "[b". In the next link the word sits in the path and still counts, while "zor va" is broken
    // by a space and does not match.
    QTest::newRow("download links") << "Файл готов к скачиванию: \n [r.pdf](https://files.zorva.net/r.pdf) и "
                                       "[a [b](http://static.zorva.net/f) [c](https://x.io/zorva) [d](https://zor va/x) "
                                       "[e](http://zorva)";
    // The lead-in is removed only when nothing but whitespace separates it from an own link. Here
    // other words follow, so it stays and only the last link goes.
    QTest::newRow("lead-in without link") << "Файл готов к скачиванию:\n\nничего [f](https://other.io) [g](https://zorva.net/g)";
    // An address may contain anything but a closing parenthesis, so the match runs from the first
    // bracket over the inner ones to the single parenthesis at the end, and the whole text
    // disappears.
    QTest::newRow("unclosed") << "[a](http://x [b](http://zorva.x [c](http://y " + QString(50, QLatin1Char('[')) + ")";
  }
  void scansMatchThePatterns() {
    QFETCH(QString, text);
    // Citation markers, against the pattern's global match.
    const QRegularExpression marker(citationMarkerPattern());
    QList<CitationMarker> byPattern;
    for (auto it = marker.globalMatch(text); it.hasNext();) {
      const auto m = it.next();
      byPattern.append({m.capturedStart(), m.capturedEnd(), m.captured(1), m.captured(2)});
    }
    const QList<CitationMarker> found = findCitationMarkers(text);
    // A size mismatch returns from the test here, which keeps the indexes in the loop within both
    // lists.
    QCOMPARE(found.size(), byPattern.size());
    for (qsizetype i = 0; i < found.size(); ++i) {
      QCOMPARE(found[i].start, byPattern[i].start);
      QCOMPARE(found[i].end, byPattern[i].end);
      QCOMPARE(found[i].number, byPattern[i].number);
      QCOMPARE(found[i].url, byPattern[i].url);
    }
    // Download links, against the pattern with the service's host words: the
    // cleaned text is the same.
    const streaming::CitationSettings s = settings();
    QStringList words;
    // The words contain dots, which unescaped would match any character.
    for (const QString& w : s.ownHostWords) words << QRegularExpression::escape(w);
    // The lead-in is optional, then come the label and an address that must contain one of the
    // words before its closing parenthesis.
    const QRegularExpression link(QStringLiteral("(?:Файл готов к скачиванию:\\s*\\n?)?\\[([^\\]]+)\\]\\((https?://[^\\)]*(?:") +
                                      words.join(QLatin1Char('|')) + QStringLiteral(")[^\\)]*)\\)"),
                                  QRegularExpression::DotMatchesEverythingOption);
    QString expected = text;
    expected.replace(link, QString());
    // The file part is required, because without one the download links are kept.
    QList<MessageContent> parts{MessageContent::text(text), MessageContent::file(QStringLiteral("https://a/f"), QStringLiteral("f"),
                                                                                 QStringLiteral("application/pdf"))};
    const QList<MessageContent> before = parts;
    streaming::cleanInlineCitations(parts, s);
    // The markers go too: take them out of the expectation the same way.
    expected.replace(marker, QString());
    static const QRegularExpression manyNewlines(QStringLiteral("\n{3,}"));
    expected.replace(manyNewlines, QStringLiteral("\n\n"));
    QString got;
    // The text is looked up by kind because a text with markers gains a search part, which shifts
    // the positions.
    for (const MessageContent& p : parts)
      if (p.kind == Kind::text) got = p.value;
    QCOMPARE(got, expected.trimmed());
  }
};

ZORVA_TEST_MAIN(StreamSearchTest)
#include "tst_stream_search.moc"
