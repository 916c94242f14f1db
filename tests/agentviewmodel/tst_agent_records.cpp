// The agent workspace's records: the attachment's stored form and symbol, the
// tool call's stored form, the model and reasoning tables and the model-id normalisation.
#include "agent/AgentModelOptions.h"
#include "agent/AgentSessionRecords.h"
#include "agentviewmodel/AgentRecords.h"

#include <QJsonDocument>
#include <QTest>

using namespace zorva;

namespace {

// Pins the stored forms and lookup tables of the agent's records, so a change to either has to be
// made here as well. Attachments go from JSON bytes to a record and back, with decode() as the
// entry for both the accepting and the rejecting test. Tool calls go to their stored struct and
// return, and the model and reasoning tables are compared with literal ids and counts. The tests
// share only the constant fullAttachment and build the rest themselves, so they don't depend on
// their order.
AgentAttachment decode(const QByteArray& json) { return json::decodeBytes<AgentAttachment>(json); }

// "extra" is no field of the record. Reading has to pass over it, and since attachmentJson
// compares the written keys exactly, it must not come back on writing.
const QByteArray fullAttachment =
    R"({"id":"A1","filename":"a.png","localPath":"/tmp/a.png","mimeType":"image/png","fileSize":12,"extra":1})";

}  // namespace

class AgentRecordsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void attachmentIcon_data() {
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QString>("icon");
    QTest::newRow("png") << "image/png" << "photo";
    QTest::newRow("svg") << "image/svg+xml" << "photo";
    // The MIME match is case-sensitive: capitals miss the image rule and end at the general "doc".
    QTest::newRow("capitals") << "IMAGE/PNG" << "doc";
    QTest::newRow("pdf") << "application/pdf" << "doc.text";
    QTest::newRow("plain") << "text/plain" << "doc.plaintext";
    QTest::newRow("markdown") << "text/markdown" << "doc.plaintext";
    QTest::newRow("json") << "application/json" << "curlybraces";
    // A "text/" prefix alone does not give "doc.plaintext"; HTML falls through to "doc".
    QTest::newRow("html") << "text/html" << "doc";
    QTest::newRow("empty") << "" << "doc";
  }
  void attachmentIcon() {
    QFETCH(QString, mime);
    QFETCH(QString, icon);
    // The name "f" has no extension and stays the same in each row, so the icon can only follow
    // from the MIME type.
    QCOMPARE(AgentAttachment::make(QStringLiteral("f"), QStringLiteral("/f"), mime, 1).iconName(), icon);
  }

  void attachmentJson() {
    const AgentAttachment read = decode(fullAttachment);
    QCOMPARE(read, (AgentAttachment{QStringLiteral("A1"), QStringLiteral("a.png"), QStringLiteral("/tmp/a.png"),
                                    QStringLiteral("image/png"), 12}));
    // The stored keys, exactly: the session file depends on them.
    const QJsonObject written = read.toJson();
    // QJsonObject returns its keys sorted, not in writing order. "fileSize" precedes "filename"
    // because a capital S sorts before a small n.
    QCOMPARE(written.keys(), (QStringList{QStringLiteral("fileSize"), QStringLiteral("filename"), QStringLiteral("id"),
                                          QStringLiteral("localPath"), QStringLiteral("mimeType")}));
    QVERIFY(written.value(QStringLiteral("fileSize")).isDouble());
    // Goes through real bytes rather than the object, so the text form is covered as well as the
    // field mapping.
    QCOMPARE(json::decodeBytes<AgentAttachment>(QJsonDocument(written).toJson()), read);

    AgentAttachment other = read;
    // One differing field must break equality; otherwise the comparisons above would prove little
    // about the size.
    other.fileSize = 13;
    QVERIFY(!(other == read));

    // A made attachment has an upper-case UUID of its own; a read one must bring its id.
    const AgentAttachment made = AgentAttachment::make(QStringLiteral("a"), QStringLiteral("/a"), QStringLiteral("x/y"), 1);
    // fromString gives a null UUID for text it can't parse, so this checks the id's shape and the
    // next line its case.
    QVERIFY(!QUuid::fromString(made.id).isNull());
    QCOMPARE(made.id, made.id.toUpper());
  }

  void attachmentJsonRejects_data() {
    QTest::addColumn<QByteArray>("json");
    // Each row spoils one field of an otherwise complete object, so a rejection can only come from
    // that field.
    QTest::newRow("no id") << QByteArray(R"({"filename":"a","localPath":"/a","mimeType":"x","fileSize":1})");
    QTest::newRow("size as text") << QByteArray(R"({"id":"1","filename":"a","localPath":"/a","mimeType":"x","fileSize":"1"})");
    // 1.5 is a valid JSON number, so checking the type is not enough: the size must also be whole.
    QTest::newRow("size fraction") << QByteArray(R"({"id":"1","filename":"a","localPath":"/a","mimeType":"x","fileSize":1.5})");
    QTest::newRow("null path") << QByteArray(R"({"id":"1","filename":"a","localPath":null,"mimeType":"x","fileSize":1})");
  }
  void attachmentJsonRejects() {
    QFETCH(QByteArray, json);
    // The local variable json does not hide the namespace, because a name before :: is looked up
    // only among namespaces and types.
    QVERIFY_THROWS_EXCEPTION(json::DecodeError, decode(json));
  }

  void toolCallStoredForm() {
    AgentToolCall call = AgentToolCall::started(QStringLiteral("exec"), QStringLiteral("ls"));
    QVERIFY(!call.isComplete);
    QCOMPARE(call.duration, 0.0);
    call.output = QStringLiteral("a\nb");
    call.duration = 1.5;
    call.isComplete = true;
    const StoredToolCall stored = call.toStored();
    // QUuid writes lower case by itself, so the upper-casing is part of the stored form.
    QCOMPARE(stored.id, call.id.toString(QUuid::WithoutBraces).toUpper());
    // stored.id stands on both sides, so this line is about the other fields; the id was checked
    // just above.
    QCOMPARE(stored, (StoredToolCall{stored.id, QStringLiteral("exec"), QStringLiteral("ls"), QStringLiteral("a\nb"), 1.5, true}));
    const AgentToolCall back = AgentToolCall::fromStored(stored);
    QVERIFY(back.id != call.id);  // a loaded call is a new row
    QCOMPARE(back.name, call.name);
    QCOMPARE(back.output, call.output);
    QCOMPARE(back.isComplete, true);
  }

  void modelTables() {
    const auto& models = agentmodels::modelOptions();
    QCOMPARE(models.size(), 11);
    QCOMPARE(models.first().id, QStringLiteral("auto"));
    QCOMPARE(models.last().id, QStringLiteral("gpt-5.4-codex"));
    // The id list has to keep step with the options table: a model added to one alone makes the
    // two counts differ.
    QCOMPARE(agentmodels::supportedModelIds().size(), 11);
    QStringList premium;
    for (const AgentModelOption& o : models)
      if (o.isPremium) premium << o.id;
    // List comparison includes order, so the premium models must also keep their places relative
    // to each other in the table.
    QCOMPARE(premium, (QStringList{QStringLiteral("gpt-5.4"), QStringLiteral("claude-opus-4-6"),
                                   QStringLiteral("gemini-3.1-pro-preview-customtools")}));
    const auto& levels = agentmodels::thinkingLevels();
    QCOMPARE(levels.size(), 6);
    QCOMPARE(levels.first().id, QStringLiteral("off"));
    QCOMPARE(levels.last().id, QStringLiteral("xhigh"));

    // Same identity, different cost: different rows.
    AgentModelOption cheaper = models.at(1);
    // cheaper is a copy, so the shared table keeps its own multiplier.
    cheaper.multiplier = 0.5;
    QCOMPARE(cheaper.id, models.at(1).id);
    QVERIFY(!(cheaper == models.at(1)));
    AgentModelOption zero{QStringLiteral("z"), QStringLiteral("Z"), 0.0};
    AgentModelOption negativeZero{QStringLiteral("z"), QStringLiteral("Z"), -0.0};
    // 0.0 and -0.0 compare equal as numbers though their bits differ; a bytewise comparison would
    // make these two different rows.
    QVERIFY(zero == negativeZero);
  }

  void normalizedModel_data() {
    QTest::addColumn<std::optional<QString>>("input");
    QTest::addColumn<QString>("result");
    QTest::newRow("nothing") << std::optional<QString>() << "deepseek-v4-flash";
    // An optional that holds an empty string is not the same input as an optional holding nothing,
    // yet both end at the default model.
    QTest::newRow("empty") << std::optional<QString>(QString()) << "deepseek-v4-flash";
    QTest::newRow("deepseek-chat") << std::optional<QString>(QStringLiteral("deepseek-chat")) << "deepseek-v4-flash";
    // The result is not the default, so a retired id needs a mapping of its own; falling through
    // as unknown would give "deepseek-v4-flash".
    QTest::newRow("old grok") << std::optional<QString>(QStringLiteral("grok-4-fast-non-reasoning-latest"))
                              << "grok-4-1-fast-non-reasoning-latest";
    QTest::newRow("old gemini") << std::optional<QString>(QStringLiteral("gemini-2.5-flash"))
                                << "gemini-3.1-flash-lite-preview";
    QTest::newRow("known") << std::optional<QString>(QStringLiteral("claude-opus-4-6")) << "claude-opus-4-6";
    QTest::newRow("auto") << std::optional<QString>(QStringLiteral("auto")) << "auto";
    // "gpt-5.4" is in the table, but ids are matched exactly, so the capitals make this one
    // unknown.
    QTest::newRow("case differs") << std::optional<QString>(QStringLiteral("GPT-5.4")) << "deepseek-v4-flash";
    QTest::newRow("unknown") << std::optional<QString>(QStringLiteral("gpt-3")) << "deepseek-v4-flash";
  }
  void normalizedModel() {
    QFETCH(std::optional<QString>, input);
    QFETCH(QString, result);
    QCOMPARE(agentmodels::normalizedModel(input), result);
  }
};

// The guiless main creates no GUI application, so these tests need no display.
QTEST_GUILESS_MAIN(AgentRecordsTest)
#include "tst_agent_records.moc"
