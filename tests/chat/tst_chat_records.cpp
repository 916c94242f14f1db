// The chat records against the service's JSON: strict keys, link fallbacks,
// parts that never fail a message, and round trips through the cache form.
#include "chat/ChatRecords.h"
#include "support/TestSupport.h"

using namespace zorva;

// Lets a test table hold MessageContent in a column. It has to stand outside any namespace and
// before the first column of that type.
Q_DECLARE_METATYPE(zorva::MessageContent)

namespace {

// Text that does not parse gives an empty object, so a typo in a literal shows up as missing keys
// and not as a parse error.
QJsonObject obj(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// Holds just the six required keys. Tests add the optional ones themselves, so adding one here
// would change what they check.
QJsonObject chatJson() {
  return obj(R"({"id":12,"name":"Чат","mode":"gpt-4o","createdAt":"2026-01-01T00:00:00Z","updatedAt":"2026-01-02T00:00:00Z","userId":"u1"})");
}

// Has no "content", which makes it a valid message without parts; tests insert the parts they
// need.
QJsonObject messageJson() {
  return obj(R"({"id":1,"createdAt":"t","chatId":12,"role":"assistant","usageTokens":3.5})");
}

}  // namespace

// Most slots start from one of the fixtures above, change a key or two and decode the result.
// Tables feed the slots that repeat one check over many inputs.
class ChatRecordsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Each row names the one key to take out of a full chat. The first loop lists keys that may be
  // absent, the second those without which decoding must throw.
  void chatDecoding_data() {
    QTest::addColumn<QString>("removeKey");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("complete") << QString() << true;
    for (const char* key : {"description", "language", "organizationId", "projectId", "isFavorite"})
      QTest::newRow(key) << QString::fromLatin1(key) << true;
    for (const char* key : {"id", "name", "mode", "createdAt", "updatedAt", "userId"})
      QTest::newRow(key) << QString::fromLatin1(key) << false;
  }
  void chatDecoding() {
    QFETCH(QString, removeKey);
    QFETCH(bool, decodes);
    // Starts from a chat with every key present, so that a failure can only come from the one key
    // removed.
    QJsonObject o = chatJson();
    o.insert(QStringLiteral("description"), QStringLiteral("d"));
    o.insert(QStringLiteral("language"), QStringLiteral("ru"));
    o.insert(QStringLiteral("organizationId"), QStringLiteral("org"));
    o.insert(QStringLiteral("projectId"), 7);
    o.insert(QStringLiteral("isFavorite"), true);
    o.remove(removeKey);
    if (!decodes) {
      QVERIFY_THROWS_EXCEPTION(json::DecodeError, json::decode<Chat>(o));
      // Puts the key back with a null value, which must throw just as its absence did.
      o.insert(removeKey, QJsonValue::Null);  // null is as missing
      QVERIFY_THROWS_EXCEPTION(json::DecodeError, json::decode<Chat>(o));
      return;
    }
    const Chat chat = json::decode<Chat>(o);
    // Favourite is a plain bool and not an optional: when the key is absent it reads as false, and
    // that false is then written out.
    if (removeKey == QLatin1String("isFavorite")) QCOMPARE(chat.isFavorite, false);
    const QJsonObject written = chat.toJson();
    // Absent optionals are left out; "isFavorite" is always written.
    if (!removeKey.isEmpty()) QCOMPARE(written.contains(removeKey), removeKey == QLatin1String("isFavorite"));
    // Holds for the shortened chats too, so an absent optional must still compare equal after
    // being written and read again.
    QCOMPARE(json::decode<Chat>(written), chat);
  }

  void int64IdsSurvive() {
    QJsonObject o = chatJson();
    // The value is 9007199254740993. Doubles of this size are 2 apart, so a trip through one would
    // give 9007199254740992 and the comparisons below would fail.
    const qint64 big = (qint64(1) << 53) + 1;  // not representable as a double
    o.insert(QStringLiteral("id"), big);
    // The top of the range, 9223372036854775807, would round up to 2^63 as a double and no longer
    // fit a qint64.
    o.insert(QStringLiteral("projectId"), std::numeric_limits<qint64>::max());
    const QByteArray bytes = QJsonDocument(o).toJson();
    // Decodes from bytes and not from the object, so the number also has to survive being printed
    // and parsed.
    const Chat chat = json::decodeBytes<Chat>(bytes);
    QCOMPARE(chat.id, big);
    QCOMPARE(*chat.projectId, std::numeric_limits<qint64>::max());
    QCOMPARE(json::decodeBytes<Chat>(json::encodeBytes(chat)).id, big);
  }

