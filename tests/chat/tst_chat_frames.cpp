// The chat socket's wire format: the frames the client builds and the events
// every incoming frame becomes.
#include "chat/ChatFrames.h"
#include "support/TestSupport.h"

#include <QJsonDocument>

using namespace zorva;

namespace {

// QJsonObject keeps its keys sorted, so the text is the same whatever order the keys had in the
// frame.
QString compact(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

// Renders one event as a single string, so a row can state its expected events as text and a
// failed row prints them readably. The prefix gives the kind, followed by the fields checked for
// that kind. An unset optional prints as "-".
QString describe(const SocketEvent& e) {
  using K = SocketEvent::Kind;
  // There is no default branch, so a compiler with switch warnings on can point out a kind added
  // later without a description here.
  switch (e.kind) {
    case K::textChunk: return QStringLiteral("text:") + e.text;
    case K::thinkingChunk: return QStringLiteral("thinking:") + e.text;
    case K::toolStart: return QStringLiteral("toolStart:") + e.tool;
    case K::toolEnd:
      // "-" keeps unset content apart from an empty object, which would print as "{}".
      return QStringLiteral("toolEnd:") + e.tool + QLatin1Char(':') + (e.toolContent ? compact(*e.toolContent) : QStringLiteral("-"));
    case K::artifactChunk: return QStringLiteral("artifact:") + e.tool + QLatin1Char(':') + compact(e.args);
    // Reads the chat without a check, so decode must fill it in for each creation event it
    // returns.
    case K::creation: return QStringLiteral("creation:") + QString::number(e.chat->id);
    case K::error:
      return QStringLiteral("error:") + (e.chatId ? QString::number(*e.chatId) : QStringLiteral("-")) + QLatin1Char(':') + e.text;
    case K::streamEnd: return QStringLiteral("end");
    case K::connected: return QStringLiteral("connected");
    case K::disconnected: return QStringLiteral("disconnected");
    case K::message: return QStringLiteral("message");
  }
  return {};
}

// Keeps the events in the order decode returned them. A frame that yields no event gives an empty
// list, which is what the rows with {} expect.
QStringList decodeAll(const QString& frame) {
  QStringList out;
  for (const SocketEvent& e : frames::decode(frame)) out.append(describe(e));
  return out;
}

// Link and name are fixed so that only the MIME type varies between rows, since that is what
// decides the vision flag.
FileReference file(const char* mime) { return {QStringLiteral("https://s/f"), QStringLiteral("f"), QString::fromLatin1(mime)}; }

}  // namespace

// Qt Test runs a slot once per row of the table filled by the slot of the same name ending in
// _data. Because the Q_OBJECT class lives in a .cpp file, the .moc include at the end is needed to
// bring in its meta-object code.
class ChatFramesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void building_data() {
    QTest::addColumn<QJsonObject>("frame");
    QTest::addColumn<QByteArray>("expected");
    // With no text and no attachments, "content" is still written as an empty array, while "flags"
    // is left out altogether.
    QTest::newRow("send empty") << frames::sendMessage(7, QString(), {}, {})
                                << QByteArray(R"({"event":"send","data":{"chatId":7,"content":[]}})");
    // One image is enough to set the vision flag, and a project of nullopt leaves "projectId" out
    // instead of writing null.
    QTest::newRow("create image and text")
        << frames::createChat(QStringLiteral("gpt-4o"), QStringLiteral("hi"), {QStringLiteral("img")}, {}, std::nullopt)
        << QByteArray(R"({"event":"create","data":{"mode":"gpt-4o","flags":{"vision":true},
             "content":[{"type":"image_url","imageUrl":"img"},{"type":"text","text":"hi"}]}})");
    QTest::newRow("pdf alone: no flags")
        << frames::sendMessage(1, QString(), {}, {file("application/pdf")})
        << QByteArray(R"({"event":"send","data":{"chatId":1,"content":[{"type":"file_url","fileUrl":"https:\/\/s/f","filename":"f","mimetype":"application/pdf"}]}})");
    // The list of images is empty here, so the flag comes from the video/mp4 type alone.
    QTest::newRow("video file: vision")
        << frames::sendMessage(1, QString(), {}, {file("video/mp4")})
        << QByteArray(R"({"event":"send","data":{"chatId":1,"flags":{"vision":true},"content":[{"type":"file_url","fileUrl":"https:\/\/s/f","filename":"f","mimetype":"video/mp4"}]}})");
    // Parts go out as images, then files, then text, although the text is passed before both
    // lists.
    QTest::newRow("image, pdf and text in order")
        << frames::sendMessage(2, QStringLiteral("t"), {QStringLiteral("i")}, {file("application/pdf")})
        << QByteArray(R"({"event":"send","data":{"chatId":2,"flags":{"vision":true},"content":[{"type":"image_url","imageUrl":"i"},
             {"type":"file_url","fileUrl":"https:\/\/s/f","filename":"f","mimetype":"application/pdf"},{"type":"text","text":"t"}]}})");
    // The project id is 2^53 + 1. Passing through a double would turn it into 9007199254740992, so
    // it has to stay an integer all the way.
    QTest::newRow("create in project")
        << frames::createChat(QStringLiteral("m"), QStringLiteral("x"), {}, {}, qint64(9007199254740993))
        << QByteArray(R"({"event":"create","data":{"mode":"m","projectId":9007199254740993,"content":[{"type":"text","text":"x"}]}})");
    QTest::newRow("abort") << frames::abort(42) << QByteArray(R"({"event":"abort","data":{"chatId":42}})");
  }
  void building() {
    QFETCH(QJsonObject, frame);
    QFETCH(QByteArray, expected);
    // Comparing parsed objects makes key order and line breaks in the literals irrelevant, but the
    // order inside "content" still counts.
    QCOMPARE(frame, QJsonDocument::fromJson(expected).object());
  }

  void decoding_data() {
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QStringList>("events");
    auto row = [](const char* name, const char* frame, QStringList events) {
      QTest::newRow(name) << QString::fromUtf8(frame) << events;
    };
    row("chunk", R"({"event":"chunk","data":{"content":"При"}})", {QStringLiteral("text:При")});
    // A number is not converted to text: the frame is dropped instead of becoming "text:5".
    row("chunk number", R"({"event":"chunk","data":{"content":5}})", {});
    row("thinking", R"({"event":"thinking","data":{"content":"хм"}})", {QStringLiteral("thinking:хм")});
    row("names are case-sensitive", R"({"event":"Chunk","data":{"content":"a"}})", {});
    row("create", R"({"event":"create","data":{"id":77,"name":"n","mode":"m","createdAt":"c","updatedAt":"u","userId":"x"}})",
        {QStringLiteral("creation:77")});
    // An id alone does not make a chat, so no creation event is raised and nothing is thrown.
    row("create not a chat", R"({"event":"create","data":{"id":77}})", {});
    // An image tool yields two events, the start and then an artifact chunk with empty arguments.
    // A plain tool such as webSearch below yields only the start.
    row("tool start image", R"({"event":"tool_start","data":{"tool":"GenerateImage"}})",
        {QStringLiteral("toolStart:GenerateImage"), QStringLiteral("artifact:GenerateImage:{}")});
    row("tool call dalle", R"({"event":"tool_call","data":{"tool":"DALLE3"}})",
        {QStringLiteral("toolStart:DALLE3"), QStringLiteral("artifact:DALLE3:{}")});
    row("tool start plain", R"({"event":"tool_start","data":{"tool":"webSearch"}})", {QStringLiteral("toolStart:webSearch")});
    row("tool start no tool", R"({"event":"tool_start","data":{}})", {});
    row("tool args", R"({"event":"tool_call_args","data":{"tool":"artifact","args":{"title":"T"}}})",
        {QStringLiteral(R"(artifact:artifact:{"title":"T"})")});
    row("tool args not object", R"({"event":"tool_call_args","data":{"tool":"a","args":"x"}})", {});
    // A true "loading" is looked at before "content", so {"a":1} is dropped.
    row("tool end loading wins", R"({"event":"tool_end","data":{"tool":"x","loading":true,"content":{"a":1}}})",
        {QStringLiteral(R"(toolEnd:x:{"loading":true})")});
    row("tool end content", R"({"event":"tool_end","data":{"tool":"x","content":{"a":1}}})", {QStringLiteral(R"(toolEnd:x:{"a":1})")});
    // "yes" is not a bool, so "loading" is passed over and the link is used, rewritten under the
    // key "imageUrl".
    row("tool end loading not bool", R"({"event":"tool_end","data":{"tool":"x","loading":"yes","image_url":"i"}})",
        {QStringLiteral(R"(toolEnd:x:{"imageUrl":"i"})")});
    row("tool end url", R"({"event":"tool_end","data":{"tool":"x","url":"u"}})", {QStringLiteral(R"(toolEnd:x:{"imageUrl":"u"})")});
    row("tool end result url", R"({"event":"tool_end","data":{"tool":"x","result":{"url":"u"}}})",
        {QStringLiteral(R"(toolEnd:x:{"imageUrl":"u"})")});
    // A "result" without a url is passed on whole, unlike the row above, where only its link is
    // kept.
    row("tool end result object", R"({"event":"tool_end","data":{"tool":"x","result":{"files":[]}}})",
        {QStringLiteral(R"(toolEnd:x:{"files":[]})")});
    row("tool end output", R"({"event":"tool_end","data":{"tool":"x","output":{"o":2}}})", {QStringLiteral(R"(toolEnd:x:{"o":2})")});
    // The event is raised even with no content, so the end of the tool is still reported.
    row("tool end nothing", R"({"event":"tool_end","data":{"tool":"x"}})", {QStringLiteral("toolEnd:x:-")});
    row("end", R"({"event":"end","data":{}})", {QStringLiteral("end")});
    // "data" is required even for an event that takes nothing from it.
    row("end without data", R"({"event":"end"})", {});
    row("error empty", R"({"event":"error","data":{}})", {QStringLiteral("error:-:Unknown error")});
    row("error with chat", R"({"event":"error","data":{"error":"Лимит","chatId":5}})", {QStringLiteral("error:5:Лимит")});
    // "message" is preferred to "error", and a chat id sent as text is treated as absent instead
    // of being parsed to 5.
    row("error message wins", R"({"event":"error","data":{"message":"m","error":"e","chatId":"5"}})", {QStringLiteral("error:-:m")});
    row("unknown event", R"({"event":"typing","data":{}})", {});
    row("unknown event, extra keys", R"({"event":"x","data":{"content":"from content"},"extra":1} )", {});
    row("wrapper with string data", R"({"event":"message","data":"nope"})", {});
    row("not json", "hello", {});
    row("array", "[1,2]", {});
  }
  void decoding() {
    QFETCH(QString, frame);
    QFETCH(QStringList, events);
    QCOMPARE(decodeAll(frame), events);
  }

  void logLines() {
    // Must exist before the decoding below, whose log lines it collects. The whole list is
    // compared, so an extra line fails the test too.
    test::LogCapture log;
    decodeAll(QStringLiteral(R"({"event":"error","data":{}})"));
    decodeAll(QStringLiteral(R"({"event":"Chunk","data":{}})"));
    // The log writes a missing chat id as -1, while the event itself leaves it unset.
    QCOMPARE(log.lines(), (QStringList{QStringLiteral("❌ [ChatService] Server error event: Unknown error, chatId: -1"),
                                       QStringLiteral("⚠️ [ChatService] Unknown event: 'Chunk'")}));
  }

  void toolContentFallback() {
    // A frame outside the event form still carries text when its data does.
    const auto wrapped = json::decodeBytes<ToolContentWrapper>(R"({"event":"e","data":{"text":"","content":"c"}})");
    QCOMPARE(*wrapped.data.text, QStringLiteral("c"));
    const auto kept = json::decodeBytes<ToolContentWrapper>(R"({"event":"e","data":{"text":"t","content":"c"}})");
    QCOMPARE(*kept.data.text, QStringLiteral("t"));
    // "event" is a required key of the wrapper, so data alone does not decode.
    QVERIFY_THROWS_EXCEPTION(json::DecodeError, json::decodeBytes<ToolContentWrapper>(R"({"data":{}})"));
  }
};

ZORVA_TEST_MAIN(ChatFramesTest)
#include "tst_chat_frames.moc"
