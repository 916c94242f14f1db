// Agent folders in a real settings file and agent sessions in a real
// sessions.json, in a fresh home folder per case.
#include "agent/AgentPaths.h"
#include "agent/AgentProjectStore.h"
#include "agent/AgentSessionStore.h"
#include "agentviewmodel/AgentScreen.h"
#include "platform/UserDefaults.h"
#include "AgentTestSupport.h"
#include "chat/ChatTestSupport.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QTimeZone>

using namespace zorva;

namespace {

// The id is cut from the first eight characters of the text, so two messages that start alike
// share an id. The timestamp falls on a whole second, which lets a message compare equal after a
// trip through the file.
StoredAgentMessage message(const QString& role, const QString& text) {
  StoredAgentMessage m;
  m.id = QStringLiteral("m-") + text.left(8);
  m.role = role;
  m.text = text;
  m.timestamp = QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);
  return m;
}

// Builds one stored session. The two times differ in form on purpose: createdAt is in UTC, while
// updatedAt carries a +03:00 offset and so means 06:30 UTC. The extra text lands right after the
// messages value, so it must begin with a comma. All three values go into a single arg call, so a
// percent sign inside one of them is not taken for a placeholder.
QByteArray sessionJson(const QString& id, bool withMessage, const QString& extra = {}) {
  const QString messages = withMessage ? QStringLiteral(R"([{"id":"m1","role":"user","text":"hi","timestamp":"2025-03-01T09:30:00Z"}])")
                                       : QStringLiteral("[]");
  return QStringLiteral(R"({"id":"%1","title":"t","lastMessage":"","createdAt":"2025-03-01T09:30:00Z",)"
                        R"("updatedAt":"2025-03-01T09:30:00+03:00","messages":%2%3})")
      .arg(id, messages, extra)
      .toUtf8();
}

}  // namespace

