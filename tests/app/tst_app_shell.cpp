// The application shell's small decision makers: review counters, update
// feed, theme, notification taps, activations and the relocation decision.
#include "app/ActivationHandler.h"
#include "app/AppMover.h"
#include "app/AppUpdater.h"
#include "app/DeepLinkHandler.h"
#include "app/ReviewManager.h"
#include "app/ThemeManager.h"
#include "chat/ChatTestSupport.h"
#include "dictation/DictationService.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "StandInServer.h"
#include "support/TestSupport.h"

#include <QRegularExpression>

using namespace zorva;
using zorva::test::FakeClock;

namespace {
// Opens a named store in the store directory and empties it before handing over ownership. The
// file outlives a test, and the rows of one data-driven test use the same name, so without the
// clearing a counter or theme left by an earlier row or run would leak into the next.
std::unique_ptr<UserDefaults> freshDefaults(const QString& name) {
  auto d = std::make_unique<UserDefaults>(UserDefaults::storeDirectory() + QLatin1Char('/') + name + QStringLiteral(".conf"));
  for (const QString& k : d->keys()) d->remove(k);
  return d;
}
}  // namespace

// Qt Test pairs each slot ending in _data with the slot of the same name without it, and runs that
// one once per row. Several columns tell a null QString from an empty one, so a row has to keep
// QString() and "" apart. Delays run on a FakeClock advanced by hand; only the feed tests wait in
// real time, for answers from a local server.
class AppShellTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // ---- review counters ------------------------------------------------------

  void reviewDue_data() {
    QTest::addColumn<int>("sessions");
    QTest::addColumn<int>("messages");
    QTest::addColumn<QString>("lastVersion");  // null: none recorded
    QTest::addColumn<int>("daysSincePrompt");  // -1: no date recorded; -2: a date in the future; -3: not a date
    QTest::addColumn<bool>("due");

    // With no messages, only a session count of exactly 4 is due: 3 and 5 are not. The message
    // rows therefore use 5 sessions, so that the message count alone decides.
    QTest::newRow("third session") << 3 << 0 << QString() << -1 << false;
    QTest::newRow("fourth session") << 4 << 0 << QString() << -1 << true;
    QTest::newRow("fifth session") << 5 << 0 << QString() << -1 << false;
    QTest::newRow("tenth answer") << 5 << 10 << QString() << -1 << true;
    QTest::newRow("eleventh answer") << 5 << 11 << QString() << -1 << false;
    QTest::newRow("59") << 5 << 59 << QString() << -1 << false;
    // Messages are due at 10 and then every 50 further: 60, 110, 160. The row for 100 guards
    // against reading this as plain multiples of 50.
    QTest::newRow("60") << 5 << 60 << QString() << -1 << true;
    QTest::newRow("61") << 5 << 61 << QString() << -1 << false;
    QTest::newRow("100") << 5 << 100 << QString() << -1 << false;
    QTest::newRow("110") << 5 << 110 << QString() << -1 << true;
    QTest::newRow("160") << 5 << 160 << QString() << -1 << true;
    // Both counters are at a due value and 400 days have passed, yet a prompt already recorded for
    // the running version 2.0 blocks another one.
    QTest::newRow("same version never") << 4 << 10 << "2.0" << 400 << false;
    // This row and the next hold the limit between two versions: 29 days since the last prompt is
    // too soon, 30 is enough.
    QTest::newRow("29 days, other version") << 4 << 0 << "1.9" << 29 << false;
    QTest::newRow("30 days, other version") << 4 << 0 << "1.9" << 30 << true;
    QTest::newRow("date in the future") << 4 << 0 << "1.9" << -2 << false;
    QTest::newRow("not a date counts as none") << 4 << 0 << "1.9" << -3 << true;
  }

  void reviewDue() {
    QFETCH(int, sessions);
    QFETCH(int, messages);
    QFETCH(QString, lastVersion);
    QFETCH(int, daysSincePrompt);
    QFETCH(bool, due);

    auto defaults = freshDefaults(QStringLiteral("review"));
    FakeClock clock;
    // The manager is made before the counters are stored, so the rows pass only if it reads the
    // store at the time of the request and not in its constructor.
    ReviewManager review(*defaults, QStringLiteral("2.0"), clock);
    // The fake clock counts in seconds, hence the factor of 1000. Taken before any advance, this
    // is the moment of the decision, which the later checks measure from.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(qint64(clock.now() * 1000), Qt::UTC);
    defaults->set(ReviewManager::sessionCountKey, sessions);
    defaults->set(ReviewManager::messageCountKey, messages);
    if (!lastVersion.isNull()) defaults->set(ReviewManager::lastPromptVersionKey, lastVersion);
    // The extra 60 seconds put the date just beyond the whole day. For 30 the prompt lies 30 days
    // and one minute back, clearly past the limit, while 29 days and one minute still falls short
    // of it.
    if (daysSincePrompt >= 0) defaults->set(ReviewManager::lastPromptDateKey, now.addSecs(-qint64(daysSincePrompt) * 86400 - 60));
    if (daysSincePrompt == -2) defaults->set(ReviewManager::lastPromptDateKey, now.addDays(3));
    if (daysSincePrompt == -3) defaults->set(ReviewManager::lastPromptDateKey, QStringLiteral("yesterday"));

    review.requestReviewIfAppropriate();
    clock.advance(1.9);
    // At 1.9 seconds nothing may have been written yet, even in a due row. The store gives nullopt
    // for a missing key, so a row without a version expects that and not an empty string.
    QCOMPARE(defaults->string(ReviewManager::lastPromptVersionKey), lastVersion.isNull() ? std::nullopt : std::optional(lastVersion));
    clock.advance(0.2);  // recorded two seconds after the decision
    const auto date = review.lastPromptDate();
    // In rows that are not due, the date is missing, days old or three days ahead, so it can't
    // equal the decision time plus two seconds. Comparing whole seconds leaves fractions out of
    // it.
    const bool recorded = date && date->toSecsSinceEpoch() == now.addSecs(2).toSecsSinceEpoch();
    QCOMPARE(recorded, due);
    if (due) QCOMPARE(defaults->string(ReviewManager::lastPromptVersionKey), std::optional<QString>(QStringLiteral("2.0")));
  }

  void reviewCountsGrowByOne() {
    auto defaults = freshDefaults(QStringLiteral("review-count"));
    FakeClock clock;
    ReviewManager review(*defaults, QStringLiteral("1.0"), clock);
    for (int i = 0; i < 3; ++i) review.recordSession();
    review.recordMessage();
    // A second store object on the same path reads the counts while the first is still alive, so
    // they must have reached the file and not just the first object's memory.
    UserDefaults reread(defaults->filePath());
    QCOMPARE(reread.integer(ReviewManager::sessionCountKey), std::optional<qint64>(3));
    QCOMPARE(reread.integer(ReviewManager::messageCountKey), std::optional<qint64>(1));
  }

  // ---- update feed ----------------------------------------------------------

  void versionComparison_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("newer");
    // Pieces compare as numbers: 10 is greater than 9, although as text "1.10" sorts before "1.9".
    QTest::newRow("1.10 > 1.9") << "1.10" << "1.9" << true;
    // A missing piece counts as zero. This row and the next swap the sides, and neither is newer,
    // so the two versions are equal.
    QTest::newRow("1.2 = 1.2.0") << "1.2" << "1.2.0" << false;
    QTest::newRow("1.2.0 = 1.2") << "1.2.0" << "1.2" << false;
    QTest::newRow("2 > 1.9.9") << "2" << "1.9.9" << true;
    // The piece "3-beta" is not a number and is dropped, which leaves 1.2 against 1.2.2, so the
    // result is not newer. In the next row the empty piece goes the same way and 1..3 is read as
    // 1.3, newer than 1.2.
    QTest::newRow("beta piece dropped") << "1.2.3-beta" << "1.2.2" << false;
    QTest::newRow("empty piece dropped") << "1..3" << "1.2" << true;
    QTest::newRow("nothing vs nothing") << "abc" << "" << false;
    QTest::newRow("negative") << "-1" << "0" << false;
    QTest::newRow("explicit plus") << "1.+2" << "1.1" << true;
    // The second piece overflows and is dropped rather than clamped. That leaves 1 against 1,
    // which is not newer.
    QTest::newRow("too big to fit is dropped") << "1.99999999999999999999" << "1" << false;
  }
  void versionComparison() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, newer);
    QCOMPARE(AppUpdater::compareVersions(a, b), newer);
  }

  void feedPatterns_data() {
    QTest::addColumn<QString>("feed");
    QTest::addColumn<QString>("version");  // null: none
    // The attribute is taken although the element stands before it, and white space around the
    // equals sign is accepted.
    QTest::newRow("attribute wins over an earlier element")
        << R"(<zorva:shortVersionString>9.9</zorva:shortVersionString><enclosure zorva:shortVersionString = "2.1" />)" << "2.1";
    QTest::newRow("first attribute in the text") << R"(zorva:shortVersionString="3.0" zorva:shortVersionString="4.0")" << "3.0";
    // White space around the element's text is trimmed, line breaks included. White space within
    // it, as in "2.4 beta" below, makes the feed count as having no version.
    QTest::newRow("element") << "<zorva:shortVersionString>\n 2.4 </zorva:shortVersionString>" << "2.4";
    QTest::newRow("version element last") << "<zorva:version>77</zorva:version>" << "77";
    QTest::newRow("white space inside") << "<zorva:shortVersionString>2.4 beta</zorva:shortVersionString>" << QString();
    QTest::newRow("nothing") << "<rss/>" << QString();
  }
  void feedPatterns() {
    QFETCH(QString, feed);
    QFETCH(QString, version);
    const auto found = AppUpdater::versionInFeed(feed);
    QCOMPARE(found.value_or(QString()), version);
    // QString comparison treats null and empty as equal, so the line above can't tell an empty
    // version from none. This check does.
    QCOMPARE(found.has_value(), !version.isNull());
  }

  void feedProbeAgainstALoopbackFeed() {
    standin::StandInServer feed;
    QVERIFY(feed.listen());
    feed.page("GET", QStringLiteral("/appcast.xml"), [](const auto&) {
      // An error status does not matter: the body is read.
      return standin::Reply::text(R"(<item><enclosure zorva:shortVersionString="1.0.0"/></item>)", 503, "application/xml");
    });
    FakeClock clock;
    // Declared before the updater because the openLink callback holds a reference to it.
    QList<QUrl> opened;
    AppUpdater::Config config;
    config.feedURL = QUrl(feed.origin().toString() + QStringLiteral("/appcast.xml"));
    config.runningVersion = QStringLiteral("1.0");
    config.releasePage = QUrl(QStringLiteral("https://zorva.net/download"));
    config.openLink = [&opened](const QUrl& u) {
      opened << u;
      return true;
    };
    AppUpdater updater(config, clock);
    QVERIFY(updater.canCheckForUpdates());
    // The capture has to be in place before the clock moves, or the line logged by the check at
    // start could be missed.
    test::LogCapture log;
    clock.advance(2.0);
    // The fake clock only releases the delayed check. The request itself is real, so the event
    // loop must run until the answer is logged. 1.0.0 equals the running 1.0, hence available is
    // false.
    QVERIFY(test::spinUntil([&] { return log.contains(QStringLiteral("[AppUpdater] Latest appcast version: 1.0.0, current: 1.0, available: false")); }));
    QVERIFY(!updater.updateAvailable());

    feed.page("GET", QStringLiteral("/appcast.xml"), [](const auto&) {
      return standin::Reply::text(R"(<zorva:version>1.1</zorva:version>)", 200, "application/xml");
    });
    updater.checkForUpdates();
    // The page opens at once, before the clock moves, while the probe waits its two seconds.
    // Exactly one entry also shows that the check at start opened nothing.
    QCOMPARE(opened, QList<QUrl>{config.releasePage});
    clock.advance(2.0);
    QVERIFY(test::spinUntil([&] { return updater.updateAvailable(); }));

    // A later probe that finds nothing keeps the earlier answer.
    feed.page("GET", QStringLiteral("/appcast.xml"), [](const auto&) { return standin::Reply::text("<rss/>", 200); });
    // The count is taken before the new check, so that the wait below sees this check's request
    // and not an earlier one.
    const int before = feed.requests().size();
    updater.checkForUpdates();
    clock.advance(2.0);
    QVERIFY(test::spinUntil([&] { return feed.requests().size() > before; }));
    // A probe awaited to its end, asked for after that one: it finds nothing
    // too, and by its end the earlier one's answer has come as well.
    test::wait(updater.checkAppcastForUpdate());
    // One request came from the delayed check and one from the awaited probe. A larger number
    // would mean that some other probe was still running.
    QCOMPARE(feed.requests().size(), before + 2);
    QVERIFY(updater.updateAvailable());
  }

  // A check the user asks for («Проверить обновления…») that cannot read the
  // feed is told in the window, in words for what went wrong, and a later one
  // that works ends it; the check the app makes by itself at start only logs.
  // Where no browser opened the release page, that stays told: a failed feed
  // is named after it in the one notice, a feed read well leaves it alone.
  void aFailedCheckTheUserAskedForIsTold_data() {
    QTest::addColumn<QByteArray>("feed");  // empty: nothing listens there
    QTest::addColumn<bool>("userAsked");
    QTest::addColumn<bool>("browser");  // whether the release page opened
    QTest::addColumn<QString>("told");  // null: nothing told; empty: told it went well
    const QByteArray version("<zorva:version>1.1</zorva:version>");
    QTest::newRow("unreachable") << QByteArray() << true << true << AppUpdater::unreachableText;
    QTest::newRow("no version in it") << QByteArray("<rss/>") << true << true << AppUpdater::unreadableText;
    // These bytes are not valid UTF-8. The user is told the same as for a feed without a version.
    QTest::newRow("not text") << QByteArray("\xff\xfe\xff") << true << true << AppUpdater::unreadableText;
    QTest::newRow("a version: nothing wrong") << version << true << true << "";
    QTest::newRow("at start, unreachable") << QByteArray() << false << true << QString();
    // Both failures share one notice, with the page's text first, then a full stop and a space,
    // then the feed's.
    QTest::newRow("no browser, unreachable") << QByteArray() << true << false
                                             << AppUpdater::pageNotOpenedText + ". " + AppUpdater::unreachableText;
    QTest::newRow("no browser, a version") << version << true << false << QString();
  }
  void aFailedCheckTheUserAskedForIsTold() {
    QFETCH(QByteArray, feed);
    QFETCH(bool, userAsked);
    QFETCH(bool, browser);
    QFETCH(QString, told);
    auto server = std::make_unique<standin::StandInServer>();
    QVERIFY(server->listen());
    // The address must be read while the server is listening. For an empty feed the server is
    // destroyed just below, and the address then leads to a port where nothing answers.
    const QUrl address(server->origin().toString() + QStringLiteral("/appcast.xml"));
    server->page("GET", QStringLiteral("/appcast.xml"), [feed](const auto&) { return standin::Reply::text(feed, 200, "application/xml"); });
    if (feed.isEmpty()) server.reset();
    QList<QVariantMap> notices;
    QObject observer;
    NotificationCenter::defaultCenter().observe(notifications::updateCheckFinished, &observer,
                                                [&](const Notification& n) { notices << n.userInfo; });
    FakeClock clock;
    AppUpdater::Config config;
    config.feedURL = address;
    config.runningVersion = QStringLiteral("1.0");
    config.releasePage = QUrl(QStringLiteral("https://zorva.net/download"));
    config.openLink = [browser](const QUrl&) { return browser; };
    AppUpdater updater(config, clock);
    test::LogCapture log;
    if (userAsked) updater.checkForUpdates();
    // The check at start and the user's both come two seconds on.
    clock.advance(2.0);
    const int checks = userAsked ? 2 : 1;
    // A check ends in one log line, either a failure or a version found. Waiting for all of them
    // makes the later finding of no notice, or of just one, mean something: without it the test
    // could look before the second answer was in.
    QVERIFY(test::spinUntil([&] {
      return log.lines().filter(QRegularExpression(QStringLiteral("\\[AppUpdater\\] (Appcast check|Latest appcast)"))).size() == checks;
    }));
    // Notices may still be queued after the log line appears, so they are delivered before
    // anything is counted.
    test::deliverQueued();
    if (told.isNull()) {
      QVERIFY(notices.isEmpty());
      return;
    }
    // Two checks have run here, the one at start and the user's, so a size of one shows that the
    // former stayed silent.
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first().value(QStringLiteral("ok")).toBool(), told.isEmpty());
    QCOMPARE(notices.first().value(QStringLiteral("text")).toString(), told);
  }

  // A plain http address on a host other than the local machine turns checking off altogether. No
  // clock advance or server is needed, since the answer is there right after construction.
  void feedMustBeSecure() {
    FakeClock clock;
    AppUpdater::Config config;
    config.feedURL = QUrl(QStringLiteral("http://updates.example.org/appcast.xml"));
    config.runningVersion = QStringLiteral("1.0");
    AppUpdater updater(config, clock);
    QVERIFY(!updater.canCheckForUpdates());
  }

  // ---- theme ----------------------------------------------------------------

  void theme_data() {
    QTest::addColumn<QString>("stored");  // null: nothing stored
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("applied");
    // The applied column lists the calls the constructor makes to the applier. With nothing stored
    // it still applies the system theme once.
    QTest::newRow("first start") << QString() << "Авто" << QStringList{"system"};
    QTest::newRow("dark") << "Темная" << "Темная" << QStringList{"dark"};
    QTest::newRow("light") << "Светлая" << "Светлая" << QStringList{"light"};
    // An unknown stored value reads as "Авто" but, unlike an empty store, leads to no call to the
    // applier. The value itself stays in the store until a theme is set.
    QTest::newRow("spelled with ё") << "Тёмная" << "Авто" << QStringList{};
    QTest::newRow("english") << "Dark" << "Авто" << QStringList{};
  }
  void theme() {
    QFETCH(QString, stored);
    QFETCH(QString, current);
    QFETCH(QStringList, applied);
    auto defaults = freshDefaults(QStringLiteral("theme"));
    if (!stored.isNull()) defaults->set(ThemeManager::storageKey, stored);
    QStringList log;
    auto applier = [&log](AppTheme t) {
      log << (t == AppTheme::dark ? QStringLiteral("dark") : t == AppTheme::light ? QStringLiteral("light") : QStringLiteral("system"));
    };
    ThemeManager manager(*defaults, applier);
    QCOMPARE(manager.currentThemeRaw(), current);
    QCOMPARE(log, applied);
    QCOMPARE(defaults->string(ThemeManager::storageKey), stored.isNull() ? std::nullopt : std::optional(stored));  // creation writes nothing

    manager.setTheme(AppTheme::light);
    manager.setTheme(QStringLiteral("Авто"));
    QCOMPARE(defaults->string(ThemeManager::storageKey), std::optional<QString>(QStringLiteral("Авто")));
    // Skips the entries from construction, of which there are none or one depending on the row,
    // leaving the two setTheme calls. One takes the enum and the other the stored spelling, and
    // both store and apply.
    QCOMPARE(log.mid(applied.size()), (QStringList{"light", "system"}));
    QCOMPARE(manager.colorSchemeName(), QString());

    // Assigning the published theme directly neither stores nor applies.
    manager.setCurrentTheme(AppTheme::dark);
    QCOMPARE(manager.colorSchemeName(), QStringLiteral("dark"));
    QCOMPARE(defaults->string(ThemeManager::storageKey), std::optional<QString>(QStringLiteral("Авто")));
    QCOMPARE(log.size(), applied.size() + 2);
  }

  // ---- notification taps ----------------------------------------------------

  void notificationTap_data() {
    QTest::addColumn<QVariantMap>("userInfo");
    QTest::addColumn<QVariant>("pending");
    QTest::addColumn<bool>("agentPosted");
    QTest::newRow("chat id") << QVariantMap{{"chatId", 42}} << QVariant(qint64(42)) << false;
    // This is 2^53 + 1, the first whole number a double can't hold. An id passed through a double
    // on the way would come out as 9007199254740992.
    QTest::newRow("large chat id") << QVariantMap{{"chatId", qint64(9007199254740993)}} << QVariant(qint64(9007199254740993)) << false;
    // With both keys present only the session counts: the notification is posted and no chat is
    // left pending.
    QTest::newRow("session wins") << QVariantMap{{"sessionId", "s1"}, {"chatId", 42}} << QVariant() << true;
    QTest::newRow("chat id as text ignored") << QVariantMap{{"chatId", "42"}} << QVariant() << false;
    QTest::newRow("nothing") << QVariantMap{} << QVariant() << false;
  }
  void notificationTap() {
    QFETCH(QVariantMap, userInfo);
    QFETCH(QVariant, pending);
    QFETCH(bool, agentPosted);
    DeepLinkHandler links;
    QVariantMap posted;
    QObject context;
    NotificationCenter::defaultCenter().observe(notifications::agentSessionCompleted, &context,
                                                [&posted](const Notification& n) { posted = n.userInfo; });
    tasknotificationrouting::handleTap(userInfo, links);
    QCOMPARE(links.pendingChatIdValue(), pending);
    // The event loop doesn't run between the tap and this check, so the notification has to reach
    // its observer within handleTap.
    QCOMPARE(!posted.isEmpty(), agentPosted);
    if (agentPosted) {
      QCOMPARE(posted.value("sessionId").toString(), QStringLiteral("s1"));
      QCOMPARE(posted.value("fromNotification").toBool(), true);
    }
  }

  // ---- activations ----------------------------------------------------------

  void activations_data() {
    // Steps: "A"/"I" state changes, "+N" advances N ms.
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("counted");
    QTest::newRow("initial state ignored") << "A" << 0;
    // Counted after only 10 ms, although the shorter-than-usual gaps of 50 and 30 ms in the
    // flicker row are not: there the app had been active before, here it starts out inactive.
    QTest::newRow("initial inactive then active") << "I +10 A" << 1;
    // The second "A" in a row adds nothing, as the app never became inactive in between.
    QTest::newRow("return from inactive counts once") << "A I +1000 A A" << 1;
    QTest::newRow("own-window flicker") << "A I +50 A I +30 A" << 0;
    QTest::newRow("two real returns") << "A I +2000 A I +500 A" << 2;
  }
  void activations() {
    QFETCH(QString, script);
    QFETCH(int, counted);
    FakeClock clock;
    int calls = 0;
    ActivationHandler handler(clock, [&calls] { ++calls; });
    for (const QString& step : script.split(QLatin1Char(' '))) {
      // The clock takes seconds and the script gives milliseconds: "+50" advances it by 0.05.
      if (step.startsWith(QLatin1Char('+'))) clock.advance(step.mid(1).toDouble() / 1000.0);
      else handler.applicationStateChanged(step == QLatin1String("A") ? Qt::ApplicationActive : Qt::ApplicationInactive);
    }
    QCOMPARE(calls, counted);
  }

  // ---- relocation -----------------------------------------------------------

  void relocationDecision_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("alreadyMoved");
    QTest::addColumn<bool>("offer");
    QTest::newRow("installed") << "/Applications/Zorva AI.app" << false << false;
    // The match is on the start of the text and not on a whole folder name, so "/Applications Old"
    // counts as installed too.
    QTest::newRow("prefix only") << "/Applications Old/Zorva.app" << false << false;
    QTest::newRow("user applications") << "/home/u/Applications/Zorva.AppImage" << false << false;
    QTest::newRow("build folder") << "/home/u/src/build/app" << false << false;
    QTest::newRow("tmp") << "/var/tmp/x" << false << false;
    // Same kind of path as the build folder row above, but in capitals it is not recognised as a
    // build folder, so the move is offered.
    QTest::newRow("case matters") << "/home/u/BUILD/app" << false << true;
    QTest::newRow("downloads") << "/home/u/Downloads/Zorva.AppImage" << false << true;
    // The path is the one offered in the row before. The flag alone turns the answer to no.
    QTest::newRow("declined once") << "/home/u/Downloads/Zorva.AppImage" << true << false;
  }
  void relocationDecision() {
    QFETCH(QString, path);
    QFETCH(bool, alreadyMoved);
    QFETCH(bool, offer);
    QCOMPARE(appmover::wouldOffer(path, QStringLiteral("/home/u"), alreadyMoved), offer);
  }

  void dictationSetup() {
    auto defaults = freshDefaults(QStringLiteral("dictation"));
    DictationService service(*defaults);
    test::LogCapture log;
    service.setup();
    service.setup();
    // Calling setup again must not register a second observer, or each event would be handled
    // twice. The log line is still written on both calls, as the list below expects.
    QCOMPARE(service.observerCount(), 1);
    // The stored choice is read when the service is made.
    defaults->set(DictationService::enabledKey, false);
    DictationService off(*defaults);
    off.setup();
    QStringList setupLines;
    for (const QString& line : log.lines())
      if (line.contains(QStringLiteral("[DictationService]"))) setupLines << line;
    // The first two lines say true with nothing stored, so dictation is on by default. Only the
    // service made after false was stored reports it as off.
    QCOMPARE(setupLines, (QStringList{"🎤 [DictationService] setup, isEnabled=true", "🎤 [DictationService] setup, isEnabled=true",
                                      "🎤 [DictationService] setup, isEnabled=false"}));
  }

  void pendingCleanupIsForgottenNotDeleted() {
    QTemporaryDir dir;
    const QString victim = dir.path() + QStringLiteral("/keep-me");
    QVERIFY(QDir().mkpath(victim));
    auto defaults = freshDefaults(QStringLiteral("mover"));
    // Plants a leftover path in the store. The call below must drop the key and leave the folder
    // it names alone.
    defaults->set(appmover::pendingCleanupKey, victim);
    appmover::moveToApplicationsIfNeeded(*defaults, QStringLiteral("/usr/lib/zorva"), QStringLiteral("/home/u"));
    QVERIFY(!defaults->contains(appmover::pendingCleanupKey));
    // Runs whatever the call may have queued before looking at the folder, so that a deletion put
    // off until later would show as well.
    test::deliverQueued();
    QVERIFY(QFileInfo::exists(victim));
  }
};

ZORVA_TEST_MAIN(AppShellTest)
#include "tst_app_shell.moc"
