// What the workspace makes of the runtime's raw output: the one-line summary
// of a tool call's arguments, and the bounded per-session terminal log.
#include "agentviewmodel/AgentTerminalLog.h"
#include "agentviewmodel/AgentToolDisplay.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace zorva;

namespace {

// Text that does not parse gives an empty object and no error, so a typo in a row's JSON would
// quietly test the case without arguments.
QJsonObject args(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// Reduces the lines to their text, so that comparisons do not depend on whatever else a
// TerminalLine holds.
QStringList texts(const QList<TerminalLine>& lines) {
  QStringList out;
  for (const TerminalLine& line : lines) out << line.text;
  return out;
}

}  // namespace

class AgentDisplayTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void toolArguments_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QJsonObject>("arguments");
    QTest::addColumn<QString>("summary");
    const QString patch(500, 'p');
    // A letter outside ASCII shows that the limit of 60 counts QChars and not UTF-8 bytes, where
    // this text would be cut much earlier.
    const QString prompt = QString("é").repeated(70);

    QTest::newRow("exec") << "exec" << args(R"({"command":"ls -la","cwd":"/"})") << "ls -la";
    // A value of the wrong type is treated like a missing one: the number 5 is not turned into
    // "5".
    QTest::newRow("exec number") << "exec" << args(R"({"command":5})") << "";
    QTest::newRow("exec missing") << "exec" << args("{}") << "";
    QTest::newRow("read") << "read" << args(R"({"path":"/a/b.txt"})") << "/a/b.txt";
    QTest::newRow("write") << "write" << args(R"({"path":"/a","content":"x"})") << "/a";
    QTest::newRow("edit no path") << "edit" << args(R"({"file":"/a"})") << "";
    QTest::newRow("apply_patch 500") << "apply_patch" << QJsonObject{{"patch", patch}} << QString(80, 'p');
    QTest::newRow("web_search") << "web_search" << args("{\"query\":\"qt dbus\",\"url\":\"https://x\"}") << "qt dbus";
    QTest::newRow("web_fetch url only") << "web_fetch" << args("{\"url\":\"https://x.org/a\"}") << "https://x.org/a";
    // A query that is not text does not block the fallback, so the url is used as if no query had
    // been given.
    QTest::newRow("web_fetch query not text") << "web_fetch" << args("{\"query\":1,\"url\":\"https://x\"}") << "https://x";
    // With both present, the url is shown and the text is left out.
    QTest::newRow("browser url wins") << "browser" << args("{\"action\":\"open\",\"url\":\"https://x\",\"text\":\"t\"}")
                                      << "open https://x";
    // The text is cut to 40 letters before the quotes go around it, so the closing quote survives
    // and the 50 letters become 42 characters with quotes.
    QTest::newRow("browser text") << "browser" << QJsonObject{{"action", "type"}, {"text", QString(50, 't')}}
                                  << "type \"" + QString(40, 't') + "\"";
    QTest::newRow("browser action alone") << "browser" << args(R"({"action":"back"})") << "back";
    QTest::newRow("browser nothing") << "browser" << args("{}") << "";
    QTest::newRow("image prompt") << "image_generate" << QJsonObject{{"prompt", prompt}} << prompt.left(60);
    QTest::newRow("video prompt short") << "video_generate" << args(R"({"prompt":"a cat"})") << "a cat";
    // This tool is summarized from its prompt alone, and a text argument does not take its place.
    QTest::newRow("dedavur_video none") << "dedavur_video" << args(R"({"text":"x"})") << "";
    QTest::newRow("tts") << "dedavur_tts" << QJsonObject{{"text", QString(61, 's')}} << QString(60, 's');
    QTest::newRow("spawn task") << "sessions_spawn" << args(R"({"task":"do it","agentId":"a1"})") << "do it";
    QTest::newRow("spawn agent") << "sessions_spawn" << args(R"({"agentId":"a1"})") << "a1";
    QTest::newRow("spawn nothing") << "sessions_spawn" << args("{}") << "";
    QTest::newRow("other name") << "grep" << args(R"({"pattern":"x"})") << R"({"pattern":"x"})";
    // Tool names are compared with their case. "Exec" is therefore not the known tool and gets the
    // fallback, its arguments as compact JSON.
    QTest::newRow("other case") << "Exec" << args(R"({"command":"ls"})") << R"({"command":"ls"})";
    // For an unknown tool an empty object is shown as "{}", while known tools without a usable
    // argument give an empty summary.
    QTest::newRow("other empty") << "grep" << args("{}") << "{}";
  }
  void toolArguments() {
    QFETCH(QString, name);
    QFETCH(QJsonObject, arguments);
    QFETCH(QString, summary);
    QCOMPARE(agentdisplay::formatToolArguments(name, arguments), summary);
  }

  void terminalLogKeepsTheNewest500() {
    AgentTerminalLog log;
    QAbstractItemModelTester tester(&log, QAbstractItemModelTester::FailureReportingMode::QtTest);
    log.showSession(QStringLiteral("A"));
    // The spies start after showSession, so they hear only what the appends cause.
    QSignalSpy inserted(&log, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&log, &QAbstractItemModel::rowsRemoved);
    for (int i = 1; i <= 500; ++i) log.append(QStringLiteral("A"), TerminalLine::make(QString::number(i)));
    QCOMPARE(log.count(), 500);
    QCOMPARE(removed.count(), 0);

    log.append(QStringLiteral("A"), TerminalLine::make(QStringLiteral("501")));
    QCOMPARE(log.count(), 500);
    QCOMPARE(removed.count(), 1);
    // Line "1" was the one dropped, so row 0 now holds "2" and row 499 the new line. Both the
    // removal and the insertion are announced, so an attached view can follow without a reset.
    QCOMPARE(log.data(log.index(0), AgentTerminalLog::TextRole).toString(), QStringLiteral("2"));
    QCOMPARE(log.data(log.index(499), AgentTerminalLog::TextRole).toString(), QStringLiteral("501"));
    QCOMPARE(inserted.count(), 501);
    // Lines are kept as given, not split or trimmed.
    log.append(QStringLiteral("A"), TerminalLine::make(QStringLiteral(" a\nb ")));
    QCOMPARE(log.lines(QStringLiteral("A")).last().text, QStringLiteral(" a\nb "));
  }

  // One session's run never writes into another's log, and the shown log
  // follows the shown session.
  void terminalLogIsPerSession() {
    AgentTerminalLog log;
    QAbstractItemModelTester tester(&log, QAbstractItemModelTester::FailureReportingMode::QtTest);
    log.showSession(QStringLiteral("A"));
    QSignalSpy inserted(&log, &QAbstractItemModel::rowsInserted);
    log.append(QStringLiteral("A"), TerminalLine::make(QStringLiteral("a1")));
    log.append(QStringLiteral("B"), TerminalLine::make(QStringLiteral("b1")));
    log.append(QStringLiteral("B"), TerminalLine::make(QStringLiteral("b2")));
    // Only A is on screen, so the two lines for B are stored without any row signal. A signal for
    // them would announce rows that the shown log does not have.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(texts(log.lines(QStringLiteral("A"))), QStringList{QStringLiteral("a1")});

    log.showSession(QStringLiteral("B"));
    // Both lines that B collected while hidden appear as soon as it is shown.
    QCOMPARE(log.count(), 2);
    QCOMPARE(log.data(log.index(1), AgentTerminalLog::TextRole).toString(), QStringLiteral("b2"));
    // The shown session deleted: its rows go at once.
    QSignalSpy counted(&log, &AgentTerminalLog::countChanged);
    log.forgetSession(QStringLiteral("B"));
    QCOMPARE(log.count(), 0);
    // Two rows went, but the change of count is announced once.
    QCOMPARE(counted.count(), 1);
    QVERIFY(log.lines(QStringLiteral("B")).isEmpty());
    // Showing a session that has no lines yet is allowed and gives an empty log. Forgetting B and
    // moving on to C leaves A's stored lines as they were.
    log.showSession(QStringLiteral("C"));
    QCOMPARE(log.count(), 0);
    QCOMPARE(texts(log.lines(QStringLiteral("A"))), QStringList{QStringLiteral("a1")});
  }
};

QTEST_GUILESS_MAIN(AgentDisplayTest)
#include "tst_agent_display.moc"
