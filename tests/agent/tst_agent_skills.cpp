// The skills service and the marketplace against the stand-in runtime's
// "zudovada" and "npx" stubs, and the rules the skills page relies on.
#include "agent/AgentPaths.h"
#include "agent/AgentSkills.h"
#include "agent/AgentSkillsService.h"
#include "agent/RuntimeCommands.h"
#include "platform/NotificationCenter.h"
#include "AgentTestSupport.h"
#include "support/TestSupport.h"

using namespace zorva;

namespace {

// Builds an entry with only the four basic keys. Tests that need more insert keys into the result,
// and one removes "eligible" to get an entry that must fail to load.
QJsonObject skillJson(const QString& name, bool eligible, bool disabled, const QString& description = QStringLiteral("d")) {
  return {{QStringLiteral("name"), name},
          {QStringLiteral("description"), description},
          {QStringLiteral("eligible"), eligible},
          {QStringLiteral("disabled"), disabled}};
}

// Goes through AgentSkill::fromJson, so a skill made by hand here has passed the same parsing step
// a JSON entry needs. The description comes second here but last in skillJson.
AgentSkill skill(const QString& name, const QString& description, bool eligible = true, bool disabled = false) {
  return AgentSkill::fromJson(json::Object(skillJson(name, eligible, disabled, description)));
}

// Keeps the list's order, so comparing the result checks the arrangement as well as the
// membership.
QStringList names(const QList<AgentSkill>& skills) {
  QStringList out;
  for (const AgentSkill& s : skills) out.append(s.name);
  return out;
}

// A value in argv that is not a string becomes an empty string, so it shows up as a mismatch
// instead of being dropped.
QStringList argvOf(const QJsonObject& call) {
  QStringList out;
  for (const QJsonValue& v : call[QStringLiteral("argv")].toArray()) out.append(v.toString());
  return out;
}

}  // namespace

