// Agent runs against the stand-in runtime (a Node.js script laid out as the
// runtime bundle), with the proxy credentials in a real Secret Service.
#include "agent/AgentConfigManager.h"
#include "agent/AgentGatewayClient.h"
#include "agent/AgentOutput.h"
#include "agent/AgentPaths.h"
#include "agent/AgentProcessManager.h"
#include "agent/AgentProvisionService.h"
#include "agent/RuntimeCommands.h"
#include "api/APIClient.h"
#include "platform/AppInfo.h"
#include "platform/Clock.h"
#include "platform/PrivateFiles.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "AgentTestSupport.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QProcess>

using namespace zorva;
using Kind = AgentEvent::Kind;

namespace {

// Stored as the proxy URL in init. The environment is built with another default, so finding this
// one in a run's variables and configuration shows that the stored URL was taken.
const QString proxyURL = QStringLiteral("https://proxy.example/v1");

// Everything one run reported.
struct Collected {
  QList<AgentEvent> events;
  QStringList lines;
  bool finished = false;
};

// Has to be called straight after sendMessage, before the event loop turns: what the run emits
// earlier is lost. The connections share ownership of the result, so it stays valid whether the
// run or the caller goes first.
std::shared_ptr<Collected> collect(AgentRun* run) {
  auto c = std::make_shared<Collected>();
  QObject::connect(run, &AgentRun::eventYielded, run, [c](const AgentEvent& e) { c->events.append(e); });
  QObject::connect(run, &AgentRun::stderrLine, run, [c](const QString& line) { c->lines.append(line); });
  QObject::connect(run, &AgentRun::finished, run, [c] { c->finished = true; });
  return c;
}

QJsonObject step(const char* key, const QJsonValue& value) { return QJsonObject{{QString::fromLatin1(key), value}}; }

QJsonObject answerStep(const QStringList& texts, const QList<int>& splitAt = {}) {
  QJsonArray cuts;
  for (int at : splitAt) cuts.append(at);
  return QJsonObject{{QStringLiteral("answer"), QJsonArray::fromStringList(texts)},
                     {QStringLiteral("splitAt"), cuts},
                     {QStringLiteral("pauseMs"), 150}};
}

QJsonObject scenario(const QJsonArray& steps, int exitCode = 0) {
  return QJsonObject{{QStringLiteral("steps"), steps}, {QStringLiteral("exitCode"), exitCode}};
}

// Puts order, number and main content of the events in one string, so a single comparison catches
// a missing, extra or misplaced event. A tool start followed by the answer "Готово" gives
// "start:exec | text:Готово | done". Detail and duration are left out and checked separately where
// they matter.
QString kinds(const QList<AgentEvent>& events) {
  QStringList out;
  for (const AgentEvent& e : events) {
    switch (e.kind) {
      case Kind::textChunk: out << QStringLiteral("text:") + e.text; break;
      case Kind::thinkingChunk: out << QStringLiteral("thinking"); break;
      case Kind::toolStart: out << QStringLiteral("start:") + e.name; break;
      case Kind::toolEnd: out << QStringLiteral("end:") + e.name; break;
      case Kind::error: out << QStringLiteral("error:") + e.text; break;
      case Kind::done: out << QStringLiteral("done"); break;
    }
  }
  return out.join(QLatin1String(" | "));
}

}  // namespace

class AgentRunTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::AgentEnvironment> fixture;
  // A stopped run's grace period of 3 s takes 0.3 s.
  SystemClock fastClock{0.1};
  // Holds pointers to fixture->credentials and fastClock, so it must go before either of them;
  // cleanup does that ahead of the next init replacing the fixture.
  std::unique_ptr<AgentGatewayClient> gateway;
  std::optional<QString> serviceToken;

  // After 20 s it just warns and returns what was collected so far, so the caller's comparison
  // shows how far the run got.
  std::shared_ptr<Collected> runToEnd(const QString& message, const QString& sessionId,
                                      const std::optional<QString>& folder, const std::optional<QString>& model,
                                      const std::optional<QString>& thinking) {
    AgentRun* run = gateway->sendMessage(message, sessionId, folder, model, thinking);
    auto c = collect(run);
    if (!test::spinUntil([&] { return c->finished; }, 20000)) qWarning("run did not finish");
    return c;
  }

  // A runtime (and a program it started) waiting for a signal; their pids.
  struct Pids {
    // Zero stands for a run that did not reach its waiting step in time, so callers check the pids
    // before they use them.
    qint64 runtime = 0;
    qint64 helper = 0;
  };
  // The order of steps matters: the waiting- file is taken as the sign that the runtime is ready
  // and that the child- file can be read, so the program is spawned before the wait begins.
  // Signals are collected before the spinning below, which would otherwise let events pass unseen.
  Pids startWaitingRun(const QString& sessionId, bool ignoresSigterm, std::shared_ptr<Collected>* collected = nullptr) {
    QJsonArray steps;
    if (ignoresSigterm) steps.append(step("ignoreSigterm", true));
    steps.append(step("spawnChild", true));
    steps.append(step("waitForSignal", true));
    fixture->home.writeScenario(scenario(steps), sessionId);
    AgentRun* run = gateway->sendMessage(QStringLiteral("q"), sessionId, std::nullopt, QStringLiteral("m"), std::nullopt);
    if (collected) *collected = collect(run);
    const QString waiting = fixture->home.standinDir() + QStringLiteral("/waiting-") + sessionId;
    if (!test::spinUntil([&] { return QFileInfo::exists(waiting); }, 20000)) return {};
    return {test::pidIn(waiting), test::pidIn(fixture->home.standinDir() + QStringLiteral("/child-") + sessionId)};
  }

  // Counts the configuration copies of runs. A directory not yet created counts as 0, as QDir
  // lists nothing for it.
  static int configCopies() { return QDir(AgentPaths::runConfigsDirectory()).entryList(QDir::Files).size(); }

 private Q_SLOTS:
  void init() {
    fixture = std::make_unique<test::AgentEnvironment>(QString(), QStringLiteral("https://default.example/v1"));
    fixture->home.installBundle();
    test::setProxyCredential(AgentProvisionService::tokenAccount, QStringLiteral("proxy-secret"));
    test::setProxyCredential(AgentProvisionService::urlAccount, proxyURL);
    serviceToken = QStringLiteral("user-token");
    AgentGatewayClient::Dependencies d;
    d.credentials = &fixture->credentials;
    d.serviceToken = [this] { return serviceToken; };
    d.clock = &fastClock;
    gateway = std::make_unique<AgentGatewayClient>(std::move(d));
    // The copy made for a run takes over the rest of this stored file, and a run that finds it
    // unreadable ends in an error before launch.
    AgentConfigManager(fixture->credentials).generateConfig(QStringLiteral("proxy-secret"), QStringLiteral("deepseek-chat"),
                                                    QStringLiteral("standard"));
  }

  // The gateway goes first since it points into the fixture, which the next init replaces. nullopt
  // removes an entry, which is not the same as storing an empty one.
  void cleanup() {
    gateway.reset();
    test::setProxyCredential(AgentProvisionService::tokenAccount, std::nullopt);
    test::setProxyCredential(AgentProvisionService::urlAccount, std::nullopt);
  }

  // A model without "/" belongs to the provider "dedavur", spaces around it are dropped, and "off"
  // adds no arguments, just like no level at all. An empty level is not the same as none: it is
  // passed on as an empty argument. A name of spaces leaves nothing after trimming, so the run
  // uses the stored configuration as it is.
  void argumentsFolderAndEnvironment_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("thinking");  // "<none>": not given
    QTest::addColumn<QStringList>("tail");  // the arguments after "600"
    QTest::addColumn<QString>("defaultModel");  // in the run's configuration copy; empty: no copy
    QTest::addColumn<QString>("provider");
    QTest::newRow("provider/model, thinking high")
        << "deepseek/deepseek-chat" << "high" << QStringList{"--thinking", "high"} << "deepseek/deepseek-chat" << "deepseek";
    QTest::newRow("model without provider, thinking off") << "gpt-4o" << "off" << QStringList{} << "dedavur/gpt-4o" << "dedavur";
    QTest::newRow("no thinking level") << " qwen " << "<none>" << QStringList{} << "dedavur/qwen" << "dedavur";
    QTest::newRow("empty thinking level") << "gpt-4o" << "" << QStringList{"--thinking", ""} << "dedavur/gpt-4o" << "dedavur";
    QTest::newRow("model of spaces: no copy") << "   " << "<none>" << QStringList{} << "" << "";
  }

  void argumentsFolderAndEnvironment() {
    QFETCH(QString, model);
    QFETCH(QString, thinking);
    QFETCH(QStringList, tail);
    QFETCH(QString, defaultModel);
    QFETCH(QString, provider);
    fixture->home.writeScenario(scenario({answerStep({QStringLiteral("Готово")})}));
    const QString folder = fixture->home.path() + QStringLiteral("/project with space");
    QDir().mkpath(folder);
    // Looks like an option and holds quotes, a command substitution, a separator and braces. It
    // has to arrive as one unchanged argument, which a shell in between would not allow.
    const QString message = QStringLiteral("-m \"$(rm -rf ~)\" ; echo {x}");
    auto c = runToEnd(message, QStringLiteral("session-1"), folder, model,
                      thinking == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(thinking));
    QCOMPARE(kinds(c->events), QStringLiteral("text:Готово | done"));

    const auto calls = fixture->home.calls();
    QCOMPARE(calls.size(), 1);
    const QJsonObject call = calls.first();
    QCOMPARE(call.value(QStringLiteral("script")).toString(), AgentGatewayClient::zudovadaPath());
    QStringList expected{"agent", "-m", message, "--local", "--json", "--session-id", "session-1", "--timeout", "600"};
    expected += tail;
    QCOMPARE(call.value(QStringLiteral("argv")).toVariant().toStringList(), expected);
    QCOMPARE(call.value(QStringLiteral("cwd")).toString(), folder);

    const QJsonObject env = call.value(QStringLiteral("env")).toObject();
    // The complete environment, compared as a whole at the end: a variable inherited from the
    // test's own process would fail the test just like a missing one.
    QJsonObject expectedEnv{{"PATH", "/usr/local/bin:/usr/bin:/bin:/opt/homebrew/bin"},
                            {"HOME", fixture->home.path()},
                            {"NODE_ENV", "production"},
                            {"NODE_OPTIONS", "--max-old-space-size=1400"},
                            {"OPENAI_API_KEY", "proxy-secret"},
                            {"OPENAI_BASE_URL", proxyURL},
                            {"DEDAVUR_AUTH_TOKEN", "user-token"}};
    const QJsonObject config = call.value(QStringLiteral("config")).toObject();
    if (!defaultModel.isEmpty()) {
      const QString copy = env.value(QStringLiteral("ZUDOVADA_CONFIG_PATH")).toString();
      // The name differs from run to run, so the reported value is taken over here and its form is
      // checked on its own: the runs directory, then 36 characters of upper-case hex digits and
      // hyphens, as in a UUID without braces.
      expectedEnv.insert(QStringLiteral("ZUDOVADA_CONFIG_PATH"), copy);
      QVERIFY(copy.startsWith(AgentPaths::runConfigsDirectory() + QStringLiteral("/zudovada-")));
      QVERIFY(QRegularExpression(QStringLiteral("/zudovada-[0-9A-F-]{36}\\.json$")).match(copy).hasMatch());
      QCOMPARE(config.value(QStringLiteral("mode")).toString(), QStringLiteral("600"));
      QCOMPARE(config.value(QStringLiteral("folderMode")).toString(), QStringLiteral("700"));
      const QJsonObject content = config.value(QStringLiteral("content")).toObject();
      QCOMPARE(content.value("agents").toObject().value("defaults").toObject().value("model").toString(), defaultModel);
      const QJsonObject entry = content.value("models").toObject().value("providers").toObject().value(provider).toObject();
      QCOMPARE(entry.value("apiKey").toString(), QStringLiteral("proxy-secret"));
      QCOMPARE(entry.value("baseUrl").toString(), proxyURL);
      QCOMPARE(entry.value("api").toString(), QStringLiteral("openai-completions"));
      // Takes what follows the first slash: "dedavur/gpt-4o" gives "gpt-4o". The run's model is
      // expected at the end of its provider's list.
      const QString id = defaultModel.section(QLatin1Char('/'), 1);
      QCOMPARE(entry.value("models").toArray().last().toObject().value("id").toString(), id);
      // Everything else is carried over from the stored file.
      QCOMPARE(content.value("gateway"), test::readObject(AgentPaths::configPath()).value("gateway"));
      QVERIFY2(!QFileInfo::exists(copy), "the copy is removed after the run");
    } else {
      QCOMPARE(config.value(QStringLiteral("path")).toString(), AgentPaths::configPath());
    }
    QCOMPARE(env, expectedEnv);
  }

  // The line with "running ls -la" and the one with "start and done" give starts, "done in 5ms" an
  // end. "pending" gives an end too because it contains "end", while "something else" gives
  // nothing. Text on stdout does not become an event, and the empty answer between the other two
  // is dropped.
  void eventsOfAScenario() {
    fixture->home.writeScenario(scenario({
        step("stderr", QStringLiteral("\x1b[33m[exec] running ls -la\x1b[0m\n")),
        step("stdout", QStringLiteral("stdout is not read for events [exec] running\n")),
        step("stderr", QStringLiteral("   \n\n")),
        step("pauseMs", 50),
        step("stderr", QStringLiteral("[tool] done in 5ms\n[exec] pending\n[exec] something else\n")),
        step("transcript", QJsonObject{{QStringLiteral("type"), QStringLiteral("message")}}),
        step("stderr", QStringLiteral("[exec] start and done\nplain log line\n")),
        answerStep({QStringLiteral("Первый"), QString(), QStringLiteral("Второй")}),
    }));
    QStringList callbackLines;
    // The callback writes to a list local to this test and stays set until cleanup destroys the
    // gateway, so the run has to be over before the test returns.
    gateway->setOnStderrLine([&](const QString& line) { callbackLines.append(line); });
    auto c = runToEnd(QStringLiteral("Сделай"), QStringLiteral("s-events"), std::nullopt, std::nullopt, std::nullopt);
    QCOMPARE(kinds(c->events),
             QStringLiteral("start:exec | end:exec | end:exec | start:exec | text:Первый | text:Второй | done"));
    // The bracketed colour codes are taken out of the detail, while the escape characters before
    // them stay.
    QCOMPARE(c->events.at(0).detail, QStringLiteral("\x1b[exec] running ls -la\x1b"));
    QCOMPARE(c->events.at(1).detail, QStringLiteral("[tool] done in 5ms"));
    QCOMPARE(c->events.at(1).duration, 0.0);
    QVERIFY(!c->lines.contains(QStringLiteral("   ")));
    QVERIFY(c->lines.contains(QStringLiteral("plain log line")));
    QCOMPARE(callbackLines, c->lines);
    QVERIFY(QFileInfo::exists(AgentPaths::transcriptsDirectory() + QStringLiteral("/s-events.jsonl")));
  }

  void answerAndLineCutAcrossReads() {
    // "Ответ" starts at a known byte offset in the result; cut inside its
    // first letter (two bytes in UTF-8) and inside a tool line.
    const QString text = QStringLiteral("Ответ {с открытой скобкой и \"кавычками\"");
    const QByteArray resultHead = "{\n  \"payloads\": [\n    {\n      \"text\": \"";
    const int cut = resultHead.size() + 1;  // between the two bytes of "О"
    fixture->home.writeScenario(scenario({
        step("stderr", QStringLiteral("[exec] run")),
        step("pauseMs", 150),
        step("stderr", QStringLiteral("ning tool\nЖ")),
        step("stderrHex", QStringLiteral("d0")),
        step("pauseMs", 150),
        step("stderrHex", QStringLiteral("b80a")),
        answerStep({text}, {cut, cut + 9}),
    }, 1));
    auto c = runToEnd(QStringLiteral("q"), QStringLiteral("s-split"), std::nullopt, std::nullopt, std::nullopt);
    // The scenario ends with status 1, yet no error is expected, as an answer was found. The open
    // brace and the quotes in the text must not disturb the search for the answer's end.
    QCOMPARE(kinds(c->events), QStringLiteral("start:exec | text:") + text + QStringLiteral(" | done"));
    QCOMPARE(c->events.first().detail, QStringLiteral("[exec] running tool"));
    // The letter "и" comes in two reads, d0 first and b8 with the line end later. It survives only
    // if the incomplete byte is kept until the next read; decoding each read by itself would put
    // replacement characters here.
    QVERIFY2(c->lines.contains(QStringLiteral("Жи")), qPrintable(c->lines.join(QLatin1Char('|'))));
  }

  // The status matters only when no answer was found. An empty payload list is an answer, so
  // status 5 gives no error, whereas a list that cannot be parsed or holds no objects counts as
  // none and the status is reported.
  void exitStatusWithoutAnswer_data() {
    QTest::addColumn<QJsonArray>("steps");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("events");
    QTest::newRow("status 3, nothing") << QJsonArray{} << 3 << "error:Агент завершился с ошибкой (код 3) | done";
    QTest::newRow("status 0, nothing") << QJsonArray{} << 0 << "done";
    QTest::newRow("empty payloads beat the status") << QJsonArray{answerStep({})} << 5 << "done";
    QTest::newRow("broken result") << QJsonArray{step("stderr", QStringLiteral("{\n  \"payloads\": [1, }\n"))} << 2
                                   << "error:Агент завершился с ошибкой (код 2) | done";
    QTest::newRow("payloads not objects") << QJsonArray{step("stderr", QStringLiteral("{\n  \"payloads\": [\"a\"]}\n"))}
                                          << 4 << "error:Агент завершился с ошибкой (код 4) | done";
  }

  void exitStatusWithoutAnswer() {
    QFETCH(QJsonArray, steps);
    QFETCH(int, exitCode);
    QFETCH(QString, events);
    fixture->home.writeScenario(scenario(steps, exitCode));
    auto c = runToEnd(QStringLiteral("q"), QStringLiteral("s-exit"), std::nullopt, QStringLiteral("m"), std::nullopt);
    QCOMPARE(kinds(c->events), events);
    QVERIFY(QDir(AgentPaths::runConfigsDirectory()).entryList(QDir::Files).isEmpty());
  }

  // A runtime that dies of a signal in the middle of its work never ended
  // cleanly, whatever number stands in for its exit code.
  void killedBySignal_data() {
    QTest::addColumn<QJsonObject>("end");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("signal");  // 0: no signal
    QTest::newRow("SIGKILL") << step("killSelf", QStringLiteral("SIGKILL")) << 0 << 9;
    QTest::newRow("SIGSEGV") << step("killSelf", QStringLiteral("SIGSEGV")) << 0 << 11;
    // Ends normally with the number SIGKILL has. The message is the same as for the killed run, so
    // only exitSignal() tells them apart.
    QTest::newRow("exit code 9 is no signal") << step("pauseMs", 1) << 9 << 0;
  }

  void killedBySignal() {
    QFETCH(QJsonObject, end);
    QFETCH(int, exitCode);
    QFETCH(int, signal);
    fixture->home.writeScenario(scenario({step("stderr", QStringLiteral("[exec] running make\n")), end}, exitCode));
    AgentRun* run = gateway->sendMessage(QStringLiteral("q"), QStringLiteral("s-killed"), std::nullopt,
                                         QStringLiteral("m"), std::nullopt);
    auto c = collect(run);
    std::optional<int> seenSignal;
    // Read while the error event is delivered, because a receiver has to be able to tell a signal
    // from a status at that moment, not only after the run has finished.
    connect(run, &AgentRun::eventYielded, run, [&, run](const AgentEvent& e) {
      if (e.kind == Kind::error) seenSignal = run->exitSignal();
    });
    QVERIFY(test::spinUntil([&] { return c->finished; }, 20000));
    const int code = signal ? signal : exitCode;
    QCOMPARE(kinds(c->events),
             QStringLiteral("start:exec | error:Агент завершился с ошибкой (код %1) | done").arg(code));
    QCOMPARE(seenSignal, signal ? std::optional<int>(signal) : std::nullopt);
    QCOMPARE(configCopies(), 0);
  }

  // An empty token is treated like a missing one. A session id that starts with a dash is refused,
  // as it could be taken for an option. The last two rows give just the start of the message,
  // since details follow it.
  void failuresBeforeLaunch_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("error");
    QTest::newRow("no node") << "node" << "Node.js не найден. Запустите scripts/prepare-agent-bundle.sh";
    QTest::newRow("no entry script") << "script" << "ZudoVada не найден. Запустите scripts/prepare-agent-bundle.sh";
    QTest::newRow("no proxy token") << "token" << "Не удалось авторизоваться — требуется вход в аккаунт";
    QTest::newRow("empty proxy token") << "emptyToken" << "Не удалось авторизоваться — требуется вход в аккаунт";
    QTest::newRow("broken configuration") << "config" << "Не удалось настроить модель агента: Invalid JSON in ";
    QTest::newRow("session id like an option") << "session" << "Не удалось запустить агент: ";
  }

  // Each row breaks one thing of what init has set up, or the session id, and leaves the rest
  // intact, so the message can be traced to that one cause. No configuration copy may remain from
  // an attempt given up halfway.
  void failuresBeforeLaunch() {
    QFETCH(QString, setup);
    QFETCH(QString, error);
    QString sessionId = QStringLiteral("s-fail");
    if (setup == QLatin1String("node")) QFile::remove(AgentPaths::agentDirectory() + QStringLiteral("/node"));
    if (setup == QLatin1String("script")) QFile::remove(AgentPaths::agentDirectory() + QLatin1Char('/') + AgentPaths::entryScript);
    if (setup == QLatin1String("token")) test::setProxyCredential(AgentProvisionService::tokenAccount, std::nullopt);
    if (setup == QLatin1String("emptyToken")) test::setProxyCredential(AgentProvisionService::tokenAccount, QString());
    if (setup == QLatin1String("config")) test::writeText(AgentPaths::configPath(), "{nope");
    if (setup == QLatin1String("session")) sessionId = QStringLiteral("--help");
    auto c = runToEnd(QStringLiteral("q"), sessionId, std::nullopt, QStringLiteral("m"), std::nullopt);
    QCOMPARE(c->events.size(), 1);  // no done: nothing was launched
    QCOMPARE(c->events.first().kind, Kind::error);
    QVERIFY2(c->events.first().text.startsWith(error), qPrintable(c->events.first().text));
    QVERIFY(fixture->home.calls().isEmpty());
    QVERIFY(QDir(AgentPaths::runConfigsDirectory()).entryList(QDir::Files).isEmpty());
  }

  // The file exists, so the error is not the one for a missing Node.js but the one for a program
  // that could not be started. No configuration copy may stay behind on this path either.
  void launchFailure() {
    // A "node" that cannot be executed.
    QFile::remove(AgentPaths::agentDirectory() + QStringLiteral("/node"));
    test::writeText(AgentPaths::agentDirectory() + QStringLiteral("/node"), "not a program");
    auto c = runToEnd(QStringLiteral("q"), QStringLiteral("s-launch"), std::nullopt, QStringLiteral("m"), std::nullopt);
    QCOMPARE(c->events.size(), 1);
    QVERIFY(c->events.first().text.startsWith(QStringLiteral("Не удалось запустить агент: ")));
    QVERIFY(QDir(AgentPaths::runConfigsDirectory()).entryList(QDir::Files).isEmpty());
  }

  void twoRunsAndStoppingOne() {
    fixture->home.writeScenario(scenario({step("stderr", QStringLiteral("[exec] running\n")),
                                          step("waitForSignal", true)}),
                                QStringLiteral("s-a"));
    // b goes on only when the test lets it: what it says then shows that it
    // outlived a's stop.
    fixture->home.writeScenario(scenario({step("stderr", QStringLiteral("[exec] running\n")),
                                          step("waitForFile", QStringLiteral("go-s-b")),
                                          step("stderr", QStringLiteral("[exec] done\n")),
                                          step("waitForSignal", true)}),
                                QStringLiteral("s-b"));
    AgentRun* a = gateway->sendMessage(QStringLiteral("a"), QStringLiteral("s-a"), std::nullopt, QStringLiteral("m"), std::nullopt);
    AgentRun* b = gateway->sendMessage(QStringLiteral("b"), QStringLiteral("s-b"), std::nullopt, QStringLiteral("m"), std::nullopt);
    auto ca = collect(a);
    auto cb = collect(b);
    // The stop is meant to hit one run in the middle of its work while the other is active, so
    // both have to show that they got this far.
    QVERIFY(test::spinUntil([&] {
      return QFileInfo::exists(fixture->home.standinDir() + QStringLiteral("/waiting-s-a")) &&
             kinds(cb->events) == QLatin1String("start:exec");
    }, 20000));
    QCOMPARE(gateway->runs().size(), 2);

    test::LogCapture log;
    a->abort();
    QVERIFY(test::spinUntil([&] { return ca->finished; }, 10000));
    QVERIFY(log.contains(QStringLiteral("[AgentGatewayClient] Process terminated")));
    // 15 is the number of SIGTERM: for a run ended by a signal the message carries the signal's
    // number in place of an exit status.
    QCOMPARE(kinds(ca->events), QStringLiteral("start:exec | error:Агент завершился с ошибкой (код 15) | done"));
    test::writeText(fixture->home.standinDir() + QStringLiteral("/go-s-b"), "");
    QVERIFY(test::spinUntil([&] { return kinds(cb->events) == QLatin1String("start:exec | end:exec"); }, 20000));
    QVERIFY(!cb->finished);
    QVERIFY(b->isRunning());
    QCOMPARE(QDir(AgentPaths::runConfigsDirectory()).entryList(QDir::Files).size(), 1);  // b's copy only

    // Stops by session id, where the first run was stopped through its own object; either way the
    // configuration copy has to go.
    gateway->abort(QStringLiteral("s-b"));
    QVERIFY(test::spinUntil([&] { return cb->finished; }, 10000));
    QCOMPARE(cb->events.last().kind, Kind::done);
    QVERIFY(QDir(AgentPaths::runConfigsDirectory()).entryList(QDir::Files).isEmpty());
    // The list may be emptied in a later turn of the event loop than the one that reports
    // finished, so it is waited for.
    QVERIFY(test::spinUntil([&] { return gateway->runs().isEmpty(); }));
  }

  void stoppingEndsTheWholeProcessGroup_data() {
    QTest::addColumn<bool>("ignoresSigterm");
    QTest::addColumn<QString>("error");
    QTest::newRow("runtime ends on SIGTERM") << false << "Агент завершился с ошибкой (код 15)";
    QTest::newRow("runtime ignores SIGTERM") << true << "Агент завершился с ошибкой (код 9)";
  }

  // The expected code tells how the runtime ended: 15 when SIGTERM was enough, 9 when SIGKILL had
  // to follow. Both pids are checked as alive before the stop, since the check afterwards would
  // otherwise prove nothing.
  void stoppingEndsTheWholeProcessGroup() {
    QFETCH(bool, ignoresSigterm);
    QFETCH(QString, error);
    std::shared_ptr<Collected> c;
    const Pids run = startWaitingRun(QStringLiteral("s-stop"), ignoresSigterm, &c);
    const qint64 runtime = run.runtime, helper = run.helper;
    QVERIFY(runtime > 0 && helper > 0);
    QVERIFY(!test::processIsGone(runtime) && !test::processIsGone(helper));
    QCOMPARE(configCopies(), 1);

    gateway->runs().first()->abort();
    QVERIFY(test::spinUntil([&] { return c->finished; }, 10000));
    QCOMPARE(kinds(c->events), QStringLiteral("error:") + error + QStringLiteral(" | done"));
    // The program the runtime started ignores SIGTERM too: killed after the grace period.
    QVERIFY(test::spinUntil([&] { return test::processIsGone(runtime) && test::processIsGone(helper); }, 5000));
    QCOMPARE(configCopies(), 0);
  }

  // One runtime ignores SIGTERM and one obeys it, so the call has to cope with both at once. The
  // copies are counted straight after endAllRuns, with no spinning in between, because at quit the
  // event loop does not turn again.
  void endingEveryRunAtQuit() {
    const Pids stubborn = startWaitingRun(QStringLiteral("s-1"), true);
    const Pids obedient = startWaitingRun(QStringLiteral("s-2"), false);
    QVERIFY(stubborn.runtime > 0 && obedient.runtime > 0);
    QCOMPARE(configCopies(), 2);

    test::LogCapture log;
    gateway->endAllRuns();
    // Nothing of the runs may wait for a later turn of the event loop.
    QCOMPARE(configCopies(), 0);
    QVERIFY(log.contains(QStringLiteral("[AgentGatewayClient] Ending 2 runs")));
    // Every process has been signalled; the system only has to carry it out.
    QVERIFY(test::spinUntil([&] {
      return test::processIsGone(stubborn.runtime) && test::processIsGone(stubborn.helper) &&
             test::processIsGone(obedient.runtime) && test::processIsGone(obedient.helper);
    }, 1000));
  }

  // Covers copies that no run is going to remove any more. The directory is created first because
  // no run in this test does it.
  void leftoverConfigCopiesAreRemoved() {
    ensurePrivateDirectory(AgentPaths::runConfigsDirectory());
    test::writeText(AgentPaths::runConfigsDirectory() + QStringLiteral("/zudovada-1.json"), "{\"apiKey\": \"x\"}");
    test::writeText(AgentPaths::runConfigsDirectory() + QStringLiteral("/zudovada-2.json"), "{}");
    QCOMPARE(AgentGatewayClient::removeLeftoverConfigCopies(), 2);
    QCOMPARE(configCopies(), 0);
  }

  // The manager learns of the runtime through the health check handed to it. A second start goes
  // through starting and running again rather than being skipped, hence four states. With the
  // entry script gone, start() throws and the status keeps the message until stop() replaces it.
  void runtimeStatus() {
    AgentProcessManager manager([this] { return gateway->health(); });
    QList<AgentStatus> seen;
    connect(&manager, &AgentProcessManager::statusChanged, &manager, [&] { seen.append(manager.status()); });
    test::LogCapture log;
    test::wait(manager.start());
    test::wait(manager.start());
    QCOMPARE(seen, (QList<AgentStatus>{AgentStatus::starting(), AgentStatus::running(), AgentStatus::starting(),
                                       AgentStatus::running()}));
    QVERIFY(log.contains(QStringLiteral("[AgentProcessManager] Agent ready (CLI mode)")));

    QFile::remove(AgentPaths::agentDirectory() + QLatin1Char('/') + AgentPaths::entryScript);
    QVERIFY_THROWS_EXCEPTION(AgentProcessError, test::wait(manager.start()));
    QCOMPARE(manager.status(),
             AgentStatus::error(QStringLiteral("ZudoVada или Node.js не найден. Запустите scripts/prepare-agent-bundle.sh")));
    QCOMPARE(manager.errorText(), manager.status().message);
    manager.stop();
    QCOMPARE(manager.status(), AgentStatus::stopped());
    QVERIFY(log.contains(QStringLiteral("[AgentProcessManager] Agent stopped")));
  }

  // A line counts only with the marker [exec] or [tool] in lower case. Words for a start win over
  // words for an end, so "start done" is a start; the end words match inside other words, so
  // "pending" is an end.
  void toolLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("event");
    QTest::newRow("exec running") << "[exec] running ls" << "start";
    QTest::newRow("tool start") << "[tool] start read" << "start";
    QTest::newRow("start beats done") << "[tool] start done" << "start";
    QTest::newRow("tool done") << "[tool] done" << "end";
    QTest::newRow("pending contains end") << "[exec] pending" << "end";
    QTest::newRow("exit") << "[exec] exit 0" << "end";
    QTest::newRow("neither") << "[exec] queued" << "";
    QTest::newRow("no marker") << "running done" << "";
    QTest::newRow("case matters") << "[EXEC] running" << "";
  }

  void toolLines() {
    QFETCH(QString, line);
    QFETCH(QString, event);
    const auto e = AgentErrorOutput::toolEvent(line);
    QCOMPARE(e ? (e->kind == Kind::toolStart ? QStringLiteral("start") : QStringLiteral("end")) : QString(), event);
    // The name is "exec" for lines marked [tool] as well.
    if (e) QCOMPARE(e->name, QStringLiteral("exec"));
  }

  // The answer is recognised by an opening brace, a line end and two spaces before "payloads"; the
  // same JSON on one line is not found. Braces and escaped quotes inside a text do not end it, and
  // noise before and after is ignored.
  void finalAnswers_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("found");
    QTest::newRow("braces in text") << "log {\n{\n  \"payloads\": [{\"text\": \"a } b {\"}, {\"text\": \"\\\"}\\\"\"}]}\ntrailing }"
                                    << QStringList{"a } b {", "\"}\""} << true;
    QTest::newRow("no marker") << "{\"payloads\": [{\"text\": \"a\"}]}" << QStringList{} << false;
    QTest::newRow("unterminated") << "{\n  \"payloads\": [{\"text\": \"a\"}" << QStringList{} << false;
    QTest::newRow("not a list") << "{\n  \"payloads\": {}}" << QStringList{} << false;
    // The entries yield no text, but the list itself was found: an empty answer, not a missing
    // one.
    QTest::newRow("texts that are no text") << "{\n  \"payloads\": [{\"text\": 5}, {}, {\"text\": \"\"}]}"
                                            << QStringList{} << true;
    QTest::newRow("first marker wins") << "{\n  \"payloads\": [{\"text\": \"one\"}]}\n{\n  \"payloads\": [{\"text\": \"two\"}]}"
                                       << QStringList{"one"} << true;
  }

  void finalAnswers() {
    QFETCH(QString, output);
    QFETCH(QStringList, texts);
    QFETCH(bool, found);
    const auto answer = AgentErrorOutput::finalAnswer(output);
    QCOMPARE(answer.has_value(), found);
    if (answer) QCOMPARE(*answer, texts);
  }

  void errorOutputIsBounded() {
    // 8 MB of noise without a line end, lines, the answer cut inside its
    // marker, then more noise: the reader keeps a bounded share of it.
    AgentErrorOutput reader;
    const QByteArray noise(64 * 1024, 'x');
    qsizetype most = 0;
    int lines = 0;
    // Notes the largest amount kept after each chunk, since a look at the end would miss a peak in
    // between.
    auto feed = [&](const QByteArray& chunk) {
      lines += reader.feed(chunk).size();
      most = std::max(most, reader.keptCharacters());
    };
    for (int i = 0; i < 128; ++i) feed(noise);
    for (int i = 0; i < 64; ++i) feed(noise + "\n");
    const QByteArray answer = "{\n  \"payloads\": [{\"text\": \"готово\"}]}\n";
    // The first 5 bytes end right after the quote that opens "payloads", in the middle of the
    // marker.
    feed(answer.left(5));
    feed(answer.mid(5));
    for (int i = 0; i < 128; ++i) feed(noise);
    lines += reader.finish().size();
    QVERIFY2(most < 2 * AgentErrorOutput::lineLimit, qPrintable(QString::number(most)));
    QCOMPARE(reader.finalAnswer(), std::optional<QStringList>(QStringList{QStringLiteral("готово")}));
    // Blocks of 64 KB without a line end are handed on one by one: 128 of them, then 64 full
    // lines, 2 lines of the answer and 128 more blocks, 322 in all.
    QCOMPARE(lines, 128 + 64 + 2 + 128);  // the endless line handed on in parts

    // An answer longer than the limit is no answer, and is not kept.
    AgentErrorOutput huge;
    huge.feed("{\n  \"payloads\": [{\"text\": \"");
    const QByteArray text(1024 * 1024, 'a');
    // The "<=" sends one block more than the whole blocks that fit into answerLimit, so the limit
    // is passed even when it is an exact multiple of 1 MB.
    for (int i = 0; i <= AgentErrorOutput::answerLimit / text.size(); ++i) huge.feed(text);
    huge.feed("\"}]}");
    huge.finish();
    QCOMPARE(huge.finalAnswer(), std::nullopt);
    QVERIFY(huge.keptCharacters() < 2 * AgentErrorOutput::lineLimit);
  }

  // A value starting with a dash is refused with nullopt instead of being passed on, where it
  // could be read as an option. Ordinary text stays one argument, whatever its alphabet.
  void commandsAndProgramLookup() {
    QCOMPARE(runtimecommands::pluginToggle(true, QStringLiteral("weather")),
             (QStringList{"plugins", "enable", "weather"}));
    QCOMPARE(runtimecommands::pluginToggle(false, QStringLiteral("--all")), std::nullopt);
    QCOMPARE(runtimecommands::marketplaceSearch(QStringLiteral("погода")),
             (QStringList{"zudohub", "search", "погода", "--limit", "20"}));
    QCOMPARE(runtimecommands::marketplaceSearch(QStringLiteral("-rf")), std::nullopt);
    QCOMPARE(runtimecommands::marketplaceInstall(QStringLiteral("-x")), std::nullopt);
    QCOMPARE(runtimecommands::agentRun(QStringLiteral("e.js"), QStringLiteral("m"), QStringLiteral("s"),
                                       QStringLiteral("-x")),
             std::nullopt);

    ProgramLookup nothing({{}, QStringList{}});
    QCOMPARE(nothing.find(QStringLiteral("npx")), std::nullopt);
    const QString bin = test::AgentHome::standinSource() + QStringLiteral("/bin");
    // The first list holds a folder that does not exist and a relative one; neither may stop the
    // search or supply the result, so npx comes from the folder in the second list.
    ProgramLookup lookup({{fixture->home.path() + QStringLiteral("/none"), QStringLiteral("relative/bin")}, QStringList{bin}});
    const auto npx = lookup.find(QStringLiteral("npx"));
    QCOMPARE(npx, QFileInfo(bin + QStringLiteral("/npx")).absoluteFilePath());
    // From bin this path would lead to an existing file, yet a name with folders in it is refused.
    QCOMPARE(lookup.find(QStringLiteral("../bin/npx")), std::nullopt);

    // The stand-in's own commands record their calls and answer from the scenario.
    fixture->home.writeScenario(QJsonObject{{QStringLiteral("marketplace"), QJsonArray{QStringLiteral("weather  Погода")}}});
    QProcess process;
    process.setProcessEnvironment([&] {
      QProcessEnvironment env;
      env.insert(QStringLiteral("HOME"), fixture->home.path());
      env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
      return env;
    }());
    const auto arguments = *runtimecommands::marketplaceSearch(QStringLiteral("погода"));
    // Waited for plainly: QCoro's own wait for QProcess's finished signal
    // reads a null argument (found under AddressSanitizer).
    process.start(*npx, arguments, QIODevice::ReadOnly);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.readAllStandardOutput(), QByteArray("weather  Погода\n"));
    QCOMPARE(fixture->home.calls().last().value(QStringLiteral("program")).toString(), QStringLiteral("npx"));
    QCOMPARE(fixture->home.calls().last().value(QStringLiteral("argv")).toVariant().toStringList(), arguments);
  }
};

ZORVA_TEST_MAIN(AgentRunTest)
#include "tst_agent_run.moc"
