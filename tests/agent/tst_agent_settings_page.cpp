// The agent settings page: its rules (the configuration's key, regenerating
// the configuration, the sandbox choice, the stored model left alone, the
// update texts) over a real updater in a test home, then the page itself in
// an offscreen window, with screenshots in light and dark and at a narrow
// size (build/screenshots/agent-settings-*.png).
#include "agent/AgentPaths.h"
#include "agent/AgentProcessManager.h"
#include "agent/AgentUpdater.h"
#include "api/APIError.h"
#include "platform/FileReveal.h"
#include "platform/LinkOpener.h"
#include "platform/PrivateFiles.h"
#include "agentviewmodel/AgentSettingsPageModel.h"
#include "agentviewmodel/AgentViewModel.h"
#include "platform/Appearance.h"
#include "platform/UserDefaults.h"
#include "AgentTestSupport.h"
#include "support/QuickTestSupport.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

// Runs the settings page model against a real updater and process manager, while token listing,
// configuration writing and opening of paths are replaced by lambdas that record their calls in
// the fixture. Some tests talk to the model alone and read its properties. Others load it into a
// QML window and look items up by name. Page, updater and processes are rebuilt for each test
// because they share stored defaults and files in the test home. The plugin imports link the two
// statically built QML modules in, since otherwise the imports in the host QML would not resolve.
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_AgentPlugin)

using namespace zorva;
using test::click;
using test::findItem;

// Lets QTest::addColumn and QFETCH carry an optional string, so that a data row can tell "no key"
// from "an empty key".
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The page in a window with the toast every window of the app holds.
const char* hostQml = R"(
  import QtQuick
  import Zorva.Ui
  import Zorva.Agent
  Window {
    id: host
    required property var page
    visible: true
    AgentSettingsPage { objectName: "settingsPage"; anchors.fill: parent; page: host.page }
    LinkFailureToast { anchors.horizontalCenter: parent.horizontalCenter; anchors.bottom: parent.bottom; anchors.bottomMargin: 20 }
  }
)";

// Text that is not JSON, or whose top level is not an object, comes out as an empty object, so a
// typo in a data row would behave like "{}".
QJsonObject parsed(const char* text) { return QJsonDocument::fromJson(text).object(); }