// Each test writes a scenario for the stubs, runs one service operation to its end with
// test::wait, then checks two things: the state the service publishes and the command lines the
// stubs recorded in the home.
class AgentSkillsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::AgentHome> home;
  // The service options hold a bare pointer to this object, so it has to outlive the service.
  // Members are destroyed in reverse order, which is why it is declared first.
  std::unique_ptr<ProgramLookup> lookup;
  std::unique_ptr<AgentSkillsService> service;

  // init() calls this with the stub programs present. A test that needs them absent calls it again
  // with false, which replaces both the lookup and the service.
  void makeService(bool withPrograms = true) {
    lookup = std::make_unique<ProgramLookup>(test::AgentHome::standinPrograms(withPrograms));
    AgentSkillsService::Options options;
    options.programs = lookup.get();
    service = std::make_unique<AgentSkillsService>(options);
  }

  // Can be called several times in one test. The next command the service starts then answers from
  // the newest scenario, which is how a good load is followed by a bad one.
  void scenario(const QJsonObject& object) { home->writeScenario(object); }

  // Keeps the order of the record, so at(0) is the program's first call and last() its latest. The
  // toggle test relies on this to prove which command ran first.
  QList<QJsonObject> callsOf(const QString& program) const {
    QList<QJsonObject> out;
    for (const QJsonObject& call : home->calls())
      if (call[QStringLiteral("program")].toString() == program) out.append(call);
    return out;
  }

  // The outer "skills" is the scenario's key, and its value is the document the stub prints, which
  // has a "skills" array of its own.
  QJsonObject skillsScenario(const QJsonArray& skills) { return {{QStringLiteral("skills"), QJsonObject{{QStringLiteral("skills"), skills}}}}; }

 private Q_SLOTS:
  // Qt Test runs this before every test function and again before every data row, so no recorded
  // call or loaded list carries over from one row to the next.
  void init() {
    home = std::make_unique<test::AgentHome>();
    makeService();
  }
  // The service goes before the home it was working in. The lookup stays until the next
  // makeService() replaces it.
  void cleanup() {
    service.reset();
    home.reset();
  }

  // ---- rules -----------------------------------------------------------------

  void categoriesFollowTheKeywordOrder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("category");
    // The name contains "voice" and the description "audio". Communication has to win, so the
    // order in which keywords are tried decides the result.
    QTest::newRow("voice before audio") << "voice-call" << "Start audio calls" << int(SkillCategory::communication);
    // Here the earlier keyword is in the description and the later one in the name. Coding still
    // wins, so name and description are searched together for each keyword.
    QTest::newRow("code before note") << "my-notes" << "Write code" << int(SkillCategory::coding);
    // Neither text speaks of a smart home. The category comes from letters inside a longer word,
    // because matching does not stop at word boundaries.
    QTest::newRow("inside a word") << "planner" << "Blueprint maker" << int(SkillCategory::smartHome);
    QTest::newRow("upper case") << "X" << "GitHub helper" << int(SkillCategory::coding);
    QTest::newRow("media") << "nano-banana-pro" << "pictures" << int(SkillCategory::media);
    QTest::newRow("lifestyle") << "weather" << "forecast" << int(SkillCategory::lifestyle);
    // A skill that matches no keyword falls back to utility.
    QTest::newRow("nothing") << "tmux" << "terminal multiplexer" << int(SkillCategory::utility);
  }
  void categoriesFollowTheKeywordOrder() {
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(int, category);
    QCOMPARE(int(skill(name, description).category()), category);
  }

  void descriptionsAreTranslatedByExactName() {
    // The name is the key for the translation. The runtime's "Get weather" is replaced even though
    // it differs from the Russian text.
    QCOMPARE(skill(QStringLiteral("weather"), QStringLiteral("Get weather")).localizedDescription(),
             QStringLiteral("Текущая погода и прогноз (без API ключа)"));
    // One capital letter is enough to miss the translation, and the runtime's own description is
    // then shown unchanged.
    QCOMPARE(skill(QStringLiteral("Weather"), QStringLiteral("Get weather")).localizedDescription(),
             QStringLiteral("Get weather"));
  }

  void readySkillsComeFirstAndWhisperIsLeftOut() {
    // B and C are ready. A is not eligible and D is switched off, so neither counts as ready. Both
    // whisper entries are eligible and on, so only their names can be the reason they disappear.
    const QList<AgentSkill> list{skill(QStringLiteral("A"), {}, false), skill(QStringLiteral("openai-whisper"), {}),
                                 skill(QStringLiteral("B"), {}), skill(QStringLiteral("D"), {}, true, true),
                                 skill(QStringLiteral("openai-whisper-api"), {}), skill(QStringLiteral("C"), {})};
    QCOMPARE(names(skills::arranged(list)), (QStringList{"B", "C", "A", "D"}));
  }

  void marketplaceLinesAreParsed_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");  // slug|name
    QTest::newRow("two columns") << "weather-pro  Weather Pro  (4.2★)" << QStringList{"weather-pro|Weather Pro"};
    // A line needs a parenthesis to count as a result, which is what keeps status lines such as
    // "Searching…" out of the list.
    QTest::newRow("no parenthesis") << "weather-pro  Weather Pro" << QStringList{};
    // This line has the column gap and the parenthesis, yet the leading hyphen alone rules it out.
    QTest::newRow("hyphen first") << "- note  Note (x)" << QStringList{};
    // One space does not separate columns. At least two are needed between slug and name.
    QTest::newRow("single spaces") << "weather Weather (x)" << QStringList{};
    QTest::newRow("three spaces") << "a   B  (x)" << QStringList{"a|B"};
    // Spaces beyond the two that separate the columns must not end up in the name: the result is
    // "B", not "  B".
    QTest::newRow("four spaces") << "a    B  (x)" << QStringList{"a|B"};
    QTest::newRow("tabs and nbsp trimmed") << QString::fromUtf8("\t a\u00a0  B  \t(x)") << QStringList{"a|B"};
    // In the second line only one space precedes the parenthesis, so "(1)" stays part of the name.
    // In the last line two spaces end the name first, which leaves just "Y".
    QTest::newRow("several lines") << "Searching…\nx  X (1)\n\ny  Y  (2)\n" << QStringList{"x|X (1)", "y|Y"};
  }
  void marketplaceLinesAreParsed() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QStringList got;
    // Joins both fields into one string so that a row can state its expectation as a plain string
    // list.
    for (const MarketplaceSkill& s : skills::parseMarketplaceOutput(text)) got.append(s.slug + QLatin1Char('|') + s.name);
    QCOMPARE(got, expected);
  }

  void installPromptsNameWhatIsMissing_data() {
    QTest::addColumn<QJsonObject>("extra");
    QTest::addColumn<QString>("middle");
    QTest::newRow("nothing missing") << QJsonObject{} << QString();
    // An empty list of programs must read the same as no "missing" object at all, without a
    // heading that names nothing.
    QTest::newRow("empty bins") << QJsonObject{{"missing", QJsonObject{{"bins", QJsonArray{}}}}} << QString();
    // Programs, variables and the homepage each add a line, in that order. The "os" entry adds
    // none: "darwin" appears nowhere in the expected text.
    QTest::newRow("bins env homepage")
        << QJsonObject{{"missing", QJsonObject{{"bins", QJsonArray{"gh", "jq"}}, {"env", QJsonArray{"TOKEN"}},
                                               {"os", QJsonArray{"darwin"}}}},
                       {"homepage", "https://example.org/gh"}}
        << QStringLiteral("Нужно установить CLI: gh, jq.\nНужно настроить переменные окружения: TOKEN.\n"
                          "Документация: https://example.org/gh\n");
  }
  // Merges the row's extra keys into a skill that is not eligible and compares the whole prompt.
  // Only the middle part varies, between a fixed first line and a fixed closing hint.
  void installPromptsNameWhatIsMissing() {
    QFETCH(QJsonObject, extra);
    QFETCH(QString, middle);
    QJsonObject object = skillJson(QStringLiteral("github"), false, false);
    for (auto it = extra.begin(); it != extra.end(); ++it) object.insert(it.key(), it.value());
    const QString prompt = AgentSkillsService::installPrompt(AgentSkill::fromJson(json::Object(object)));
    QCOMPARE(prompt, QStringLiteral("Установи навык \"github\" для ZudoVada агента.\n") + middle +
                         QStringLiteral("Попробуй brew install, pipx install, cargo install, npm install -g или другой "
                                        "подходящий менеджер пакетов. После установки проверь что команда доступна "
                                        "через which."));
  }

  // ---- the service over the stand-in ------------------------------------------

  void aLoadPublishesTheArrangedList() {
    QJsonObject bare = skillJson(QStringLiteral("A"), false, false);
    bare.insert(QStringLiteral("missing"), QJsonObject{{QStringLiteral("bins"), QJsonArray{QStringLiteral("gh")}}});
    // A is sent first but is not ready, so getting B, A back shows that the service publishes the
    // arranged list and not the runtime's order.
    scenario(skillsScenario({bare, skillJson(QStringLiteral("B"), true, false)}));
    QSignalSpy loading(service.get(), &AgentSkillsService::stateChanged);
    test::wait(service->loadSkills());
    QCOMPARE(names(service->skills()), (QStringList{"B", "A"}));
    // After arranging, index 1 is A. Its missing program has to survive the load, because the
    // install prompt is built from it.
    QCOMPARE(service->skills().at(1).missing->bins, QStringList{QStringLiteral("gh")});
    QVERIFY(!service->isLoading());
    QVERIFY(!service->errorMessage());
    QCOMPARE(argvOf(callsOf(QStringLiteral("zudovada")).last()), runtimecommands::skillsList());
  }

  void aFailedFirstLoadShowsAnErrorAndAFailedReloadKeepsTheList_data() {
    QTest::addColumn<QJsonObject>("bad");
    // The document after the banner is a valid empty list, so the banner alone makes the load
    // fail.
    QTest::newRow("banner before the document")
        << QJsonObject{{"skillsBanner", "Update available!"}, {"skills", QJsonObject{{"skills", QJsonArray{}}}}};
    // One entry without "eligible" fails the whole load. It is neither skipped nor given a
    // default.
    QJsonObject noEligible = skillJson(QStringLiteral("A"), true, false);
    noEligible.remove(QStringLiteral("eligible"));
    QTest::newRow("a skill without eligible") << QJsonObject{{"skills", QJsonObject{{"skills", QJsonArray{noEligible}}}}};
  }
  void aFailedFirstLoadShowsAnErrorAndAFailedReloadKeepsTheList() {
    QFETCH(QJsonObject, bad);
    scenario(bad);
    test::wait(service->loadSkills());
    QVERIFY(service->skills().isEmpty());
    QVERIFY(service->errorMessageText().startsWith(QStringLiteral("Не удалось загрузить навыки: ")));
    QVERIFY(!service->isLoading());

    // A good load after the failure fills the list and also clears the earlier error.
    scenario(skillsScenario({skillJson(QStringLiteral("A"), true, false)}));
    test::wait(service->loadSkills());
    QCOMPARE(names(service->skills()), QStringList{"A"});
    QVERIFY(!service->errorMessage());
    // With a list already on show, the same bad answer changes nothing: A stays and no error
    // appears. Only a failure with an empty list is reported.
    scenario(bad);
    test::wait(service->loadSkills());
    QCOMPARE(names(service->skills()), QStringList{"A"});
    QVERIFY(!service->errorMessage());
  }

  void withoutTheRuntimeCommandTheFirstLoadFails() {
    makeService(false);
    test::wait(service->loadSkills());
    QVERIFY(service->errorMessageText().startsWith(QStringLiteral("Не удалось загрузить навыки: ")));
    // With no program found, nothing is started, so the error comes from the lookup and not from a
    // command that failed.
    QVERIFY(home->calls().isEmpty());
  }

  void togglingRunsThePluginCommandThenReloads_data() {
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<QString>("verb");
    QTest::newRow("switched off") << true << "enable";
    QTest::newRow("switched on") << false << "disable";
  }
  void togglingRunsThePluginCommandThenReloads() {
    QFETCH(bool, disabled);
    QFETCH(QString, verb);
    // The stub's list describes the state after the toggle, hence the negated flag. The skill
    // passed to toggleSkill() carries the state before it.
    scenario(skillsScenario({skillJson(QStringLiteral("gh"), true, !disabled)}));
    test::wait(service->toggleSkill(skill(QStringLiteral("gh"), {}, true, disabled)));
    const auto calls = callsOf(QStringLiteral("zudovada"));
    // Exactly one plugin command and one reload, in that order. Reloading first would publish the
    // old state.
    QCOMPARE(calls.size(), 2);
    QCOMPARE(argvOf(calls.at(0)), (QStringList{"plugins", verb, "gh"}));
    QCOMPARE(argvOf(calls.at(1)), runtimecommands::skillsList());
    QCOMPARE(names(service->skills()), QStringList{"gh"});
  }

  void aFailedToggleIsReportedWithItsErrorOutput() {
    // The error output has two lines and both must reach the message, so it is not cut down to its
    // first or last line.
    scenario({{QStringLiteral("pluginsExitCode"), 3}, {QStringLiteral("pluginsStderr"), QStringLiteral("warn\nplugin gh not found")}});
    test::wait(service->toggleSkill(skill(QStringLiteral("gh"), {}, true, true)));
    QCOMPARE(service->errorMessageText(), QStringLiteral("Ошибка: warn\nplugin gh not found"));
    QCOMPARE(callsOf(QStringLiteral("zudovada")).size(), 1);  // no reload that would hide it
  }

  // An argument that starts with a hyphen would be read as an option by the command that receives
  // it. Toggling, searching and installing each refuse it with an error, and the empty call record
  // shows that this happens before any process starts.
  void namesAndQueriesFromOutsideNeverBecomeOptions() {
    test::wait(service->toggleSkill(skill(QStringLiteral("--help"), {}, true, true)));
    QVERIFY(service->errorMessage());
    const auto search = test::wait(service->searchMarketplace(QStringLiteral("-rf")));
    QVERIFY(search.results.isEmpty());
    QVERIFY(!search.error.isEmpty());
    const QString installed = test::wait(service->installFromMarketplace(QStringLiteral("--registry=evil")));
    QVERIFY(installed.startsWith(QStringLiteral("Ошибка установки: ")));
    QVERIFY(home->calls().isEmpty());
  }

  // ---- marketplace ---------------------------------------------------------------

  void aSearchRunsTheRunnersOwnCopyAndParsesBothOutputs() {
    // Each stream carries one result and one line to skip: "Found 2" has no parenthesis and "-
    // warn (x)" starts with a hyphen. Results from standard output come before those from standard
    // error.
    scenario({{QStringLiteral("marketplace"), QJsonArray{"Found 2", "weather-pro  Weather Pro  (4.9)"}},
              {QStringLiteral("marketplaceStderr"), QJsonArray{"notes-x  Notes X  (1.0)", "- warn (x)"}}});
    const auto outcome = test::wait(service->searchMarketplace(QStringLiteral("погода и ветер")));
    QVERIFY(outcome.error.isEmpty());
    QCOMPARE(outcome.results, (QList<MarketplaceSkill>{{"weather-pro", "Weather Pro"}, {"notes-x", "Notes X"}}));
    // The query stays one argument despite its spaces. "--no-install" keeps npx from downloading
    // the package when it is not there.
    QCOMPARE(argvOf(callsOf(QStringLiteral("npx")).last()),
             (QStringList{"--no-install", "zudohub", "search", "погода и ветер", "--limit", "20"}));
  }

  void theBundlesOwnToolIsPreferred() {
    home->installBundle();
    scenario({{QStringLiteral("marketplace"), QJsonArray{"a  A  (1)"}}});
    const auto outcome = test::wait(service->searchMarketplace(QStringLiteral("a")));
    QCOMPARE(outcome.results.size(), 1);
    QVERIFY(callsOf(QStringLiteral("npx")).isEmpty());
    // The bundled tool is called directly, so the arguments start at "search" without the two that
    // npx needs in front.
    QCOMPARE(argvOf(callsOf(QStringLiteral("zudohub-bundled")).last()), (QStringList{"search", "a", "--limit", "20"}));
  }

  void aMissingToolSaysSoInRussian_data() {
    QTest::addColumn<bool>("runnerPresent");
    QTest::addColumn<QString>("errorStart");
    QTest::newRow("no runner") << false << AgentSkillsService::toolMissingText;
    // Here npx does start and fails, so the message carries its output after the prefix. The
    // comparison covers only the start of the text.
    QTest::newRow("runner without the tool") << true << QStringLiteral("Поиск не удался: npm ERR!");
  }
  void aMissingToolSaysSoInRussian() {
    QFETCH(bool, runnerPresent);
    QFETCH(QString, errorStart);
    makeService(runnerPresent);
    scenario({{QStringLiteral("npxMissingPackage"), true}});
    const auto outcome = test::wait(service->searchMarketplace(QStringLiteral("x")));
    QVERIFY(outcome.results.isEmpty());
    QVERIFY2(outcome.error.startsWith(errorStart), qPrintable(outcome.error));
  }

  void anInstallReloadsThenNotifies() {
    scenario(skillsScenario({skillJson(QStringLiteral("weather-pro"), true, false)}));
    QList<QVariantMap> notes;
    QStringList skillsAtNotification;
    QObject context;
    // The callback writes to locals by reference. The context is declared after them and so is
    // destroyed before them when the test returns.
    NotificationCenter::defaultCenter().observe(notifications::showUserNotification, &context,
                                                [&](const Notification& n) {
                                                  notes.append(n.userInfo);
                                                  // Copies the list at the moment of the notification.
                                                  // It would be empty if the service notified before
                                                  // its reload had finished.
                                                  skillsAtNotification = names(service->skills());
                                                });
    const QString result = test::wait(service->installFromMarketplace(QStringLiteral("weather-pro")));
    QCOMPARE(result, QStringLiteral("Навык weather-pro установлен"));
    QCOMPARE(argvOf(callsOf(QStringLiteral("npx")).last()), (QStringList{"--no-install", "zudohub", "install", "weather-pro"}));
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes.first().value("title").toString(), QStringLiteral("Навык установлен"));
    QCOMPARE(notes.first().value("body").toString(), QStringLiteral("weather-pro успешно добавлен"));
    QCOMPARE(skillsAtNotification, QStringList{"weather-pro"});
  }

  void aFailedInstallIsAFailureWithoutNotification() {
    scenario({{QStringLiteral("installExitCode"), 1}, {QStringLiteral("installStderr"), QStringLiteral("Error: skill not found")}});
    int notes = 0;
    QObject context;
    NotificationCenter::defaultCenter().observe(notifications::showUserNotification, &context,
                                                [&](const Notification&) { ++notes; });
    const QString result = test::wait(service->installFromMarketplace(QStringLiteral("nope")));
    QCOMPARE(result, QStringLiteral("Ошибка установки: Error: skill not found"));
    QCOMPARE(notes, 0);
    // A failed install also skips the reload, so the runtime command is never run.
    QVERIFY(callsOf(QStringLiteral("zudovada")).isEmpty());
  }
};

// Runs under QCoreApplication: the event loop the service needs is there, but no display is
// required.
QTEST_GUILESS_MAIN(AgentSkillsTest)
#include "tst_agent_skills.moc"
