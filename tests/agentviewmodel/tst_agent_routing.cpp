// Where a change to a live message lands: the session on screen, a session
// kept in the cache, or nowhere; what showing a session brings back; and the
// links a generated picture is shown by.
#include "agentviewmodel/AgentLiveMessages.h"
#include "agentviewmodel/AgentViewModel.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace zorva;

namespace {

// Drives the live message lists through their public calls and compares three things: the texts on
// screen, the texts kept in the cache and the signals the list model sends. session() builds the
// stored conversation handed to show(), and texts() reduces messages to what the rows compare. The
// order of calls matters: messages are appended while their session is on screen, and showing
// another session is what moves them to the cache. One fixed time is used throughout, so no result
// depends on the clock. The picture links are checked separately, as plain text in and Markdown
// out.
const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

// Each role also serves as the message's id and the start of its text: "user" gives the text "user
// text". Without roles the session has no stored messages.
AgentSession session(const QString& id, const QStringList& roles = {}) {
  AgentSession s;
  s.id = id;
  for (const QString& role : roles) {
    StoredAgentMessage m;
    m.id = role;
    m.role = role;
    m.text = role + QStringLiteral(" text");
    s.messages.append(m);
  }
  return s;
}

QStringList texts(const QList<AgentMessage>& messages) {
  QStringList out;
  for (const AgentMessage& m : messages) out.append(m.text);
  return out;
}

}  // namespace

class AgentRoutingTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // A: on screen with two messages; B: switched away from, cached with two;
  // C: never shown.
  void updatesGoWhereTheSessionIs_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("shownAfter");
    // Checked in each row, not just those aimed at B, so a change that lands in the wrong session
    // is noticed.
    QTest::addColumn<QStringList>("cachedBAfter");
    QTest::addColumn<int>("rowsAnnounced");
    const QStringList a{QStringLiteral("a0"), QStringLiteral("a1")};
    const QStringList b{QStringLiteral("b0"), QStringLiteral("b1")};
    QTest::newRow("shown, last") << "A" << 1 << QStringList{"a0", "a1+"} << b << 1;
    QTest::newRow("shown, first") << "A" << 0 << QStringList{"a0+", "a1"} << b << 1;
    // With two messages the valid indexes are 0 and 1, so 2 is the first one past the end.
    QTest::newRow("shown, past the end") << "A" << 2 << a << b << 0;
    QTest::newRow("shown, negative") << "A" << -1 << a << b << 0;
    // The model holds only the session on screen, so a change in the cache announces no row.
    QTest::newRow("cached") << "B" << 1 << a << QStringList{"b0", "b1+"} << 0;
    QTest::newRow("cached, past the end") << "B" << 2 << a << b << 0;
    QTest::newRow("neither shown nor cached") << "C" << 0 << a << b << 0;
  }
  void updatesGoWhereTheSessionIs() {
    QFETCH(QString, target);
    QFETCH(int, index);
    QFETCH(QStringList, shownAfter);
    QFETCH(QStringList, cachedBAfter);
    QFETCH(int, rowsAnnounced);
    AgentLiveMessages live(QStringLiteral("B"));
    // Checks the model's consistency as its signals arrive and reports a breach as a test failure.
    QAbstractItemModelTester tester(&live.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    live.append(QStringLiteral("B"), AgentMessage::assistantText(QStringLiteral("b0"), now));
    live.append(QStringLiteral("B"), AgentMessage::assistantText(QStringLiteral("b1"), now));
    // Leaves B with two messages, which puts them in the cache. B's appends must come before this
    // line and A's after it.
    live.show(session(QStringLiteral("A")), now);
    live.append(QStringLiteral("A"), AgentMessage::assistantText(QStringLiteral("a0"), now));
    live.append(QStringLiteral("A"), AgentMessage::assistantText(QStringLiteral("a1"), now));

    // The spies start after the setup, so they count only what update() causes and not the rows
    // appended above.
    QSignalSpy changed(&live.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&live.model(), &QAbstractItemModel::modelReset);
    const bool applied = live.update(target, index, [](AgentMessage& m) { m.text += QLatin1Char('+'); });
    QCOMPARE(texts(live.shownMessages()), shownAfter);
    // The dereference relies on the setup: B was left with messages, so it has a cache entry.
    QCOMPARE(texts(*live.cached(QStringLiteral("B"))), cachedBAfter);
    QCOMPARE(changed.size(), rowsAnnounced);
    // first() needs at least one recorded signal, hence the condition. Argument 0 of dataChanged
    // is the top left index, which gives the changed row.
    if (rowsAnnounced) QCOMPARE(changed.first().at(0).toModelIndex().row(), index);
    // A reset would make views rebuild all their rows for a change to one message.
    QCOMPARE(reset.size(), 0);
    // update() must return true exactly when one of the two lists changed. For "shown, last" the
    // first list becomes a0, a1+ and gives true; for "shown, negative" both stay as they were and
    // give false.
    QCOMPARE(applied, shownAfter != QStringList({"a0", "a1"}) || cachedBAfter != QStringList({"b0", "b1"}));
    // An update for an unknown session must not create an entry for it.
    QVERIFY(!live.cached(QStringLiteral("C")));
  }

  void showingSessions() {
    AgentLiveMessages live(QStringLiteral("zorvaapp-main"));
    QAbstractItemModelTester tester(&live.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Leaving an empty list keeps nothing for it; the stored conversation is
    // shown, "user" exactly for the user and every other role the assistant.
    QVERIFY(!live.show(session(QStringLiteral("A"), {"user", "assistant", "User", "tool"}), now));
    QVERIFY(!live.cached(QStringLiteral("zorvaapp-main")));
    QList<bool> users;
    for (const AgentMessage& m : live.shownMessages()) users.append(m.role == AgentMessageRole::user);
    QCOMPARE(users, (QList<bool>{true, false, false, false}));
    QVERIFY(!live.shownMessages().first().isStreaming);

    // A change while away is there when the session comes back, not the store's copy.
    live.append(QStringLiteral("A"), AgentMessage::streamingReply(now));
    // show() returns false when it starts from the stored session, as here for B, and true when a
    // live list was already there.
    QVERIFY(!live.show(session(QStringLiteral("B")), now));
    QVERIFY(live.shownMessages().isEmpty());
    // A has four stored messages at 0 to 3, so the streaming reply appended above is at index 4.
    QVERIFY(live.update(QStringLiteral("A"), 4, [](AgentMessage& m) { m.text = QStringLiteral("done"); }));
    QVERIFY(live.show(session(QStringLiteral("A"), {"user"}), now));
    // The session passed in has one message; five (four stored and the reply) shows that the
    // cached list was used.
    QCOMPARE(live.shownMessages().size(), 5);
    QCOMPARE(live.shownMessages().last().text, QStringLiteral("done"));

    // Showing the session already on screen keeps the same list.
    QVERIFY(live.show(session(QStringLiteral("A")), now));
    // The session passed in is empty, so reloading from it would have left no messages.
    QCOMPARE(live.shownMessages().size(), 5);
  }

  void pictureLinks_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("link");
    QTest::newRow("plain") << "/home/u/out/cat.png" << "file:///home/u/out/cat.png";
    // Left as they are, "#" would begin a fragment and "?" a query, cutting the path short, and
    // "%" would read as the start of an escape.
    QTest::newRow("space, hash, percent, question")
        << "/home/u/my pics/#1 100%?.png" << "file:///home/u/my%20pics/%231%20100%25%3F.png";
    // A bare closing bracket could end the Markdown link target early, so brackets are escaped
    // too, though a URL allows them.
    QTest::newRow("brackets") << "/tmp/cat (1).png" << "file:///tmp/cat%20%281%29.png";
    // Escapes are per UTF-8 byte: each Cyrillic letter takes two, so "к" becomes %D0%BA.
    QTest::newRow("Cyrillic") << "/tmp/кот.png" << "file:///tmp/%D0%BA%D0%BE%D1%82.png";
    // Escaping "?" here would turn the query into part of the path.
    QTest::newRow("web link as it is") << "https://cdn.example/a.png?x=1" << "https://cdn.example/a.png?x=1";
  }
  void pictureLinks() {
    QFETCH(QString, path);
    QFETCH(QString, link);
    // The two leading line breaks put the picture in a Markdown paragraph of its own, apart from
    // any text before it.
    QCOMPARE(AgentViewModel::mediaReference(path), QStringLiteral("\n\n![Изображение](") + link + QLatin1Char(')'));
  }
};

ZORVA_TEST_MAIN(AgentRoutingTest)
#include "tst_agent_routing.moc"