  void wrongTypeFails() {
    QJsonObject o = chatJson();
    // The key may be absent, but a value of the wrong type is an error and does not fall back to
    // false.
    o.insert(QStringLiteral("isFavorite"), QStringLiteral("yes"));
    QVERIFY_THROWS_EXCEPTION(json::DecodeError, json::decode<Chat>(o));
    // Starts afresh; otherwise the bad "isFavorite" would still be there and cause the throw by
    // itself.
    o = chatJson();
    // A fractional id is refused, not cut down to 1.
    o.insert(QStringLiteral("id"), 1.5);
    QVERIFY_THROWS_EXCEPTION(json::DecodeError, json::decode<Chat>(o));
  }

  void roles_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("decodes");
    // "ai" and "assistant" are both here because each must be written back as it was read, so the
    // two may not be merged into one role.
    for (const char* r : {"system", "user", "ai", "assistant", "tool"}) QTest::newRow(r) << QString::fromLatin1(r) << true;
    // Matching is case-sensitive, and an unlisted role fails the message instead of mapping to a
    // default.
    QTest::newRow("capitalised") << QStringLiteral("User") << false;
    QTest::newRow("other") << QStringLiteral("bot") << false;
  }
  void roles() {
    QFETCH(QString, role);
    QFETCH(bool, decodes);
    QJsonObject o = messageJson();
    o.insert(QStringLiteral("role"), role);
    if (!decodes) {
      QVERIFY_THROWS_EXCEPTION(json::DecodeError, json::decode<ChatMessage>(o));
      return;
    }
    QCOMPARE(toJsonText(json::decode<ChatMessage>(o).role), role);
  }

  void usageTokens() {
    QJsonObject o = messageJson();
    // The field is a double, and a whole number in the JSON is accepted for it as well.
    o.insert(QStringLiteral("usageTokens"), 12);
    QCOMPARE(json::decode<ChatMessage>(o).usageTokens, 12.0);
    o.remove(QStringLiteral("usageTokens"));
    QVERIFY_THROWS_EXCEPTION(json::DecodeError, json::decode<ChatMessage>(o));
  }

  void messageText() {
    ChatMessage m = json::decode<ChatMessage>(messageJson());
    QCOMPARE(m.text(), QString());
    // Text and thinking parts are joined by a line break in their order. The image between "a" and
    // "t" is skipped without leaving an empty line, which gives "a\nt\nb".
    m.content = QList<MessageContent>{MessageContent::text(QStringLiteral("a")), MessageContent::image(QStringLiteral("u")),
                                      MessageContent::thinking(QStringLiteral("t")), MessageContent::text(QStringLiteral("b"))};
    QCOMPARE(m.text(), QStringLiteral("a\nt\nb"));
    // Parts without any text give the same empty string as a message with no content at all.
    m.content = QList<MessageContent>{MessageContent::image(QStringLiteral("u"))};
    QCOMPARE(m.text(), QString());
  }

  void parts_data() {
    QTest::addColumn<QByteArray>("part");
    QTest::addColumn<MessageContent>("expected");
    // For links, this line shows which key the value was taken from, something the decoded part
    // alone does not tell.
    QTest::addColumn<QString>("logLine");  // one line that must be written

    QTest::newRow("text") << QByteArray(R"({"type":"text","text":"hi"})") << MessageContent::text(QStringLiteral("hi"))
                          << QStringLiteral("🔍 [MessageContent] Decoding type: text");
    QTest::newRow("image via url") << QByteArray(R"({"type":"image","url":"https:\/\/x/i.png"})")
                                   << MessageContent::image(QStringLiteral("https://x/i.png"))
                                   << QStringLiteral("🖼️ [MessageContent] Found url (generic): https://x/i.png");
    // A null link counts as missing, so the search goes on to the snake_case key.
    QTest::newRow("image camel null, snake set")
        << QByteArray(R"({"type":"image_url","imageUrl":null,"image_url":"https:\/\/x/s.png"})")
        << MessageContent::image(QStringLiteral("https://x/s.png"))
        << QStringLiteral("🖼️ [MessageContent] Found image_url (snake_case): https://x/s.png");
    // All three keys are set, and the camelCase one is used first.
    QTest::newRow("image camel wins") << QByteArray(R"({"type":"image","imageUrl":"a","image_url":"b","url":"c"})")
                                      << MessageContent::image(QStringLiteral("a"))
                                      << QStringLiteral("🖼️ [MessageContent] Found imageUrl (camelCase): a");
    // A link that is a number is not used, and having none left turns the part into unknown
    // instead of throwing.
    QTest::newRow("image without link") << QByteArray(R"({"type":"image","url":5})") << MessageContent::unknown()
                                        << QStringLiteral("❌ [MessageContent] Could not find URL for image type");
    QTest::newRow("video snake") << QByteArray(R"({"type":"video","video_url":"v"})") << MessageContent::video(QStringLiteral("v"))
                                 << QStringLiteral("🎬 [MessageContent] Found video_url (snake_case): v");
    // Audio is decoded as music, and "audio_url" is not among the keys tried for it. The same link
    // under "url" in the next row is found.
    QTest::newRow("audio with audio_url only") << QByteArray(R"({"type":"audio","audio_url":"a"})") << MessageContent::unknown()
                                               << QStringLiteral("❌ [MessageContent] Could not find URL for music type");
    QTest::newRow("audio with url") << QByteArray(R"({"type":"audio","url":"a"})") << MessageContent::music(QStringLiteral("a"))
                                    << QStringLiteral("🎵 [MessageContent] Found url (generic): a");
    // Only the link is required for a file; a missing name becomes "file" and a missing type
    // becomes application/octet-stream.
    QTest::newRow("file defaults") << QByteArray(R"({"type":"file","fileUrl":"f"})")
                                   << MessageContent::file(QStringLiteral("f"), QStringLiteral("file"),
                                                           QStringLiteral("application/octet-stream"))
                                   << QStringLiteral("📎 [MessageContent] Decoded file: file (application/octet-stream)");
    // The number under "fileUrl" is passed over in the same way as a missing key, and "file_url"
    // is used.
    QTest::newRow("file snake") << QByteArray(R"({"type":"file_url","fileUrl":3,"file_url":"g","filename":"a.pdf","mimetype":"application/pdf"})")
                                << MessageContent::file(QStringLiteral("g"), QStringLiteral("a.pdf"), QStringLiteral("application/pdf"))
                                << QStringLiteral("📎 [MessageContent] Decoded file: a.pdf (application/pdf)");
    QTest::newRow("file without link") << QByteArray(R"({"type":"file"})") << MessageContent::unknown()
                                       << QStringLiteral("❌ [MessageContent] Could not find URL for file type");
    // The search phrase may arrive under "text"; it ends up as the query of the part.
    QTest::newRow("searching text") << QByteArray(R"({"type":"searching","text":"погода"})")
                                    << MessageContent::searchInProgress(QStringLiteral("погода"))
                                    << QStringLiteral("🔍 [MessageContent] Decoded search in progress: погода");
    // With no phrase at all the part still decodes, with an empty query. The expected log line
    // therefore ends in a space.
    QTest::newRow("searching empty") << QByteArray(R"({"type":"search_in_progress"})") << MessageContent::searchInProgress(QString())
                                     << QStringLiteral("🔍 [MessageContent] Decoded search in progress: ");
    QTest::newRow("artifact no version")
        << QByteArray(R"({"type":"artifact","id":"a1","title":"T","kind":"code","text":"x"})")
        << MessageContent::makeArtifact({QStringLiteral("a1"), QStringLiteral("T"), QStringLiteral("code"), QStringLiteral("x"), std::nullopt})
        << QStringLiteral("🔍 [MessageContent] Decoding type: artifact");
    // Images and answer stay unset, and the log line counts an unset list as 0.
    WebSearchContent search;
    search.type = QStringLiteral("web_search");
    search.query = QStringLiteral("q");
    search.results = QList<WebSearchResult>{{QStringLiteral("t"), QStringLiteral("https://a.ru"), QStringLiteral("c"), std::nullopt}};
    QTest::newRow("web search") << QByteArray(R"({"type":"web_search","query":"q","results":[{"title":"t","url":"https:\/\/a.ru","content":"c"}]})")
                                << MessageContent::makeSearch(search)
                                << QStringLiteral("🔍 [MessageContent] Decoded search: query=q, results=1, images=0, answer=0");
    QTest::newRow("unknown type") << QByteArray(R"({"type":"sticker","id":1})") << MessageContent::unknown()
                                  << QStringLiteral("⚠️ [MessageContent] Unknown type: sticker");
  }
  void parts() {
    QFETCH(QByteArray, part);
    QFETCH(MessageContent, expected);
    QFETCH(QString, logLine);
    // Has to be created before decoding starts. Only the presence of the expected line is checked,
    // as decoding a part may log others, such as the one naming its type.
    test::LogCapture log;
    QCOMPARE(json::decodeBytes<MessageContent>(part), expected);
    QVERIFY2(log.lines().contains(logLine), qPrintable(log.lines().join(QLatin1Char('\n'))));
  }

  // These are the limits of the leniency shown above. A missing link or an unfamiliar type gives
  // an unknown part, but a missing or non-text "type", a missing required field or a wrongly typed
  // list throws.
  void partsThatFailTheMessage_data() {
    QTest::addColumn<QByteArray>("part");
    QTest::newRow("no type") << QByteArray(R"({"text":"x"})");
    QTest::newRow("type not text") << QByteArray(R"({"type":1})");
    QTest::newRow("artifact without kind") << QByteArray(R"({"type":"artifact","id":"a","title":"t","text":"x"})");
    QTest::newRow("text without text") << QByteArray(R"({"type":"text"})");
    QTest::newRow("search results wrong type") << QByteArray(R"({"type":"search","results":{}})");
  }
  void partsThatFailTheMessage() {
    QFETCH(QByteArray, part);
    QJsonObject m = messageJson();
    // The first part is valid, so the test shows that a single bad part makes the whole message
    // fail and is not just left out.
    m.insert(QStringLiteral("content"),
             QJsonArray{obj(R"({"type":"text","text":"ok"})"), QJsonDocument::fromJson(part).object()});
    QVERIFY_THROWS_EXCEPTION(json::DecodeError, json::decode<ChatMessage>(m));
  }

  void unknownPartKeepsTheRest() {
    QJsonObject m = messageJson();
    m.insert(QStringLiteral("content"), QJsonArray{obj(R"({"type":"hologram"})"), obj(R"({"type":"text","text":"ok"})")});
    const ChatMessage message = json::decode<ChatMessage>(m);
    // The unknown part keeps its place in the list, so the positions of the parts after it do not
    // shift.
    QCOMPARE(message.content->size(), 2);
    QCOMPARE(message.content->at(0).kind, MessageContent::Kind::unknown);
    QCOMPARE(message.text(), QStringLiteral("ok"));
  }

  // The encoded column fixes the form written to the cache. Cached messages are read back by the
  // same decoder, so a key renamed on one side only breaks the trip.
  void roundTrips_data() {
    QTest::addColumn<MessageContent>("part");
    QTest::addColumn<QByteArray>("encoded");
    // Links are written under the snake_case key with a matching type, whichever spelling they
    // arrived in. A file differs: it is written with "fileUrl".
    QTest::newRow("image") << MessageContent::image(QStringLiteral("u")) << QByteArray(R"({"image_url":"u","type":"image_url"})");
    QTest::newRow("video") << MessageContent::video(QStringLiteral("u")) << QByteArray(R"({"type":"video_url","video_url":"u"})");
    QTest::newRow("music") << MessageContent::music(QStringLiteral("u")) << QByteArray(R"({"music_url":"u","type":"music_url"})");
    QTest::newRow("file") << MessageContent::file(QStringLiteral("u"), QStringLiteral("a.txt"), QStringLiteral("text/plain"))
                          << QByteArray(R"({"fileUrl":"u","filename":"a.txt","mimetype":"text/plain","type":"file_url"})");
    QTest::newRow("artifact v3")
        << MessageContent::makeArtifact({QStringLiteral("a"), QStringLiteral("t"), QStringLiteral("k"), QStringLiteral("x"), 3})
        << QByteArray(R"({"id":"a","kind":"k","text":"x","title":"t","type":"artifact","version":3})");
    QTest::newRow("thinking") << MessageContent::thinking(QStringLiteral("hm")) << QByteArray(R"({"text":"hm","type":"thinking"})");
    QTest::newRow("generating") << MessageContent::generating(QStringLiteral("g")) << QByteArray(R"({"text":"g","type":"generating"})");
    QTest::newRow("in progress") << MessageContent::searchInProgress(QStringLiteral("q"))
                                 << QByteArray(R"({"query":"q","type":"search_in_progress"})");
    // Nothing of the original part is kept: a sticker, once decoded as unknown, is written with
    // the type "unknown" only.
    QTest::newRow("unknown") << MessageContent::unknown() << QByteArray(R"({"type":"unknown"})");
    WebSearchContent s;
    s.type = QStringLiteral("search");  // the only type that survives the trip
    s.query = QStringLiteral("q");
    // The item also derives a citation from this link, yet the encoded form below holds just the
    // text.
    s.answer = QList<WebSearchAnswerItem>{WebSearchAnswerItem(QStringLiteral("см. [1](https://www.a.ru/x)"), std::nullopt)};
    s.responseTime = 1.25;
    // The J delimiter is needed because the text contains a closing parenthesis followed by a
    // quote, which would end a plain raw string too early.
    QTest::newRow("search") << MessageContent::makeSearch(s)
                            << QByteArray(R"J({"answer":[{"text":"см. [1](https:\/\/www.a.ru/x)"}],"query":"q","responseTime":1.25,"type":"search"})J");
  }
  void roundTrips() {
    QFETCH(MessageContent, part);
    QFETCH(QByteArray, encoded);
    // Parsed objects are compared, so key order and the escaped slashes in the literals make no
    // difference.
    QCOMPARE(QJsonDocument::fromJson(json::encodeBytes(part)).object(), QJsonDocument::fromJson(encoded).object());
    QCOMPARE(json::decodeBytes<MessageContent>(json::encodeBytes(part)), part);
  }

  // Whatever type a search arrived with, it is written as "search". A web_search part is therefore
  // not equal to itself after a trip, which is why the table above uses "search".
  void searchTypeComesBackAsSearch() {
    WebSearchContent s;
    s.type = QStringLiteral("web_search");
    const MessageContent back = json::decodeBytes<MessageContent>(json::encodeBytes(MessageContent::makeSearch(s)));
    QCOMPARE(back.search.type, QStringLiteral("search"));
  }

  void messageRoundTrip() {
    QJsonObject o = messageJson();
    // The image arrives as "image" with "url" and is written as "image_url". The message is equal
    // after the trip because the decoded part does not keep the spelling it came with.
    o.insert(QStringLiteral("content"), QJsonArray{obj(R"({"type":"image","url":"u"})"), obj(R"({"type":"text","text":"t"})")});
    o.insert(QStringLiteral("providerId"), QStringLiteral("p"));
    const ChatMessage m = json::decode<ChatMessage>(o);
    QCOMPARE(json::decodeBytes<ChatMessage>(json::encodeBytes(m)), m);
    // Absent optionals must be left out of the written object, not written as null.
    QJsonObject without = messageJson();
    const QJsonObject written = json::decode<ChatMessage>(without).toJson();
    QVERIFY(!written.contains(QStringLiteral("content")));
    QVERIFY(!written.contains(QStringLiteral("providerId")));
  }

  void citations() {
    const WebSearchAnswerItem item(
        QStringLiteral("Факт [1](https://www.a.ru/1) и [[2]](https://a.ru/2) ещё [12](https://b.ru) и [123](https://c.ru)."),
        std::nullopt);
    // A failed check leaves the slot at once, so this one and the size check protect the reads
    // that follow.
    QVERIFY(item.citationSources);
    // The sources are [1] and [12]. [[2]] adds none of its own, its domain a.ru being listed
    // already through [1].
    QCOMPARE(item.citationSources->size(), 2);
    QCOMPARE(item.citationSources->at(0).index, 1);
    QCOMPARE(item.citationSources->at(0).domain, QStringLiteral("a.ru"));
    QCOMPARE(item.citationSources->at(0).url, QStringLiteral("https://www.a.ru/1"));
    QCOMPARE(item.citationSources->at(1).index, 12);
    // Each citation is cut out whole, [[2]] with both pairs of brackets, but the spaces around it
    // stay. That is why double spaces are expected here, and [123] remains with its link.
    QCOMPARE(*item.cleanedText, QStringLiteral("Факт  и  ещё  и [123](https://c.ru)."));
    const WebSearchAnswerItem plain(QStringLiteral("без ссылок"), std::nullopt);
    // With nothing to cut, both derived fields stay unset; the cleaned text is not a copy of the
    // original.
    QVERIFY(!plain.cleanedText);
    QVERIFY(!plain.citationSources);
    // The derived fields are never written.
    QCOMPARE(item.toJson().keys(), QStringList{QStringLiteral("text")});
  }
};

ZORVA_TEST_MAIN(ChatRecordsTest)
#include "tst_chat_records.moc"