// Creates missing parent folders and replaces what the file held. The file is closed when the
// helper returns, so its content is on disk before the code under test reads it.
void writeText(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  // QVERIFY returns from this helper only. A failure is recorded, but the calling test carries on
  // without the file.
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

// Members are declared in order of dependency: the page holds raw pointers to the updater and
// processes, and the window is created by the engine and bound to the page. Destruction in reverse
// order therefore keeps each object alive for as long as something uses it, and cleanup() follows
// the same order explicitly.
class AgentSettingsPageTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::AgentHome> home;
  std::unique_ptr<AgentUpdater> updater;
  std::unique_ptr<AgentProcessManager> processes;
  std::unique_ptr<AgentSettingsPageModel> page;
  std::unique_ptr<QQmlEngine> engine;
  std::unique_ptr<QQuickWindow> window;
  // One entry per configuration written, as "token model sandbox", for example "k
  // deepseek-v4-flash permissive".
  QStringList generated;
  QStringList opened;
  int tokenLoads = 0;
  // Read when the token list is requested, so a test has to set it before the page loads its
  // tokens.
  bool tokensFail = false;

  // Takes raw pointers to the current updater and process manager. Both must exist before the
  // call, and replacing either afterwards would leave the page with a dangling pointer.
  AgentSettingsPageModel::Dependencies deps() {
    AgentSettingsPageModel::Dependencies d;
    d.updater = updater.get();
    d.processManager = processes.get();
    d.defaults = &UserDefaults::standard();
    // The co_return makes this a coroutine, so the exception is kept in the task and reaches
    // whoever awaits it, as a failed request would, not the line that makes the call.
    d.listTokens = [this]() -> QCoro::Task<QList<AgentTokenInfo>> {
      ++tokenLoads;
      if (tokensFail) throw APIError::server(500, QStringLiteral("down"));
      co_return QList<AgentTokenInfo>{{QStringLiteral("t1"), QStringLiteral("zv_"), QStringLiteral("laptop"), {},
                                       QStringLiteral("2027-01-01")}};
    };
    // With no cached token, a page made from these dependencies can take its key only from the
    // configuration file.
    d.cachedToken = [] { return std::optional<QString>(); };
    d.generateConfig = [this](const QString& token, const QString& model, const QString& sandbox) {
      generated << token + QLatin1Char(' ') + model + QLatin1Char(' ') + sandbox;
    };
    d.open = [this](const QString& path) { opened << path; };
    d.configPath = AgentPaths::configPath();
    d.logsFolder = AgentPaths::agentDirectory() + QStringLiteral("/logs");
    return d;
  }

  void makePage() { page = std::make_unique<AgentSettingsPageModel>(deps()); }

  // Needs makePage() first, because the page is handed over as a required property. The old window
  // goes before its engine is replaced. The checks return from this helper only, so after a
  // failure the test continues, possibly with no window.
  void show(QSize size = QSize(620, 720)) {
    window.reset();
    engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(engine.get());
    component.setData(hostQml, QUrl(QStringLiteral("qrc:/tst/AgentSettings.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    QObject* object = component.createWithInitialProperties(
        {{QStringLiteral("page"), QVariant::fromValue(static_cast<QObject*>(page.get()))}});
    QVERIFY2(object, qPrintable(component.errorString()));
    // An object created without a parent belongs to the caller, so the fixture takes ownership
    // here.
    window.reset(qobject_cast<QQuickWindow*>(object));
    window->resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }

  QQuickItem* item(const char* name) const { return findItem(window->contentItem(), QString::fromLatin1(name)); }
  // A missing item reads as an empty string, the same as an item with empty text, so comparisons
  // are only telling against non-empty text.
  QString text(const char* name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
  // A missing item counts as not shown, so a negative check also passes when the item does not
  // exist. Visibility includes that of the parents.
  bool shown(const char* name) const { return item(name) && item(name)->isVisible(); }

 private Q_SLOTS:
  // Fixes the font for the whole run, so that layout and screenshots do not follow the platform's
  // default font.
  void initTestCase() { QGuiApplication::setFont(QFont(QStringLiteral("Inter"), 10)); }
  // The standard defaults outlive a single test. Without removing these keys, a sandbox mode or
  // model stored by one test would change what the next one expects.
  void init() {
    home = std::make_unique<test::AgentHome>();
    UserDefaults::standard().remove(AgentViewModel::sandboxKey);
    UserDefaults::standard().remove(AgentModelSelection::selectedModelKey);
    UserDefaults::standard().remove(AgentModelSelection::legacyModelKey);
    UserDefaults::standard().remove(AgentModelSelection::thinkingLevelKey);
    UserDefaults::standard().remove(AgentViewModel::activatedKey);
    // Default options leave the updater without a usable download address, which
    // updateTextsAndButtons() relies on for its failure.
    updater = std::make_unique<AgentUpdater>(AgentUpdater::Options{});
    processes = std::make_unique<AgentProcessManager>([]() -> QCoro::Task<bool> { co_return true; });
    generated.clear();
    opened.clear();
    tokenLoads = 0;
    tokensFail = false;
  }
  // Takes things down from the window to the home, so that no binding or raw pointer outlives its
  // target. The forced colour scheme is shared state and is released here, even after a failed
  // screenshot test.
  void cleanup() {
    window.reset();
    engine.reset();
    page.reset();
    processes.reset();
    updater.reset();
    home.reset();
    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
  }

  // The rows fix the order of lookup: the deepseek key, then the dedavur key, each skipped when
  // empty, then the key under "ai", which is taken even when empty.
  void apiKeyOfAConfiguration_data() {
    QTest::addColumn<QString>("config");
    QTest::addColumn<std::optional<QString>>("key");
    QTest::newRow("deepseek first") << R"({"models":{"providers":{"deepseek":{"apiKey":"a"},"dedavur":{"apiKey":"b"}}}})"
                                    << std::optional<QString>("a");
    QTest::newRow("empty deepseek, dedavur")
        << R"({"models":{"providers":{"deepseek":{"apiKey":""},"dedavur":{"apiKey":"b"}}}})" << std::optional<QString>("b");
    // The empty provider key is passed over, but the empty "ai" key is returned as a present,
    // empty string, not as no key.
    QTest::newRow("ai, even empty") << R"({"models":{"providers":{"deepseek":{"apiKey":""}}},"ai":{"apiKey":""}})"
                                    << std::optional<QString>("");
    // Numbers are not converted to text: 5 and 7 both count as absent, so the result is no key at
    // all.
    QTest::newRow("key of another type") << R"({"models":{"providers":{"deepseek":{"apiKey":5}}},"ai":{"apiKey":7}})"
                                         << std::optional<QString>();
    QTest::newRow("providers not an object") << R"({"models":{"providers":[1]},"ai":"x"})" << std::optional<QString>();
    QTest::newRow("nothing") << "{}" << std::optional<QString>();
  }
  void apiKeyOfAConfiguration() {
    QFETCH(QString, config);
    QFETCH(std::optional<QString>, key);
    QCOMPARE(AgentSettingsPageModel::agentApiKey(parsed(config.toUtf8().constData())), key);
  }

  // Goes through each outcome in turn on the same path, changing the file between calls. The
  // generator only records, so the file keeps what the test wrote.
  void regeneratingTheConfiguration() {
    using R = AgentSettingsPageModel::Regeneration;
    QStringList calls;
    auto generate = [&](const QString& t, const QString& m, const QString& s) { calls << t + ' ' + m + ' ' + s; };
    const QString path = home->path() + QStringLiteral("/.zudovada/zudovada.json");
    QCOMPARE(AgentSettingsPageModel::regenerateConfig(path, QStringLiteral("tok"), "m", "locked", generate), R::noFile);
    QVERIFY(!QFileInfo::exists(path));
    // Valid JSON, but an array at the top level, which is reported as unreadable just like a
    // broken file.
    writeText(path, "[1, 2]");
    QCOMPARE(AgentSettingsPageModel::regenerateConfig(path, QStringLiteral("tok"), "m", "locked", generate), R::unreadable);
    writeText(path, R"({"models":{"providers":{"deepseek":{"apiKey":""},"dedavur":{"apiKey":"fromfile"}}}})");
    // Without a cached token the key comes from the file. The deepseek key is empty, so "fromfile"
    // is used; in the next call the cached token wins over it.
    QCOMPARE(AgentSettingsPageModel::regenerateConfig(path, std::nullopt, "m", "locked", generate), R::written);
    QCOMPARE(AgentSettingsPageModel::regenerateConfig(path, QStringLiteral("cached"), "m", "permissive", generate),
             R::written);
    // Exactly two entries also prove that the earlier calls, with no file and with an unreadable
    // one, stopped before the generator.
    QCOMPARE(calls, (QStringList{"fromfile m locked", "cached m permissive"}));
    writeText(path, "{}");
    QCOMPARE(AgentSettingsPageModel::regenerateConfig(path, std::nullopt, "m", "locked", generate), R::noToken);
    QString error;
    // An exception from the generator must not escape: it becomes the failed result, and its
    // message is copied to the error argument.
    auto failing = [](const QString&, const QString&, const QString&) { throw FileError(QStringLiteral("disk full")); };
    QCOMPARE(AgentSettingsPageModel::regenerateConfig(path, QStringLiteral("t"), "m", "locked", failing, &error),
             R::failed);
    QCOMPARE(error, QStringLiteral("disk full"));
  }

  // An unknown stored mode is shown as no selection, with index -1 and an empty description, and
  // is not replaced by a default until the user chooses.
  void theSandboxChoiceIsStoredAndWritten() {
    UserDefaults::standard().set(AgentViewModel::sandboxKey, QStringLiteral("bogus"));
    makePage();
    QCOMPARE(page->sandboxIndex(), -1);
    QCOMPARE(page->sandboxDescription(), QString());
    // No configuration yet: the choice is stored, no file is made.
    QSignalSpy regenerated(page.get(), &AgentSettingsPageModel::configRegenerated);
    // Index 0 stands for "locked" and index 2, used below, for "permissive".
    page->chooseSandbox(0);
    // wait() counts only emissions that come after it starts, so the signal has to arrive from the
    // event loop, after chooseSandbox() has returned. It is emitted even when there was no file to
    // rewrite.
    QVERIFY(regenerated.wait());
    QCOMPARE(UserDefaults::standard().string(AgentViewModel::sandboxKey), QStringLiteral("locked"));
    QCOMPARE(page->sandboxDescription(),
             QStringLiteral("Агент может только читать файлы и выполнять безопасные команды."));
    QVERIFY(!QFileInfo::exists(AgentPaths::configPath()));
    QVERIFY(generated.isEmpty());
    // With a configuration holding a key, it is written with the new mode.
    writeText(AgentPaths::configPath(), R"({"models":{"providers":{"deepseek":{"apiKey":"k"}}}})");
    test::LogCapture log;
    page->chooseSandbox(2);
    QVERIFY(regenerated.wait());
    // No model is stored, so the default one appears between the key from the file and the new
    // mode.
    QCOMPARE(generated, QStringList{QStringLiteral("k deepseek-v4-flash permissive")});
    QVERIFY(log.contains(QStringLiteral("[AgentSettings] Config regenerated with model=deepseek-v4-flash, sandbox=permissive")));
  }

  // The composer alone chooses the model: the page writes the stored one (an
  // older key, renamed model included) into the configuration and leaves the
  // stored keys as they were.
  void theStoredModelIsWrittenIntoTheConfigurationButNeverChanged() {
    // Only the older key is set. Its "gemini-2.5-flash" is translated to
    // "gemini-3.1-flash-lite-preview" on the way into the configuration, while the stored value
    // stays as it is.
    UserDefaults::standard().set(AgentModelSelection::legacyModelKey, QStringLiteral("gemini-2.5-flash"));
    writeText(AgentPaths::configPath(), R"({"models":{"providers":{"deepseek":{"apiKey":"k"}}}})");
    makePage();
    QSignalSpy regenerated(page.get(), &AgentSettingsPageModel::configRegenerated);
    page->chooseSandbox(0);
    QVERIFY(regenerated.wait());
    QCOMPARE(generated, QStringList{QStringLiteral("k gemini-3.1-flash-lite-preview locked")});
    // Reading through the older key must not migrate it: the newer key is still absent afterwards.
    QVERIFY(!UserDefaults::standard().contains(AgentModelSelection::selectedModelKey));
    QCOMPARE(UserDefaults::standard().string(AgentModelSelection::legacyModelKey), QStringLiteral("gemini-2.5-flash"));
    QVERIFY(!UserDefaults::standard().contains(AgentModelSelection::thinkingLevelKey));
  }

  void updateTextsAndButtons() {
    makePage();
    QCOMPARE(page->localVersionText(), QStringLiteral("не установлен"));
    QCOMPARE(page->remoteVersionText(), QStringLiteral("не проверялась"));
    QVERIFY(page->canCheck());
    // Pressing "Обновить": preparing with an empty bar, at once (the first
    // change the page shows, before the updater does anything).
    struct Seen {
      bool updating;
      QString text;
      bool indeterminate;
      double value;
      bool canCheck;
      bool canUpdate;
    };
    // Snapshots taken inside the change signal keep the short-lived states, which would be gone if
    // the page were read only after installUpdate() returned.
    QList<Seen> seen;
    connect(page.get(), &AgentSettingsPageModel::updaterChanged, this, [&] {
      seen.append({page->isUpdating(), page->progressText(), page->progressIndeterminate(), page->progressValue(),
                    page->canCheck(), page->canUpdate()});
    });
    test::LogCapture log;
    page->installUpdate();
    QVERIFY(!seen.isEmpty());
    QVERIFY(seen.first().updating);
    QCOMPARE(seen.first().text, QStringLiteral("Обновление..."));  // before the status arrives
    // Searches the later snapshots for the preparing state, since the first one still carries the
    // general text and the number of changes in between is not fixed.
    const auto preparing = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.text == QStringLiteral("Подготовка..."); });
    QVERIFY(preparing != seen.end());
    QVERIFY(preparing->updating && !preparing->indeterminate && preparing->value == 0.0);
    QVERIFY(!preparing->canCheck && !preparing->canUpdate);
    // The installation fails (no address to download from), said in Russian;
    // no runtime was in place, so it was a first installation.
    QVERIFY(test::spinUntil([&] { return !page->isUpdating(); }));
    QCOMPARE(page->updateError(), QStringLiteral("Не удалось установить агента: неверный адрес загрузки"));
    QVERIFY(log.lines().join('\n').contains(QStringLiteral("[AgentSettings] Agent update failed: ")));
    // A failure must release the buttons again, so that the user can retry.
    QVERIFY(page->canCheck());
  }

  // A failed update stays on the page when it is opened again, though the
  // check that opening runs fails as well; the next attempt clears it.
  void aFailedUpdateStaysThroughReopening() {
    // An empty runtime binary and entry script are enough to count as installed. That is why the
    // error below speaks of updating, where the previous test's speaks of installing.
    writeText(AgentPaths::agentDirectory() + QStringLiteral("/node"), "");
    writeText(AgentPaths::agentDirectory() + QLatin1Char('/') + AgentPaths::entryScript, "");
    test::RefusingPort down;
    AgentUpdater::Options options;
    options.versionURL = QStringLiteral("http://127.0.0.1:%1/agent/version").arg(down.port());
    // Replaced while no page exists yet, because the page keeps a raw pointer to the updater it
    // was made with.
    updater = std::make_unique<AgentUpdater>(options);
    // Finished before the page starts an update, so that the updater already knows a runtime is in
    // place.
    test::wait(updater->refreshLocalVersion());
    makePage();
    show();
    page->installUpdate();
    QVERIFY(test::spinUntil([&] { return !page->isUpdating(); }));
    const QString failed = QStringLiteral("Не удалось обновить агента: нет связи с сервером");
    QCOMPARE(page->updateError(), failed);
    QTRY_COMPARE(text("updateError"), failed);

    page->disappear();
    page->appear();
    // The failed check is kept apart from the failed installation. The page joins the two with a
    // line break, the installation first, so neither hides the other.
    QVERIFY(test::spinUntil([&] { return updater->updateError().has_value(); }));
    QCOMPARE(page->updateError(), failed + QStringLiteral("\nНе удалось проверить обновления агента"));
    QTRY_VERIFY(shown("updateError"));

    updater->prepareForInstall();
    // The task is held before being awaited, so that the next line can see the old error already
    // cleared while the new attempt has yet to report its own.
    auto again = updater->downloadAndInstall();
    QVERIFY(updater->installError().isEmpty());
    // The attempt fails by throwing as well as by storing its message. Only the stored message
    // matters here, so the exception is swallowed.
    try {
      test::wait(std::move(again));
    } catch (const std::exception&) {
    }
    QCOMPARE(updater->installError(), failed);
  }

  // The second reset finds the flag already cleared and the processes already stopped, and must
  // leave both that way.
  void resettingTheActivationTwice() {
    makePage();
    UserDefaults::standard().set(AgentViewModel::activatedKey, true);
    test::wait(processes->start());
    page->resetActivation();
    page->resetActivation();
    QCOMPARE(UserDefaults::standard().boolean(AgentViewModel::activatedKey), false);
    QCOMPARE(processes->status().kind, AgentStatus::Kind::stopped);
    page->openLogsFolder();
    page->openConfiguration();
    QCOMPARE(opened, (QStringList{AgentPaths::agentDirectory() + QStringLiteral("/logs"), AgentPaths::configPath()}));
  }

  // «Открыть папку логов» and «Открыть конфигурацию» on a desktop with
  // nothing to open them: the window says so, naming what did not open,
  // until an opening that works.
  void openingWithNothingToOpenItIsTold() {
    // Captured by reference in the handler, so changing it later switches the simulated desktop
    // from refusing to accepting.
    bool desktopTakes = false;
    QStringList handed;
    LinkOpener::setDesktopHandler([&](const QUrl& url) {
      handed << url.toLocalFile();
      return desktopTakes;
    });
    // The handler is global and refers to locals of this test. The guard is declared after them,
    // so it removes the handler before they go, even when a check returns early.
    const auto restore = qScopeGuard([] { LinkOpener::setDesktopHandler({}); });
    AgentSettingsPageModel::Dependencies d = deps();
    // Swaps the recording lambda for the application's own opener, so that the request passes
    // through LinkOpener and can fail visibly.
    d.open = AgentSettingsPageModel::sharedDependencies().open;
    page = std::make_unique<AgentSettingsPageModel>(std::move(d));
    show();
    window->requestActivate();
    QTRY_VERIFY(window->isActive());
    QVERIFY(!shown("linkFailureToast"));
    test::LogCapture log;
    click(item("openLogsButton"));
    QTRY_VERIFY(shown("linkFailureToast"));
    QCOMPARE(text("linkFailureText"), openFailureText(QStringLiteral("logs")));
    QVERIFY(log.contains(QStringLiteral("⚠️ [Files] No application opens logs")));
    click(item("openConfigButton"));
    QTRY_COMPARE(text("linkFailureText"), openFailureText(QFileInfo(AgentPaths::configPath()).fileName()));
    // Compared before the third click, so it holds just the two refused paths, in the order they
    // were clicked.
    QCOMPARE(handed, (QStringList{AgentPaths::agentDirectory() + QStringLiteral("/logs"), AgentPaths::configPath()}));
    desktopTakes = true;
    click(item("openLogsButton"));
    // A successful opening takes the earlier failure message away.
    QTRY_VERIFY(!shown("linkFailureToast"));
  }

  void theShownPageReadsVersionsAndTokens() {
    // Runtime files present, no version.json: "неизвестно"; a token load fails.
    writeText(AgentPaths::agentDirectory() + QStringLiteral("/node"), "");
    writeText(AgentPaths::agentDirectory() + QLatin1Char('/') + AgentPaths::entryScript, "");
    // Set before the window is shown, because showing the page is what starts the token load.
    tokensFail = true;
    makePage();
    test::LogCapture log;
    show();
    QVERIFY(test::spinUntil([&] { return text("localVersionValue") == QStringLiteral("неизвестно"); }));
    QVERIFY(test::spinUntil([&] { return page->tokenError() == QStringLiteral("Не удалось загрузить токены"); }));
    QVERIFY(log.lines().join('\n').contains(QStringLiteral("[AgentSettings] Failed to load tokens: ")));
    QCOMPARE(text("remoteVersionValue"), QStringLiteral("не проверялась"));
    QVERIFY(!shown("updateAvailableRow"));
    QVERIFY(!shown("progressBlock"));
    QVERIFY(!shown("updateError"));
    // init() removed the stored mode, so this is the description of the default mode, unlike the
    // unknown mode tested above, which has none.
    QCOMPARE(text("sandboxDescription"),
             QStringLiteral("Агент может читать, писать файлы и выполнять команды в домашней папке."));
    QVERIFY(item("checkButton")->isEnabled());

    // An update in progress, then one installing.
    updater->prepareForInstall();
    // Checked without waiting: the change reaches the model and its bindings within the call
    // itself.
    QVERIFY(shown("progressBlock"));
    QCOMPARE(text("progressText"), QStringLiteral("Подготовка..."));
    QVERIFY(!item("checkButton")->isEnabled());
    QCOMPARE(item("progressBar")->property("indeterminate").toBool(), false);
  }

  void keyboardReachesEveryControl() {
    makePage();
    show();
    // Tab only moves focus in an active window, so the walk waits for activation.
    window->requestActivate();
    QVERIFY(QTest::qWaitFor([&] { return window->isActive(); }));
    // Six steps over five controls: the sixth lands on "checkButton" again, which shows that the
    // focus wraps round without a stop on anything else.
    const QStringList order = test::tabWalk(window.get(), 6);
    QCOMPARE(order, (QStringList{"checkButton", "sandboxPickerButton", "openLogsButton", "openConfigButton",
                                 "resetActivationButton", "checkButton"}));
  }

  void screenshots_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("size");
    QTest::newRow("light") << false << QSize(620, 760);
    QTest::newRow("dark") << true << QSize(620, 760);
    QTest::newRow("narrow") << false << QSize(420, 560);
  }
  void screenshots() {
    QFETCH(bool, dark);
    QFETCH(QSize, size);
    // Forced before the page and window are built, so they start in the wanted scheme.
    Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    makePage();
    show(size);
    // Puts the progress block and an error on the page together, the fullest state, which matters
    // most at the narrow size.
    updater->prepareForInstall();
    updater->setUpdateError(QStringLiteral("Не удалось проверить обновления агента"));
    // The row's name ends the file name, as in "agent-settings-dark", so each row needs a distinct
    // tag to keep its own picture.
    QVERIFY(test::saveSettledScreenshot(window.get(), test::screenshotDir(),
                                 QStringLiteral("agent-settings-") + QString::fromLatin1(QTest::currentDataTag())));
  }
};

// The moc file has to be included after the class because a Q_OBJECT class defined in a source
// file needs its generated code in the same translation unit.
ZORVA_GUI_TEST_MAIN(AgentSettingsPageTest)
#include "tst_agent_settings_page.moc"
