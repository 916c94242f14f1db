// The diff-styled card's rules: which lines are additions and removals, how
// the header shortens a path, and how much of the output is shown (and that
// the copy is all of it).
#include "agentviewmodel/AgentDiffOutput.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

using namespace zorva;

// QTest stores the cells of a data column by meta type, so the enum has to be registered before
// addColumn and QFETCH can use it. The macro specializes a Qt template and must stay outside every
// class and namespace.
Q_DECLARE_METATYPE(zorva::DiffLineClass)

class TestAgentDiffOutput : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void lineClasses_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<DiffLineClass>("kind");
    const auto added = DiffLineClass::added;
    const auto removed = DiffLineClass::removed;
    const auto context = DiffLineClass::context;
    QTest::newRow("indented plus") << QStringLiteral("  +int x = 1;") << added;
    QTest::newRow("tab then minus") << QStringLiteral("\t-old") << removed;
    // File headers get no case of their own: they take the class of their first sign, just like a
    // changed line.
    QTest::newRow("file header +++") << QStringLiteral("+++ b/src/main.ts") << added;
    QTest::newRow("file header ---") << QStringLiteral("--- a/src/main.ts") << removed;
    // The minus and plus inside a hunk header do not count, since the line itself begins with @.
    QTest::newRow("hunk header") << QStringLiteral("@@ -1,3 +1,4 @@") << context;
    QTest::newRow("Added") << QStringLiteral("Added 3 lines") << added;
    // The leading words are matched with their case, so "added" in lower case stays context while
    // "Added" is an addition.
    QTest::newRow("added, lower case") << QStringLiteral("added 3 lines") << context;
    QTest::newRow("Removed") << QStringLiteral("Removed 2 lines") << removed;
    QTest::newRow("check mark anywhere") << QStringLiteral("File written ✓ done") << added;
    QTest::newRow("cross mark") << QStringLiteral("File failed ✗") << context;
    QTest::newRow("minus then plus") << QStringLiteral("-+x") << removed;
    QTest::newRow("plus then minus") << QStringLiteral("+-x") << added;
    // The check mark outranks a leading minus, so it has to be looked for before the line is taken
    // as a removal.
    QTest::newRow("minus with check mark") << QStringLiteral("- done ✓") << added;
    QTest::newRow("empty") << QString() << context;
    QTest::newRow("plain") << QStringLiteral("unchanged line") << context;
    QTest::newRow("carriage return kept") << QStringLiteral("+x\r") << added;
  }
  void lineClasses() {
    QFETCH(QString, line);
    QFETCH(DiffLineClass, kind);
    QCOMPARE(agentdiff::classify(line), kind);
  }

  void pathShortening_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown");
    QTest::newRow("five parts") << QStringLiteral("/tmp/project/src/main.ts") << QStringLiteral("src/main.ts");
    // The last two parts are kept. Split at its slash, this path is an empty part and "main.ts",
    // and joining both gives the same text back.
    QTest::newRow("two parts, first empty") << QStringLiteral("/main.ts") << QStringLiteral("/main.ts");
    QTest::newRow("a/b") << QStringLiteral("a/b") << QStringLiteral("a/b");
    QTest::newRow("bare name") << QStringLiteral("main.ts") << QStringLiteral("main.ts");
    QTest::newRow("empty") << QString() << QString();
    // The empty part after the final slash counts as one of the two, which leaves "b" and "",
    // shown as "b/".
    QTest::newRow("trailing slash") << QStringLiteral("a/b/") << QStringLiteral("b/");
  }
  void pathShortening() {
    QFETCH(QString, path);
    QFETCH(QString, shown);
    QCOMPARE(agentdiff::shortenPath(path), shown);
  }

  void shownLinesAreCutAndSplit() {
    // No output still makes one empty line, which is why the model below starts with one row.
    QCOMPARE(agentdiff::shownLines(QString()), QStringList{QString()});
    QCOMPARE(agentdiff::shownLines(QStringLiteral("a\nb\n")), (QStringList{"a", "b", ""}));
    QCOMPARE(agentdiff::shownLines(QStringLiteral("a\r\nb")), (QStringList{"a\r", "b"}));
    // 5000 characters: the first 3000 are shown, the cut inside a line; a
    // flag emoji counts as one character and is never split.
    const QString output = QString::fromUtf8("🇷🇺") + QString(4999, QLatin1Char('x'));
    const QStringList lines = agentdiff::shownLines(output);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().startsWith(QString::fromUtf8("🇷🇺")));
    // The flag is one character to the reader but two surrogate pairs, 4 UTF-16 units. It uses up
    // one of the 3000 places, leaving 2999 for the x's, so size() gives 3003.
    QCOMPARE(lines.first().size(), 4 + 2999);
  }

  void theModelShowsTheCutAndCopiesTheWhole() {
    AgentDiffOutput model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 1);  // an empty output: one empty row
    QString output = QStringLiteral("--- a\n+++ b\n@@ x @@\n+new\n-old\n");
    // The five lines above take 6 + 6 + 8 + 5 + 5 = 30 characters, and the padding forms a sixth
    // line without a newline. The cut at 3000 falls inside it and leaves 2970 of its letters to
    // show.
    output += QString(5000 - output.size(), QLatin1Char('y'));
    model.setOutput(output);
    model.setFilePath(QStringLiteral("/tmp/project/src/main.ts"));
    QCOMPARE(model.shortPath(), QStringLiteral("src/main.ts"));
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(model.index(0).data(AgentDiffOutput::KindRole).toString(), QStringLiteral("removed"));
    QCOMPARE(model.index(1).data(AgentDiffOutput::KindRole).toString(), QStringLiteral("added"));
    QCOMPARE(model.index(2).data(AgentDiffOutput::KindRole).toString(), QStringLiteral("context"));
    QCOMPARE(model.index(5).data(AgentDiffOutput::TextRole).toString().size(), 3000 - 30);
    model.copyOutput();
    QCOMPARE(QGuiApplication::clipboard()->text().size(), 5000);
  }
};

// The clipboard exists only with a QGuiApplication, so this test cannot run under a guiless main.
ZORVA_GUI_TEST_MAIN(TestAgentDiffOutput)
#include "tst_agent_diff_output.moc"
