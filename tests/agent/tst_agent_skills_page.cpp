// The skills page: its model's rules as tables, then the page itself in a
// test window over the stand-in runtime (grid, filters, marketplace, keyboard
// use) with screenshots in light and dark and at a narrow size
// (build/screenshots/skills-*.png).
#include "agent/AgentSkillsService.h"
#include "agent/RuntimeCommands.h"
#include "agentviewmodel/AgentSkillsPage.h"
#include "platform/Appearance.h"
#include "AgentTestSupport.h"
#include "support/QuickTestSupport.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The QML modules are linked in statically. These macros make the linker keep the plugins so that
// the import of Zorva.Agent in the host window resolves, and they have to stand outside any
// namespace.
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_AgentPlugin)

using namespace zorva;
using test::click;
using test::findItem;

namespace {

QJsonObject skillJson(const QString& name, const QString& description, bool eligible, bool disabled,
                      const QJsonObject& extra = {}) {
  QJsonObject o{{QStringLiteral("name"), name},
                {QStringLiteral("description"), description},
                {QStringLiteral("eligible"), eligible},
                {QStringLiteral("disabled"), disabled}};
  // Runs after the four basic keys are set, so an extra key with the same name would replace the
  // basic one.
  for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
  return o;
}

// Twelve skills, three ready, across the categories.
QJsonArray sampleSkills() {
  // The counts in the tests below come from this table. Three entries are eligible and on, two are
  // eligible but off, and seven are not eligible. Trello has no emoji while openhue has an empty
  // one, and tmux is both off and not eligible. A change here changes those expectations.
  return {skillJson("github", "Interact with GitHub using gh", true, false, {{"emoji", "🐙"}}),
          skillJson("weather", "Get current weather", true, false, {{"emoji", "🌤"}}),
          skillJson("slack", "Control Slack", true, false, {{"emoji", "💬"}}),
          skillJson("notion", "Notion API", true, true, {{"emoji", "📝"}}),
          skillJson("trello", "Manage boards", true, true),
          skillJson("spotify-player", "Terminal Spotify playback", false, false,
                    {{"emoji", "🎵"}, {"missing", QJsonObject{{"bins", QJsonArray{"spogo"}}}}}),
          skillJson("openhue", "Control Philips Hue lights", false, false, {{"emoji", ""}}),
          skillJson("tmux", "Remote-control tmux sessions", false, true, {{"emoji", "🧵"}}),
          skillJson("himalaya", "Email via IMAP/SMTP", false, false, {{"emoji", "📧"}}),
          skillJson("video-frames", "Extract frames", false, false, {{"emoji", "🎞"}}),
          skillJson("coding-agent", "Run coding agents", false, false, {{"emoji", "🧑‍💻"}}),
          skillJson("summarize", "Summarize URLs", false, false, {{"emoji", "🧾"}})};
}

// Flattens the row model into strings a table can hold: a header becomes "#" plus its title, and a
// row of cards becomes its names joined with "+", as in "notion+trello".
QStringList rowsText(QAbstractItemModel& rows) {
  QStringList out;
  for (int i = 0; i < rows.rowCount(); ++i) {
    const QModelIndex index = rows.index(i, 0);
    if (rows.data(index, SkillRowsModel::KindRole).toString() == QLatin1String("header")) {
      out << QLatin1Char('#') + rows.data(index, SkillRowsModel::TitleRole).toString();
      continue;
    }
    QStringList names;
    for (const QVariant& card : rows.data(index, SkillRowsModel::CardsRole).toList())
      names << card.toMap().value(QStringLiteral("name")).toString();
    out << names.join(QLatin1Char('+'));
  }
  return out;
}

// The page is a required property, so the window can only be created with it already set. That is
// why show() passes it as an initial property.
const char* hostQml = R"(
  import QtQuick
  import Zorva.Agent
  Window {
    id: host
    required property var page
    visible: true
    AgentSkillsView { objectName: "skillsView"; anchors.fill: parent; page: host.page }
  }
)";

}  // namespace

