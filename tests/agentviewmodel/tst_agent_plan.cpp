// The plan checklist read from the agent's text: the scanner's rules as a
// table of text pieces and the items they leave, and the per-session model.
#include "agentviewmodel/AgentPlan.h"
#include "agentviewmodel/AgentPlanModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace zorva;

namespace {

// An item as "text" or "text ✓" (done).
QStringList shown(const QList<AgentPlanItem>& items) {
  QStringList out;
  // The done state is folded into the text, so one QStringList comparison checks wording, order
  // and completion together.
  for (const AgentPlanItem& item : items) out << (item.isCompleted ? item.text + QStringLiteral(" ✓") : item.text);
  return out;
}

}  // namespace

// QTest runs the private slots in order and calls parser() once per row of parser_data(); the
// other two slots stand alone.
class AgentPlanTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The pieces of a row go to one AgentPlan in order. The items are in the form shown() gives, and
  // "open" is what planSectionDetected() must return after the last piece.
  void parser_data() {
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("open");  // still inside a section at the end

    QTest::newRow("numbered steps") << QStringList{"План:\n1. Read the code\n2) Fix the bug"}
                                    << QStringList{"Read the code", "Fix the bug"} << true;
    // List lines mean nothing until a heading has opened a section, so ordinary lists in a reply
    // don't turn into a plan.
    QTest::newRow("no section, no items") << QStringList{"- Read the code\n1. Fix it"} << QStringList{} << false;
    QTest::newRow("heading without colon") << QStringList{"## Plan\n- step one"} << QStringList{"step one"} << true;
    QTest::newRow("russian heading") << QStringList{"## План работ\n- шаг первый"} << QStringList{"шаг первый"} << true;
    // The heading level matters: "## Plan" opens a section by itself, while "### Plan" needs the
    // colon that the next row has.
    QTest::newRow("h3 without colon opens nothing") << QStringList{"### Plan\n- step one"} << QStringList{} << false;
    QTest::newRow("h3 with colon") << QStringList{"### My plan:\n- step one"} << QStringList{"step one"} << true;
    // A list line containing "plan:" in any case counts as a heading and leaves no item, so just
    // "step two" remains.
    QTest::newRow("list line naming a plan reopens")
        << QStringList{"Plan:\n- New PLAN: here\n- step two"} << QStringList{"step two"} << true;
    // Completion goes one way: a later "[ ]" line with the same text neither clears the mark nor
    // adds a second item.
    QTest::newRow("done then not done stays done")
        << QStringList{"plan:\n- [x] Write tests\n- [ ] Write tests"} << QStringList{"Write tests ✓"} << true;
    // The check mark line finds the open item by its text and completes it instead of appending
    // another.
    QTest::newRow("check mark completes") << QStringList{"plan:\n- [ ] Write tests\n✅ Write tests"}
                                          << QStringList{"Write tests ✓"} << true;
    QTest::newRow("capital X") << QStringList{"plan:\n- [X] Ship"} << QStringList{"Ship ✓"} << true;
    // After a number, three characters are too few and four are enough: "abc" is dropped, "abcd"
    // kept.
    QTest::newRow("short numbered rest") << QStringList{"plan:\n1. abc\n2. abcd"} << QStringList{"abcd"} << true;
    // After a check mark the number stays part of the text, unlike a plain numbered line, which
    // loses it.
    QTest::newRow("check mark before a number") << QStringList{"plan:\n✅ 1. Ran the suite"}
                                                << QStringList{"1. Ran the suite ✓"} << true;
    // The dash and the blanks around the text are stripped, and a done line with no earlier item
    // adds one that is already completed.
    QTest::newRow("ballot box") << QStringList{"plan:\n☑  — Done thing  "} << QStringList{"Done thing ✓"} << true;
    QTest::newRow("check mark alone") << QStringList{"plan:\n✅ !!!"} << QStringList{} << true;
    // Blank lines leave the section open, so "two step" counts. The prose line closes it, so
    // "three step" is ignored.
    QTest::newRow("blank keeps, paragraph ends")
        << QStringList{"plan:\n- one step\n\n   \n- two step\nSome prose.\n- three step"}
        << QStringList{"one step", "two step"} << false;
    // With CRLF line ends the empty line closes the section, unlike the blank lines of the row
    // above, so "two step" is not taken.
    QTest::newRow("crlf") << QStringList{"plan:\r\n- one step\r\n\r\n- two step\r\n"} << QStringList{"one step"}
                          << false;
    QTest::newRow("markers removed") << QStringList{"plan:\n- **Bold** __step__ `code`"}
                                     << QStringList{"Bold step code"} << true;
    QTest::newRow("two letters in code") << QStringList{"plan:\n- `ls`"} << QStringList{} << true;
    // The "taskId" filter is case-sensitive: "taskId 42 step" goes, "taskid fine" stays. A line
    // with a link is dropped too.
    QTest::newRow("links and task ids") << QStringList{"plan:\n- see https://x.org\n- taskId 42 step\n- taskid fine"}
                                        << QStringList{"taskid fine"} << true;
    QTest::newRow("200 kept, 201 dropped") << QStringList{"plan:\n- " + QString(200, 'a') + "\n- " + QString(201, 'b')}
                                           << QStringList{QString(200, 'a')} << true;
    // Each character here is two UTF-16 units, so the text is 400 units long and still within the
    // limit of 200.
    QTest::newRow("200 by user-perceived characters")
        << QStringList{"plan:\n- " + QString("e\u0301").repeated(200)} << QStringList{QString("e\u0301").repeated(200)}
        << true;
    // A marker needs a blank after it to make an item. These lines give none, but they don't close
    // the section either, or "real step" would be missing.
    QTest::newRow("bare markers and rules") << QStringList{"plan:\n-no blank\n---\n1.Glued text\n•tight\n- real step"}
                                            << QStringList{"real step"} << true;
    QTest::newRow("bullet dot") << QStringList{"plan:\n• шаг с точкой"} << QStringList{"шаг с точкой"} << true;
    QTest::newRow("duplicate once") << QStringList{"plan:\n- same step\n- same step"} << QStringList{"same step"} << true;
    // The section opened by the first parse() call must still be open in the next two, as streamed
    // text arrives in parts.
    QTest::newRow("section across pieces") << QStringList{"Intro.\nPlan:", "\n- first step", "\n- second step"}
                                           << QStringList{"first step", "second step"} << true;
    QTest::newRow("tabs trimmed") << QStringList{"plan:\n\t- tabbed step\t"} << QStringList{"tabbed step"} << true;
  }
  void parser() {
    QFETCH(QStringList, pieces);
    QFETCH(QStringList, items);
    QFETCH(bool, open);
    AgentPlan plan;
    for (const QString& piece : pieces) plan.parse(piece);
    QCOMPARE(shown(plan.items()), items);
    QCOMPARE(plan.planSectionDetected(), open);
  }

  void changesAreReported() {
    AgentPlan plan;
    using K = AgentPlan::Change::Kind;
    // Five lines give three changes: two appended at 0 and 1, then item 0 completed. The repeated
    // done line changes nothing and is not reported.
    QCOMPARE(plan.parse(QStringLiteral("plan:\n- one step\n- two step\n- [x] one step\n- [x] one step")),
             (QList<AgentPlan::Change>{{K::appended, 0}, {K::appended, 1}, {K::completed, 0}}));
    plan.reset();
    QVERIFY(plan.items().isEmpty());
    QVERIFY(!plan.planSectionDetected());
  }

  // Each session builds its own plan; a new run empties only its own.
  void modelKeepsPlansPerSession() {
    AgentPlanModel model;
    // The tester checks the model's signals and indexes on every change and turns a violation into
    // a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.showSession(QStringLiteral("A"));
    // Showing a session may reset the model, so the spy is emptied here; the zero expected below
    // covers just the run.
    reset.clear();

    model.startRun(QStringLiteral("A"));
    model.addAssistantText(QStringLiteral("A"), QStringLiteral("Plan:\n- step one\n"));
    // This piece continues the section from the piece before: it inserts one row and changes row
    // 0, which makes two insertions and one change in total.
    model.addAssistantText(QStringLiteral("A"), QStringLiteral("- step two\n- [x] step one"));
    QCOMPARE(model.count(), 2);
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.data(model.index(0), AgentPlanModel::IsCompletedRole).toBool(), true);
    QCOMPARE(model.data(model.index(1), AgentPlanModel::TextRole).toString(), QStringLiteral("step two"));
    QCOMPARE(reset.count(), 0);

    // A run in the background session B: nothing on screen moves.
    model.startRun(QStringLiteral("B"));
    // B's plan grows while A is on screen, so the model's row count and signals must stay as they
    // were; the new item is visible through items() alone.
    model.addAssistantText(QStringLiteral("B"), QStringLiteral("plan:\n- other step"));
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(model.count(), 2);
    QCOMPARE(shown(model.items(QStringLiteral("B"))), QStringList{QStringLiteral("other step")});
    QVERIFY(model.planSectionDetected(QStringLiteral("B")));
    QVERIFY(model.planSectionDetected(QStringLiteral("A")));

    model.showSession(QStringLiteral("B"));
    QCOMPARE(model.count(), 1);
    // A new run in the shown session empties its rows at once, while A's two items stay.
    model.startRun(QStringLiteral("B"));
    QCOMPARE(model.count(), 0);
    QCOMPARE(model.items(QStringLiteral("A")).size(), 2);

    // A forgotten session reads as an empty plan, not as an error.
    model.forgetSession(QStringLiteral("A"));
    QVERIFY(model.items(QStringLiteral("A")).isEmpty());
  }
};

QTEST_GUILESS_MAIN(AgentPlanTest)
#include "tst_agent_plan.moc"