// Qt Test calls init() before each test function and again before each data row, so no case sees
// the folders or sessions of another. A function whose name ends in _data fills the rows that its
// namesake fetches.
class AgentSessionsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::AgentHome> home;
  // Both project stores and the restarts simulated in a case read this one object, which is how a
  // later store sees what an earlier one saved.
  std::unique_ptr<UserDefaults> defaults;
  // Cases change nowValue while a store is alive and expect the new time in its next change, so
  // the stores must read the clock at each use.
  test::FakeClock clock;

  QString documents() const { return home->path() + QStringLiteral("/Documents"); }
  QString storePath() const { return AgentPaths::agentDirectory() + QStringLiteral("/sessions.json"); }

  std::unique_ptr<AgentProjectStore> makeProjects() {
    return std::make_unique<AgentProjectStore>(*defaults, clock, [this] { return documents(); });
  }

  // Reading the file is asynchronous, so this runs the event loop until the store reports that it
  // is loaded. On a timeout it only warns and still returns the store, and the case then fails at
  // its own checks. The store works with the given project store, so callers declare that one
  // first and it is destroyed last.
  std::unique_ptr<AgentSessionStore> makeSessions(AgentProjectStore& projects) {
    auto store = std::make_unique<AgentSessionStore>(storePath(), projects, clock);
    const bool loaded = test::spinUntil([&] { return store->isLoaded(); });
    if (!loaded) qWarning("the session store did not load");
    return store;
  }

 private Q_SLOTS:
  // The home folder comes first because the path of the settings file is taken from it.
  void init() {
    home = std::make_unique<test::AgentHome>();
    defaults = std::make_unique<UserDefaults>(home->path() + QStringLiteral("/defaults.conf"));
    clock.nowValue = 1'800'000'000.0;  // whole seconds: the file keeps no fraction
  }

  // ---- folders ------------------------------------------------------------

  void firstStartAddsTheDefaultFolder() {
    // A folder's createdAt counts seconds from 978307200 on the clock, so this time must come back
    // as 1000.5. The half second shows that folder times keep their fraction, unlike session
    // times.
    clock.nowValue = 978307200.0 + 1000.5;
    auto projects = makeProjects();
    QCOMPARE(projects->projects().size(), 1);
    const AgentProject folder = projects->projects().first();
    QVERIFY(QFileInfo(documents() + QStringLiteral("/DedavUR")).isDir());
    QCOMPARE(folder.path, documents() + QStringLiteral("/DedavUR"));
    QCOMPARE(folder.displayName, QStringLiteral("DedavUR"));
    QCOMPARE(folder.createdAt, 1000.5);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")).match(folder.id).hasMatch());
    // The saved bytes must decode to the very list held in memory, with no field lost on the way.
    QCOMPARE(json::decodeBytes<QList<AgentProject>>(*defaults->data(AgentProjectStore::storageKey)), projects->projects());
    QVERIFY(defaults->data(AgentProjectStore::bookmarkKeyPrefix + folder.id));
    // The next start reads the same list and adds nothing.
    QCOMPARE(makeProjects()->projects(), projects->projects());
  }

  // Adding the same path twice is allowed and gives two entries, each with its own id and
  // bookmark, so removing one leaves the other whole.
  void addingAndRemovingFolders() {
    auto projects = makeProjects();
    const QString defaultId = projects->projects().first().id;
    const QString work = home->path() + QStringLiteral("/work");
    QDir().mkpath(work);
    // The default folder was added when the store was made, before this spy existed, so only the
    // two calls below are counted.
    QSignalSpy changed(projects.get(), &AgentProjectStore::projectsChanged);
    projects->addProject(work);
    projects->addProject(work);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(projects->projects().size(), 3);
    const AgentProject a = projects->projects().at(1), b = projects->projects().at(2);
    QVERIFY(a.id != b.id);
    QCOMPARE(a.path, work);
    QVERIFY(defaults->data(AgentProjectStore::bookmarkKeyPrefix + a.id));
    QVERIFY(defaults->data(AgentProjectStore::bookmarkKeyPrefix + b.id));

    projects->removeProject(a.id);
    QVERIFY(!defaults->contains(AgentProjectStore::bookmarkKeyPrefix + a.id));
    // A second store on the same settings shows that the removal was saved at once and not only
    // applied in memory.
    QCOMPARE(makeProjects()->projects(), projects->projects());
    projects->removeProject(b.id);
    projects->removeProject(defaultId);
    // The running store accepts an empty list. Only the next store to be made fills it again.
    QVERIFY(projects->projects().isEmpty());
    // The next start adds the default folder again, with a new id.
    auto next = makeProjects();
    QCOMPARE(next->projects().size(), 1);
    QVERIFY(next->projects().first().id != defaultId);
  }

  void removingAFolderNamedFromTheList() {
    auto projects = makeProjects();
    const QString work = home->path() + QStringLiteral("/work");
    QDir().mkpath(work);
    projects->addProject(work);
    // Both ids are copied before the removal, because afterwards the list can no longer tell which
    // entry was removed.
    const QString removed = projects->projects().at(0).id, kept = projects->projects().at(1).id;
    // The id lives in the list the removal erases from.
    projects->removeProject(projects->projects().first().id);
    QCOMPARE(projects->projects().size(), 1);
    QCOMPARE(projects->projects().first().id, kept);
    // The bookmark is checked as well as the list: an id that changed during the erase could take
    // out the right entry and then clear the wrong key.
    QVERIFY(!defaults->contains(AgentProjectStore::bookmarkKeyPrefix + removed));
    QVERIFY(defaults->contains(AgentProjectStore::bookmarkKeyPrefix + kept));
  }

  void resolvingAFolder() {
    auto projects = makeProjects();
    const QString work = home->path() + QStringLiteral("/work");
    QDir().mkpath(work);
    projects->addProject(work);
    // This is a copy, so it stays usable for the checks below whatever later happens to the list.
    const AgentProject folder = projects->projects().last();
    QCOMPARE(projects->resolveBookmark(folder), work);
    // The bookmarked folder is gone: the listed path, and the bookmark stays.
    QDir(work).removeRecursively();
    QCOMPARE(projects->resolveBookmark(folder), folder.path);
    QVERIFY(defaults->contains(AgentProjectStore::bookmarkKeyPrefix + folder.id));
    // No bookmark (a folder that did not exist when added).
    projects->addProject(home->path() + QStringLiteral("/not-there"));
    const AgentProject missing = projects->projects().last();
    // A bookmark is made only for a folder that exists when it is added. Resolving an entry
    // without one falls back to its listed path.
    QVERIFY(!defaults->contains(AgentProjectStore::bookmarkKeyPrefix + missing.id));
    QCOMPARE(projects->resolveBookmark(missing), home->path() + QStringLiteral("/not-there"));
  }

  void undecodableFolderListStartsOver() {
    // The entry is complete, but createdAt is a date string where the store keeps a number. That
    // one field makes the whole list undecodable, and the start then goes on as if no list had
    // been saved.
    defaults->set(AgentProjectStore::storageKey,
                  QByteArray(R"([{"id":"X","path":"/p","displayName":"p","createdAt":"2025-01-01T00:00:00Z"}])"));
    auto projects = makeProjects();
    QCOMPARE(projects->projects().size(), 1);
    QCOMPARE(projects->projects().first().displayName, QStringLiteral("DedavUR"));
  }

  // ---- sessions -----------------------------------------------------------

  void emptySessionsAreReused() {
    auto projects = makeProjects();
    auto store = makeSessions(*projects);
    const AgentSession folderSession = store->createSession(QStringLiteral("F1"));
    // The write from the creation above has to finish first, or it could put the file back after
    // the removal and spoil the check below.
    store->waitForPendingWrites();
    // With the file gone, its absence after the next call proves that reusing a session writes
    // nothing.
    QVERIFY(QFile::remove(storePath()));
    QCOMPARE(store->createSession(QStringLiteral("F1")).id, folderSession.id);  // reused, nothing written
    store->waitForPendingWrites();
    QVERIFY(!QFileInfo::exists(storePath()));
    QCOMPARE(store->activeSessionId(), folderSession.id);

    const AgentSession general = store->createSession(std::nullopt);  // a folder's empty session is not reused
    QVERIFY(general.id != folderSession.id);
    QVERIFY(!general.projectId);
    QCOMPARE(store->sessions().first().id, general.id);
    // An empty project id means the same as no id: it finds the general session instead of making
    // one for a folder with an empty name.
    QCOMPARE(store->createSession(QString()).id, general.id);
    QCOMPARE(store->generalSessions().size(), 1);
    QCOMPARE(store->sessions(QStringLiteral("F1")).size(), 1);
    QCOMPARE(general.title, QStringLiteral("Новая сессия"));
    QCOMPARE(general.createdAt.toSecsSinceEpoch(), qint64(clock.nowValue));
  }

  void titlesAndLastMessages_data() {
    QTest::addColumn<QStringList>("messages");  // "role:text"
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("lastMessage");
    // Sixty characters are more than a title holds (40) and fewer than a last message holds (100),
    // so the first row cuts one and leaves the other whole.
    const QString sixty = QString(60, QLatin1Char('a'));
    const QString accent = QStringLiteral("e\u0301");       // one character written as two
    const QString emoji = QStringLiteral("\U0001F469\u200D\U0001F4BB");  // one character
    QTest::newRow("first user message names it") << QStringList{"user:" + sixty} << sixty.left(40) << sixty;
    QTest::newRow("only the first renames") << QStringList{"user:first", "user:second"} << "first" << "second";
    QTest::newRow("assistant never renames") << QStringList{"assistant:hello", "user:question"} << "question" << "question";
    // An empty first user message still uses up the one renaming. The title becomes empty, not the
    // default one, and the later message changes only lastMessage.
    QTest::newRow("empty first message") << QStringList{"user:", "user:later"} << "" << "later";
    // Lengths count characters as a reader sees them. The title takes 39 accented letters and the
    // emoji, which makes 40 characters but 39 * 2 + 5 = 83 UTF-16 units. The last message takes
    // the same 40 and then 60 of the 200 x, which makes 100. Cutting by units would end much
    // earlier and could split a character.
    QTest::newRow("cut by characters")
        << QStringList{"user:" + accent.repeated(39) + emoji + QStringLiteral("x").repeated(200)}
        << accent.repeated(39) + emoji << accent.repeated(39) + emoji + QStringLiteral("x").repeated(60);
  }

  void titlesAndLastMessages() {
    QFETCH(QStringList, messages);
    QFETCH(QString, title);
    QFETCH(QString, lastMessage);
    auto projects = makeProjects();
    auto store = makeSessions(*projects);
    const QString id = store->createSession(std::nullopt).id;
    // Only the first colon separates role from text, so the text may hold further colons or be
    // empty.
    for (const QString& m : messages)
      store->addMessage(id, message(m.section(QLatin1Char(':'), 0, 0), m.section(QLatin1Char(':'), 1)));
    QCOMPARE(store->sessions().first().title, title);
    QCOMPARE(store->sessions().first().lastMessage, lastMessage);
  }

  void aMessageMovesItsSessionToTheFront() {
    auto projects = makeProjects();
    auto store = makeSessions(*projects);
    QStringList ids;
    for (int i = 0; i < 3; ++i) {
      const QString id = store->createSession(std::nullopt).id;
      // Each session gets a message before the next is created. Without it createSession would
      // hand back the same empty session, and there would be one id instead of three.
      store->addMessage(id, message(QStringLiteral("user"), QString::number(i)));
      // Prepending mirrors the store, which puts new sessions in front: the ids stand for the
      // messages 2, 1, 0.
      ids.prepend(id);
    }
    clock.nowValue += 60;
    // The middle session moves to the front, so the order is now ids 1, 0, 2.
    store->addMessage(ids.at(1), message(QStringLiteral("assistant"), QStringLiteral("reply")));
    QCOMPARE(store->sessions().first().id, ids.at(1));
    QCOMPARE(store->sessions().first().updatedAt.toSecsSinceEpoch(), qint64(clock.nowValue));
    // A message for an unknown id must be dropped without creating a session.
    store->addMessage(QStringLiteral("nope"), message(QStringLiteral("user"), QStringLiteral("x")));
    store->toggleFavorite(ids.at(2));
    QCOMPARE(store->sessions().last().isFavorite, true);
    QCOMPARE(store->sessions().last().id, ids.at(2));  // pinning keeps the order

    store->setActiveSessionId(ids.at(1));
    // Deleting the active session makes the first remaining one active, here ids 0. Once the last
    // is gone, the active id is empty.
    store->deleteSession(ids.at(1));
    QCOMPARE(store->activeSessionId(), store->sessions().first().id);
    store->deleteSession(ids.at(0));
    store->deleteSession(ids.at(2));
    QCOMPARE(store->activeSessionId(), QString());

    // Everything reached the file, records whole.
    store->createSession(QStringLiteral("F"));
    StoredAgentMessage full = message(QStringLiteral("assistant"), QStringLiteral("done"));
    full.duration = 2.5;
    // The size does not fit in 32 bits, so a narrowing on the way to the file or back would show
    // in the comparison.
    full.attachments = QList<AgentAttachment>{{"a1", "photo.png", "/tmp/photo.png", "image/png", 1234567890123}};
    full.toolCalls = QList<StoredToolCall>{{"t1", "exec", "ls", "out", 0.25, true}};
    full.audioFiles = QStringList{"/a.mp3"};
    // A list with no entries is set on purpose, so that the comparison covers this case beside the
    // filled audio list.
    full.videoFiles = QStringList{};
    store->addMessage(store->sessions().first().id, full);
    // The second store reads the file itself, so the first must have finished writing it.
    store->waitForPendingWrites();
    auto reread = makeSessions(*projects);
    QCOMPARE(reread->sessions(), store->sessions());

    // A fraction of a second is not kept.
    clock.nowValue += 0.75;
    const QString id = store->sessions().first().id;
    store->addMessage(id, message(QStringLiteral("user"), QStringLiteral("more")));
    store->waitForPendingWrites();
    // The clock stands at 1800000060.75, and the file gives back 1800000060 seconds exactly: the
    // fraction is cut off, not rounded up.
    QCOMPARE(makeSessions(*projects)->sessions().first().updatedAt.toMSecsSinceEpoch(),
             qint64(clock.nowValue - 0.75) * 1000);
  }

  // The stored sessions cover four cases: A has a message and no folder, B is empty and has no
  // folder, C is empty and belongs to a folder that is not listed, and D is a favorite with a
  // message.
  void startUpCleansAndMovesSessionsIntoTheFirstFolder() {
    auto projects = makeProjects();
    const QString first = projects->projects().first().id;
    test::writeText(storePath(), "[" + sessionJson("A", true) + "," + sessionJson("B", false) + "," +
                                     sessionJson("C", false, R"(,"projectId":"OTHER")") + "," + sessionJson("D", true, R"(,"isFavorite":true)") +
                                     "]");
    auto store = makeSessions(*projects);
    QStringList ids;
    for (const AgentSession& s : store->sessions()) ids << s.id + QLatin1Char('=') + s.projectId.value_or(QString());
    // Of the two empty sessions only the first, B, is kept and C is dropped. The sessions without
    // a folder now belong to the first one, and their order is unchanged.
    QCOMPARE(ids, (QStringList{"A=" + first, "B=" + first, "D=" + first}));
    QVERIFY(store->sessions().last().isFavorite);
    store->waitForPendingWrites();
    // The start itself writes the cleaned list back, with no change made by the case.
    QCOMPARE(json::decodeBytes<QList<AgentSession>>(test::readAll(storePath())), store->sessions());
  }

  void changesBeforeTheFirstReadKeepTheStoredSessions() {
    auto projects = makeProjects();
    const QString folder = projects->projects().first().id;
    // The stored sessions already belong to the first folder and have messages, so the start has
    // nothing to clean or move, and a difference can come only from the early changes.
    const QString extra = QStringLiteral(R"(,"projectId":"%1")").arg(folder);
    test::writeText(storePath(), "[" + sessionJson("A", true, extra) + "," + sessionJson("B", true, extra) + "," +
                                     sessionJson("C", true, extra) + "]");
    // Created, pinned and deleted before the file has been read and merged.
    AgentSessionStore store(storePath(), *projects, clock);
    // The store is made directly because makeSessions would wait for the load, and nothing has run
    // the event loop yet.
    QVERIFY(!store.isLoaded());
    const QString made = store.createSession(folder).id;
    store.toggleFavorite(made);
    // The session made above belongs to a folder, so this call creates a second one instead of
    // reusing it.
    const QString dropped = store.createSession(std::nullopt).id;
    store.deleteSession(dropped);
    // Waiting for writes also completes the first read and the merge, as the next check shows
    // without running the event loop.
    store.waitForPendingWrites();

    QVERIFY(store.isLoaded());
    QStringList ids;
    for (const AgentSession& s : store.sessions()) ids << s.id;
    // The early session stands before the stored ones, which keep their order, and the deleted one
    // does not come back with the merge.
    QCOMPARE(ids, (QStringList{made, "A", "B", "C"}));
    QVERIFY(store.sessions().first().isFavorite);
    QCOMPARE(json::decodeBytes<QList<AgentSession>>(test::readAll(storePath())), store.sessions());
  }

  void unfinishedWritesAreRemovedAtStart() {
    test::writeText(storePath(), "[" + sessionJson("A", true) + "]");
    // The two names differ only in the last part: six letters and digits mark an unfinished write,
    // while the other name must not be matched by a pattern that is too wide.
    const QString unfinished = AgentPaths::agentDirectory() + QStringLiteral("/.sessions.json.Ab12Cd");
    const QString unrelated = AgentPaths::agentDirectory() + QStringLiteral("/.sessions.json.keep-me");
    test::writeText(unfinished, "[{\"id\": \"A\", \"ti");
    test::writeText(unrelated, "x");
    auto projects = makeProjects();
    auto store = makeSessions(*projects);
    QCOMPARE(store->sessions().size(), 1);
    QVERIFY(!QFileInfo::exists(unfinished));
    QVERIFY(QFileInfo::exists(unrelated));
  }

  void timesRoundTrip_data() {
    QTest::addColumn<QString>("read");     // as a file may hold it
    QTest::addColumn<QString>("written");  // as the store writes it back
    // Each time is written in UTC. With an offset, 12:30 less 3 hours is 09:30, and 04:00 plus 5
    // hours 30 minutes is 09:30 too.
    QTest::newRow("UTC") << "2025-03-01T09:30:00Z" << "2025-03-01T09:30:00Z";
    QTest::newRow("offset") << "2025-03-01T12:30:00+03:00" << "2025-03-01T09:30:00Z";
    QTest::newRow("offset without colon") << "2025-03-01T04:00:00-0530" << "2025-03-01T09:30:00Z";
    QTest::newRow("first instant") << "0001-01-01T00:00:00Z" << "0001-01-01T00:00:00Z";
    // This is 10:00 on the day before year 1 in UTC, which a four-digit year cannot express, so it
    // is held at the first instant.
    QTest::newRow("before year 1 in UTC") << "0001-01-01T00:00:00+14:00" << "0001-01-01T00:00:00Z";
    // Adding 12 hours gives 11:00 on the first day of year 10000, so the time is held at the last
    // second of 9999.
    QTest::newRow("after year 9999 in UTC") << "9999-12-31T23:00:00-12:00" << "9999-12-31T23:59:59Z";
  }

  void timesRoundTrip() {
    QFETCH(QString, read);
    QFETCH(QString, written);
    const QDateTime time = agenttime::fromText(read, QStringLiteral("t"));
    QCOMPARE(agenttime::toText(time), written);
    // Reading and writing the result once more must change nothing, or times would drift with each
    // save.
    QCOMPARE(agenttime::toText(agenttime::fromText(written, QStringLiteral("t"))), written);
  }

  void writtenTimesAlwaysReadBack() {
    // Times the app makes itself, in the same table's spirit.
    const QDateTime utc(QDate(2025, 3, 1), QTime(9, 30, 0, 750), QTimeZone::utc());
    QCOMPARE(agenttime::toText(utc), QStringLiteral("2025-03-01T09:30:00Z"));
    // An invalid time has no text of its own, so it is written as the epoch and the file stays
    // readable.
    QCOMPARE(agenttime::toText(QDateTime()), QStringLiteral("1970-01-01T00:00:00Z"));
    QCOMPARE(agenttime::toText(QDateTime(QDate(-5, 1, 1), QTime(0, 0), QTimeZone::utc())), QStringLiteral("0001-01-01T00:00:00Z"));

    // A whole file with such a time stays readable after the store writes it.
    auto projects = makeProjects();
    const QString extra = QStringLiteral(R"(,"projectId":"%1")").arg(projects->projects().first().id);
    // The replacement changes createdAt and the message's timestamp. The updatedAt value ends in
    // an offset, not Z, and so stays as it is.
    test::writeText(storePath(), "[" + sessionJson("A", true, extra).replace("2025-03-01T09:30:00Z", "0001-01-01T00:00:00+14:00") + "]");
    auto store = makeSessions(*projects);
    QCOMPARE(store->sessions().size(), 1);
    // Any change would do here: it makes the store write the whole file again, including the
    // out-of-range time.
    store->toggleFavorite(QStringLiteral("A"));
    store->waitForPendingWrites();
    auto reread = makeSessions(*projects);
    QCOMPARE(reread->sessions().size(), 1);
    QCOMPARE(reread->sessions().first().createdAt, QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc()));
  }

  // Each row spoils the file in a different way: broken syntax, a time with a fraction, and a
  // single missing field in otherwise complete data.
  void anUnreadableFileIsKept_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("not JSON") << QByteArray("[{\"id\": ");
    QTest::newRow("fractional seconds") << QByteArray("[" + sessionJson("A", true).replace("09:30:00Z", "09:30:00.123Z") + "]");
    QTest::newRow("message without text")
        << QByteArray(R"([{"id":"A","title":"t","lastMessage":"","createdAt":"2025-03-01T09:30:00Z","updatedAt":"2025-03-01T09:30:00Z","messages":[{"id":"m","role":"user","timestamp":"2025-03-01T09:30:00Z"}]}])");
  }

  // One bad field hides the whole history: the file is kept beside a new
  // one as it is found, the user is told where once, and the next start
  // finds nothing to tell of.
  void anUnreadableFileIsKept() {
    QFETCH(QByteArray, file);
    test::writeText(storePath(), file);
    auto projects = makeProjects();
    test::LogCapture log;
    // The clock names the kept file, so it must be set before the store loads: 16 December 2026,
    // 23:05:09 gives the suffix 20261216-230509.
    clock.nowValue = QDateTime(QDate(2026, 12, 16), QTime(23, 5, 9), Qt::UTC).toSecsSinceEpoch();
    auto store = makeSessions(*projects);
    QVERIFY(store->sessions().isEmpty());
    QVERIFY(log.contains(QStringLiteral("[AgentSessionStore] Failed to load: ")));
    const QString aside = storePath() + QStringLiteral(".unreadable-20261216-230509");
    QVERIFY(log.contains(QStringLiteral("[AgentSessionStore] Unreadable file kept as ") + aside));
    QCOMPARE(test::readAll(aside), file);
    // The file is moved, not copied. Its old place stays empty until the first write.
    QVERIFY(!QFileInfo::exists(storePath()));
    QCOMPARE(store->keptUnreadableFile(), aside);
    QSignalSpy told(store.get(), &AgentSessionStore::keptUnreadableFileChanged);
    store->dismissUnreadableFile();
    QCOMPARE(told.size(), 1);
    QVERIFY(store->keptUnreadableFile().isEmpty());

    // The two sessions belong to different places, one general and one in folder F, so the second
    // call does not reuse the first.
    store->createSession(std::nullopt);
    store->createSession(QStringLiteral("F"));
    store->waitForPendingWrites();
    QCOMPARE(test::readAll(aside), file);
    QCOMPARE(json::decodeBytes<QList<AgentSession>>(test::readAll(storePath())).size(), 2);
    // Saving the new history must neither touch the kept file nor set aside another.
    QCOMPARE(QDir(AgentPaths::agentDirectory()).entryList({QStringLiteral("sessions.json.unreadable-*")}).size(), 1);

    store.reset();
    auto next = makeSessions(*projects);
    QVERIFY(next->keptUnreadableFile().isEmpty());
    QCOMPARE(next->sessions().size(), 1);  // the new file read back (one empty session is kept)
  }

  // A notice not yet closed is told again at the next start (the screen that
  // shows it may never have been opened), and not after it was closed.
  void theNoticeOutlivesAStartUntilClosed() {
    test::writeText(storePath(), QByteArray("[{\"id\": "));
    auto projects = makeProjects();
    auto first = makeSessions(*projects);
    const QString aside = first->keptUnreadableFile();
    QVERIFY(!aside.isEmpty());
    first.reset();

    auto second = makeSessions(*projects);
    // By now sessions.json is gone, so the second store cannot learn of the notice by failing to
    // read it again. The notice must have been saved at the first start.
    QCOMPARE(second->keptUnreadableFile(), aside);
    second->dismissUnreadableFile();
    second.reset();
    auto third = makeSessions(*projects);
    QVERIFY(third->keptUnreadableFile().isEmpty());
    // Closing the notice forgets only the message. The kept file stays on disk.
    QVERIFY(QFileInfo::exists(aside));
    third.reset();

    // A kept file the user removed is no longer told of.
    test::writeText(storePath(), QByteArray("[{\"id\": "));
    // The kept file's name holds the time to the second, so moving the clock gives this one a name
    // of its own.
    clock.nowValue += 60;
    auto fourth = makeSessions(*projects);
    const QString again = fourth->keptUnreadableFile();
    QVERIFY(!again.isEmpty() && again != aside);
    fourth.reset();
    QVERIFY(QFile::remove(again));
    // This notice was never closed. It ends because the file it points to no longer exists.
    QVERIFY(makeSessions(*projects)->keptUnreadableFile().isEmpty());
  }

  // The agent screen shows the notice with the kept file's path until it is closed.
  void theScreenTellsWhereTheHistoryWasKept() {
    test::writeText(storePath(), QByteArray("[{\"id\": "));
    auto projects = makeProjects();
    // The store is made directly so that the screen is attached before the load ends and has to
    // learn of the kept file from the store's later change.
    AgentSessionStore store(storePath(), *projects, clock);
    AgentScreen screen;
    QSignalSpy changed(&screen, &AgentScreen::historyNoticeChanged);
    screen.setSessionStore(&store);
    QVERIFY(screen.unreadableHistoryFile().isEmpty());
    QTRY_VERIFY(store.isLoaded());
    QVERIFY(screen.unreadableHistoryFile().startsWith(storePath() + QStringLiteral(".unreadable-")));
    QVERIFY(QFileInfo::exists(screen.unreadableHistoryFile()));
    // The load may signal more than once, so the count is taken here, and only the closing has to
    // add exactly one.
    const auto before = changed.size();
    screen.dismissHistoryNotice();
    QCOMPARE(changed.size(), before + 1);
    QVERIFY(screen.unreadableHistoryFile().isEmpty());
  }
};

ZORVA_TEST_MAIN(AgentSessionsTest)
#include "tst_agent_sessions.moc"