// The tests work at two levels. Model tests drive AgentSkillsPage directly and read its rows and
// properties. View tests also call show(), which puts the same page into a real window, and then
// click, type and compare what is visible.
class AgentSkillsPageTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::AgentHome> home;
  // From here on each member may use the ones above it: the service points to the lookup, the page
  // refers to the service, and the window shows the page. Destruction in reverse order keeps those
  // references valid.
  std::unique_ptr<ProgramLookup> lookup;
  std::unique_ptr<AgentSkillsService> service;
  std::unique_ptr<AgentSkillsPage> page;
  std::unique_ptr<QQmlEngine> engine;
  std::unique_ptr<QQuickWindow> window;

  // Prepares the scenario, the service and the page but loads nothing, so a test can look at the
  // page before its first load.
  void makeService(const QJsonArray& skills) {
    home->writeScenario({{QStringLiteral("skills"), QJsonObject{{QStringLiteral("skills"), skills}}}});
    lookup = std::make_unique<ProgramLookup>(test::AgentHome::standinPrograms());
    AgentSkillsService::Options options;
    options.programs = lookup.get();
    service = std::make_unique<AgentSkillsService>(options);
    page = std::make_unique<AgentSkillsPage>(*service);
  }

  // Waits for the load to end, so the rows are filled on return and the home has already recorded
  // one call.
  void loaded(const QJsonArray& skills) {
    makeService(skills);
    test::wait(service->loadSkills());
  }

  // Builds the host window around the current page, which must exist by then. It returns once the
  // window is exposed and active.
  void show(int width = 900, int height = 640) {
    // The old window has to go before its engine is replaced, since its QML objects depend on that
    // engine.
    window.reset();
    engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(engine.get());
    // The QML comes from the string above. The URL only gives it a base for relative names and a
    // name in error messages.
    component.setData(hostQml, QUrl(QStringLiteral("qrc:/tst/Skills.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    QObject* object = component.createWithInitialProperties(
        {{QStringLiteral("page"), QVariant::fromValue(static_cast<QObject*>(page.get()))}});
    QVERIFY2(object, qPrintable(component.errorString()));
    // The caller owns an object made by a component, so the window pointer takes it over here.
    window.reset(qobject_cast<QQuickWindow*>(object));
    window->resize(width, height);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Key events and focus depend on an active window, and activation arrives asynchronously, so
    // it is requested and then waited for.
    window->requestActivate();
    QVERIFY(QTest::qWaitFor([&] { return window->isActive(); }));
  }

  QQuickItem* item(const char* name) const { return findItem(window->contentItem(), QString::fromLatin1(name)); }

  // Collects matches depth first, with a parent before its children and siblings in childItems()
  // order. A hidden item ends the search for its whole subtree. The tests that pick pills by index
  // rely on this order.
  QList<QQuickItem*> visibleNamed(const QString& name, QQuickItem* from = nullptr) const {
    QList<QQuickItem*> out;
    if (!from) from = window->contentItem();
    if (!from->isVisible()) return out;
    if (from->objectName() == name) out << from;
    for (QQuickItem* child : from->childItems()) out << visibleNamed(name, child);
    return out;
  }

  // Adds the common prefix, so the row "narrow-light" is saved as "skills-narrow-light".
  void screenshot(const QString& name) {
    QVERIFY(test::saveSettledScreenshot(window.get(), test::screenshotDir(), QStringLiteral("skills-") + name));
  }

 private Q_SLOTS:
  void initTestCase() { QGuiApplication::setFont(QFont(QStringLiteral("Inter"), 10)); }
  // Makes only the home. Each test chooses its own skills through loaded() or makeService().
  void init() { home = std::make_unique<test::AgentHome>(); }
  void cleanup() {
    // Takes things down from user to used: the window needs the engine and the page, and the page
    // needs the service.
    window.reset();
    engine.reset();
    page.reset();
    service.reset();
    home.reset();
    // The appearance object is shared by the whole process, so a scheme forced by one screenshot
    // row would otherwise carry over into the next test.
    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
  }

  // ---- the model -------------------------------------------------------------

  void searchAndCategoryFilterTogether_data() {
    QTest::addColumn<QString>("search");
    // Holds a SkillCategory as a number, or -1 for no category filter.
    QTest::addColumn<int>("category");
    QTest::addColumn<QStringList>("rows");
    // Fixes the order of the groups. Within a group the ready skills lead, as in "slack+himalaya",
    // where slack comes earlier because himalaya is not eligible.
    QTest::newRow("all") << QString() << -1
                         << QStringList{"#Разработка", "github+coding-agent", "#Продуктивность", "notion+trello",
                                        "#Общение", "slack+himalaya", "#Медиа", "spotify-player+video-frames",
                                        "#Умный дом", "openhue", "#Стиль жизни", "weather", "#Утилиты",
                                        "tmux+summarize"};
    QTest::newRow("name, any case") << "GIT" << -1 << QStringList{"#Разработка", "github"};
    // The runtime's own description, not the Russian one on the card.
    QTest::newRow("runtime description") << "imap" << -1 << QStringList{"#Общение", "himalaya"};
    QTest::newRow("shown description is not searched") << "погода" << -1 << QStringList{};
    // The search text is not trimmed. No sample text has two spaces in a row, so nothing matches;
    // trimming would have shown all twelve skills.
    QTest::newRow("spaces kept") << "  " << -1 << QStringList{};
    QTest::newRow("category") << QString() << int(SkillCategory::productivity)
                              << QStringList{"#Продуктивность", "notion+trello"};
    // "board" is found in trello's description, "Manage boards". Notion is in the same category
    // but does not match, so both filters must hold.
    QTest::newRow("category and search") << "board" << int(SkillCategory::productivity)
                                         << QStringList{"#Продуктивность", "trello"};
    // A group without cards loses its header too, so the model ends up with no rows at all.
    QTest::newRow("nothing left") << "zzz" << int(SkillCategory::coding) << QStringList{};
  }
  void searchAndCategoryFilterTogether() {
    QFETCH(QString, search);
    QFETCH(int, category);
    QFETCH(QStringList, rows);
    loaded(sampleSkills());
    // Attached before the filters change, so it watches the model's signals during each change and
    // fails the test if they do not agree with the rows.
    QAbstractItemModelTester tester(page->rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    page->setSearchText(search);
    page->selectCategory(category);
    QCOMPARE(rowsText(*page->rows()), rows);
    QCOMPARE(page->readyTextShown(), QStringLiteral("3/12 готово"));  // over all skills
  }

  void cardsCarryTheirState() {
    loaded(sampleSkills());
    QHash<QString, QVariantMap> cards;
    // Gathers the cards of all rows by skill name. Header rows have no cards and add nothing.
    for (int i = 0; i < page->rows()->rowCount(); ++i)
      for (const QVariant& card : page->rows()->data(page->rows()->index(i, 0), SkillRowsModel::CardsRole).toList())
        cards.insert(card.toMap().value("name").toString(), card.toMap());
    QCOMPARE(cards["tmux"]["state"].toInt(), int(skillspage::CardState::missingRequirements));  // not eligible, also off
    QCOMPARE(cards["notion"]["state"].toInt(), int(skillspage::CardState::switchedOff));
    QCOMPARE(cards["slack"]["state"].toInt(), int(skillspage::CardState::enabled));
    // A missing emoji gets the puzzle piece, but an empty one, as for openhue, is passed on as it
    // is.
    QCOMPARE(cards["trello"]["emoji"].toString(), QStringLiteral("🧩"));
    QCOMPARE(cards["openhue"]["emoji"].toString(), QString());
    // The card shows the Russian text, although the sample's description is "Get current weather".
    QCOMPARE(cards["weather"]["description"].toString(), QStringLiteral("Текущая погода и прогноз (без API ключа)"));
  }

  void contentFollowsTheServiceAndTheMode() {
    makeService({});
    // Before any load there is neither a list nor an error, and the page already counts as a grid.
    QCOMPARE(page->contentState(), int(AgentSkillsPage::Grid));
    QCOMPARE(page->readyTextShown(), QString());  // no skills, no count
    // The stub's answer starts with a banner, so the first load fails. With no earlier list to
    // keep, the page shows the error.
    home->writeScenario({{QStringLiteral("skillsBanner"), QStringLiteral("oops")}});
    test::wait(service->loadSkills());
    QCOMPARE(page->contentState(), int(AgentSkillsPage::Error));
    // Marketplace mode takes precedence over the error. Leaving it again does not clear the error,
    // so retry() is still needed.
    page->toggleMarketplace();
    QCOMPARE(page->contentState(), int(AgentSkillsPage::Marketplace));
    page->toggleMarketplace();
    home->writeScenario({{QStringLiteral("skills"), QJsonObject{{QStringLiteral("skills"), sampleSkills()}}}});
    page->retry();
    // An empty list would also give the Grid state, so the wait asks for skills as well.
    QVERIFY(test::spinUntil([&] { return page->contentState() == AgentSkillsPage::Grid && !service->skills().isEmpty(); }));
    page->toggleMarketplace();
    QCOMPARE(page->readyTextShown(), QString());  // hidden in marketplace mode
  }

  void appearingLoadsTwiceWhenTheFirstComesBackEmpty() {
    // The runtime answers properly but with no skills, which is the case that makes appear() load
    // a second time.
    makeService({});
    page->appear();
    // The second load's end resumes the page at once; a third load would
    // start right there and be seen loading again.
    QVERIFY(test::spinUntil([&] { return home->calls().size() == 2 && !service->isLoading(); }));
  }

  void onlyASwitchedOffSkillIsEnabledAndInstallsGoToTheAgent() {
    loaded(sampleSkills());
    QSignalSpy sent(page.get(), &AgentSkillsPage::sendToAgent);
    page->enableSkill(QStringLiteral("github"));  // already on: nothing
    page->enableSkill(QStringLiteral("tmux"));    // not eligible: nothing
    page->requestInstall(QStringLiteral("spotify-player"));
    // The one signal belongs to spotify-player. The two calls to enableSkill() before it must not
    // send anything to the agent.
    QCOMPARE(sent.size(), 1);
    QVERIFY(sent.first().first().toString().contains(QStringLiteral("Нужно установить CLI: spogo.")));
    page->enableSkill(QStringLiteral("notion"));
    // Three calls are expected: the list from loaded(), the plugin command and the reload. The
    // command is therefore at index 1, and would not be if github or tmux had started one of their
    // own.
    QVERIFY(test::spinUntil([&] { return home->calls().size() >= 3; }));
    QCOMPARE(home->calls().at(1)[QStringLiteral("argv")].toVariant().toStringList(),
             (QStringList{"plugins", "enable", "notion"}));
  }

  void aSearchAndAnInstallFillTheMarketplaceAndTheBanner() {
    loaded(sampleSkills());
    // The skills are written again beside the marketplace lines because a successful install
    // reloads the list from this scenario.
    home->writeScenario({{QStringLiteral("marketplace"), QJsonArray{"weather-pro  Weather Pro  (4.9)"}},
                         {QStringLiteral("skills"), QJsonObject{{QStringLiteral("skills"), sampleSkills()}}}});
    page->searchMarketplace();  // empty query: nothing
    QVERIFY(!page->isSearchingMarketplace());
    page->setMarketplaceQuery(QStringLiteral("погода"));
    page->searchMarketplace();
    // The flag is set inside the call itself, before control returns to the event loop, so the
    // view can show the search as running at once.
    QVERIFY(page->isSearchingMarketplace());
    QVERIFY(test::spinUntil([&] { return !page->isSearchingMarketplace(); }));
    QCOMPARE(page->marketplaceResults()->results(), (QList<MarketplaceSkill>{{"weather-pro", "Weather Pro"}}));
    page->installFromMarketplace(QStringLiteral("weather-pro"));
    QCOMPARE(page->marketplaceInstalling(), QStringLiteral("weather-pro"));
    QVERIFY(test::spinUntil([&] { return !page->installResult().isEmpty(); }));
    QCOMPARE(page->installResult(), QStringLiteral("Навык weather-pro установлен"));
    // By the time the result is there, the slug of the running install has been cleared.
    QCOMPARE(page->marketplaceInstalling(), QString());
    page->dismissInstallResult();
    QCOMPARE(page->installResult(), QString());
  }

  // ---- the view --------------------------------------------------------------

  void thePageShowsGroupsCardsAndTheCount() {
    loaded(sampleSkills());
    show();
    // The view creates its cards after the window appears, so the count is waited for and not read
    // once.
    QVERIFY(test::spinUntil([&] { return visibleNamed(QStringLiteral("skillCard")).size() == 12; }));
    QCOMPARE(item("readyCount")->property("text").toString(), QStringLiteral("3/12 готово"));
    QStringList titles;
    for (QQuickItem* t : visibleNamed(QStringLiteral("groupTitle"))) titles << t->property("text").toString();
    QCOMPARE(titles.first(), QStringLiteral("Разработка"));
    // The sample covers all seven categories, so each has a title on the page.
    QCOMPARE(titles.size(), 7);
    // These three counts add up to the twelve cards, one control each. Tmux is off and not
    // eligible but gets the install button, not the enable one.
    QCOMPARE(visibleNamed(QStringLiteral("installButton")).size(), 7);
    QCOMPARE(visibleNamed(QStringLiteral("enableButton")).size(), 2);
    QCOMPARE(visibleNamed(QStringLiteral("enabledMark")).size(), 3);

    // Typing filters (in C++); a pill narrows by category.
    click(item("skillsSearchInput"));
    // Goes through the input field, which the click has focused, so it also checks that the typed
    // text reaches the page. Only slack contains "sl".
    test::typeText(window.get(), QStringLiteral("sl"));
    QVERIFY(test::spinUntil([&] { return visibleNamed(QStringLiteral("skillCard")).size() == 1; }));
    QCOMPARE(page->searchText(), QStringLiteral("sl"));
    page->setSearchText(QString());
    QList<QQuickItem*> pills = visibleNamed(QStringLiteral("categoryPill"));
    // One pill for no filter, then one for each of the seven categories. The pointers are used
    // again below, so the pills have to survive a change of selection.
    QCOMPARE(pills.size(), 8);
    click(pills.at(2));  // Продуктивность
    QCOMPARE(page->selectedCategory(), std::optional(SkillCategory::productivity));
    click(pills.at(2));  // the selected pill stays selected
    QCOMPARE(page->selectedCategory(), std::optional(SkillCategory::productivity));
    QVERIFY(test::spinUntil([&] { return visibleNamed(QStringLiteral("skillCard")).size() == 2; }));
    // The first pill clears the category. Clicking the selected one again does not, as shown
    // above.
    click(pills.at(0));
    QVERIFY(!page->selectedCategory());

    // The mode button swaps in the marketplace and hides the count.
    click(item("modeButton"));
    QVERIFY(page->showMarketplace());
    QVERIFY(!item("readyCount")->isVisible());
    // No search has been made yet, so the marketplace opens on its empty state.
    QVERIFY(item("marketplaceEmpty")->isVisible());
  }

  void theKeyboardReachesSearchTogglesAndInstall() {
    loaded(sampleSkills());
    show();
    QVERIFY(test::spinUntil([&] { return visibleNamed(QStringLiteral("skillCard")).size() == 12; }));
    // Lists the object names of the items that take the focus over 24 presses of Tab. A name is
    // marked "(no ring)" when no focus ring was seen, and only the search field may appear that
    // way.
    const QStringList order = test::tabWalk(window.get(), 24);
    QVERIFY2(order.contains(QStringLiteral("skillsSearchInput")) || order.contains(QStringLiteral("skillsSearchInput (no ring)")),
             qPrintable(order.join(", ")));
    for (const QString& name : {QStringLiteral("modeButton"), QStringLiteral("categoryPill"),
                                QStringLiteral("installButton"), QStringLiteral("enableButton")})
      QVERIFY2(order.contains(name), qPrintable(name + QStringLiteral(": ") + order.join(", ")));
    QVERIFY2(order.indexOf(QStringLiteral("modeButton")) < order.indexOf(QStringLiteral("installButton")),
             qPrintable(order.join(", ")));

    // Space on a focused install button hands the prompt to the agent.
    QSignalSpy sent(page.get(), &AgentSkillsPage::sendToAgent);
    while (window->activeFocusItem()->objectName() != QLatin1String("installButton")) QTest::keyClick(window.get(), Qt::Key_Tab);
    QTest::keyClick(window.get(), Qt::Key_Space);
    QCOMPARE(sent.size(), 1);
    // Checks only the opening of the prompt, since it does not matter which skill the first
    // reached button belongs to.
    QVERIFY(sent.first().first().toString().startsWith(QStringLiteral("Установи навык \"")));
  }

  void screenshots_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("marketplace");
    QTest::newRow("light") << false << QSize(940, 680) << false;
    QTest::newRow("dark") << true << QSize(940, 680) << false;
    QTest::newRow("narrow-light") << false << QSize(540, 560) << false;
    QTest::newRow("marketplace-dark") << true << QSize(940, 680) << true;
  }
  void screenshots() {
    QFETCH(bool, dark);
    QFETCH(QSize, size);
    QFETCH(bool, marketplace);
    // Set before the window is made, so the page is drawn in the right scheme from the start.
    Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    loaded(sampleSkills());
    // The search and the install are finished before the window exists, so the picture shows the
    // results and the banner and not a running search.
    if (marketplace) {
      home->writeScenario({{QStringLiteral("marketplace"),
                            QJsonArray{"weather-pro  Weather Pro  (4.9)", "notes-sync  Notes Sync  (4.1)"}}});
      page->toggleMarketplace();
      page->setMarketplaceQuery(QStringLiteral("погода"));
      page->searchMarketplace();
      QVERIFY(test::spinUntil([&] { return !page->isSearchingMarketplace(); }));
      page->installFromMarketplace(QStringLiteral("weather-pro"));
      QVERIFY(test::spinUntil([&] { return !page->installResult().isEmpty(); }));
    }
    show(size.width(), size.height());
    // Marketplace mode has no skill cards, so waiting for them applies to the grid only.
    QVERIFY(test::spinUntil([&] { return marketplace || !visibleNamed(QStringLiteral("skillCard")).isEmpty(); }));
    screenshot(QString::fromLatin1(QTest::currentDataTag()));
  }
};

ZORVA_GUI_TEST_MAIN(AgentSkillsPageTest)
#include "tst_agent_skills_page.moc"
