// The runtime's configuration and workspace files in a fresh home folder per
// case, with the proxy URL read from a real Secret Service.
#include "agent/AgentConfigManager.h"
#include "agent/AgentPaths.h"
#include "agent/AgentProvisionService.h"
#include "api/APIClient.h"
#include "platform/AppInfo.h"
#include "platform/PrivateFiles.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "AgentTestSupport.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTimeZone>

#include <sys/stat.h>

using namespace zorva;

namespace {

// Handed to AgentEnvironment as the proxy URL for when the Secret Service holds none, and compared
// with the written baseUrl in the fresh home case. A case that stores a URL under urlAccount
// expects that one instead.
const QString defaultProxy = QStringLiteral("http://127.0.0.1:9/agent/v1");

// Asks AgentPaths on each call because every case has its own home folder: a path kept in a
// constant would still point into another case's folder. The name may hold subfolders, as in
// "memory/2026-05-31.md".
QString ws(const QString& name) { return AgentPaths::agentWorkspaceDirectory() + QLatin1Char('/') + name; }

// Follows a dotted path one object at a time, so "gateway.port" reads root["gateway"]["port"]. A
// missing key or a value that is no object does not fail here: toObject() gives an empty object
// and the result is undefined, which toInt() then reads as 0 and toString() as empty. Keys that
// contain a dot themselves and list elements cannot be reached.
QJsonValue at(const QJsonObject& root, const QString& keyPath) {
  QJsonValue v = root;
  for (const QString& key : keyPath.split(QLatin1Char('.'))) v = v.toObject().value(key);
  return v;
}

}  // namespace

// Qt Test runs each private slot as a case of its own, with init() before and cleanup() after it,
// and again for each row when a slot of the same name ending in _data supplies rows. Most cases
// put files into the home folder, call the manager or a static function of AgentConfigManager, and
// read the result back from disk, so they check what a later start of the app would find rather
// than what is in memory.
class AgentConfigTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::AgentEnvironment> env;
  // Built on env's credentials service, hence declared after env: members are destroyed in reverse
  // order, so the manager goes before the service it was given.
  std::unique_ptr<AgentConfigManager> manager;

 private Q_SLOTS:
  // The environment has to come first, since it sets HOME for all later path lookups and owns the
  // credentials the manager is built on. The Secret Service is not part of the temporary home, so
  // a fresh folder alone would not remove a URL that another case has saved.
  void init() {
    env = std::make_unique<test::AgentEnvironment>(QString(), defaultProxy);
    manager = std::make_unique<AgentConfigManager>(env->credentials);
    test::clearProxyCredentials();
    // A fixed clock makes the time stamp in the workspace marker predictable. The 250 ms are there
    // on purpose: the expected stamp has no fraction of a second.
    AgentConfigManager::setNowForTesting([] { return QDateTime(QDate(2026, 6, 1), QTime(9, 30, 0, 250), Qt::UTC); });
  }

  // Runs after a failed case as well, so a stored proxy URL does not stay behind in the Secret
  // Service once the temporary home is gone.
  void cleanup() { test::clearProxyCredentials(); }

  // Starts with nothing on disk and compares whole objects where it can, so a key added to the
  // defaults fails here just as a lost one does. A deliberate change to the defaults therefore
  // needs a change in this case too.
  void freshHomeGetsFoldersTemplatesAndBothFiles() {
    // Has to exist before generateConfig runs: the last check of this case looks for the token in
    // the lines gathered from here on.
    test::LogCapture log;
    manager->generateConfig(QStringLiteral("proxy-secret"), QStringLiteral("deepseek-chat"), QStringLiteral("standard"));

    const QString agentDir = AgentPaths::agentDirectory();
    QCOMPARE(agentDir, env->home.path() + QStringLiteral("/.local/share/ZorvaApp/Agent"));
    for (const QString& folder : {agentDir, ws(QStringLiteral("memory")), ws(QStringLiteral(".zudovada")),
                                  agentDir + QStringLiteral("/sessions"), agentDir + QStringLiteral("/memory"),
                                  agentDir + QStringLiteral("/logs")})
      QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
    QVERIFY(log.contains(QStringLiteral("[AgentConfigManager] Created directory: ") + agentDir));

    // Built-in texts: no line feed after the last line.
    const QByteArray soul = test::readAll(ws(QStringLiteral("SOUL.md")));
    QVERIFY(soul.startsWith("# SOUL.md - Who You Are\n\nYou are Zorva AI's local Linux agent."));
    QVERIFY(soul.endsWith("- Answer in Russian by default."));
    // Index 2 is the third line of USER.md. The expected zone is asked of the system instead of
    // written out, because it differs between machines.
    QCOMPARE(test::readAll(ws(QStringLiteral("USER.md"))).split('\n').at(2),
             QByteArray("- **Timezone:** ") + QTimeZone::systemTimeZoneId());
    for (const char* name : {"AGENTS.md", "TOOLS.md", "IDENTITY.md", "HEARTBEAT.md", "BOOTSTRAP.md"})
      QVERIFY2(QFileInfo::exists(ws(QString::fromLatin1(name))), name);
    const QJsonObject marker = test::readObject(ws(QStringLiteral(".zudovada/workspace-state.json")));
    // The clock set in init() stands at 09:30:00.250 UTC, so this also shows that the stamp is in
    // UTC, ends in Z and drops the milliseconds.
    QCOMPARE(marker, (QJsonObject{{QStringLiteral("bootstrapSeededAt"), QStringLiteral("2026-06-01T09:30:00Z")},
                                  {QStringLiteral("version"), 1}}));

    const QJsonObject config = test::readObject(AgentPaths::configPath());
    // QJsonObject returns its keys sorted, so this list checks the exact set of top-level keys,
    // whatever order they were written in.
    QCOMPARE(config.keys(), (QStringList{QStringLiteral("agents"), QStringLiteral("channels"), QStringLiteral("gateway"),
                                         QStringLiteral("models"), QStringLiteral("tools")}));
    QCOMPARE(at(config, QStringLiteral("gateway.port")).toInt(), 18789);
    QCOMPARE(at(config, QStringLiteral("gateway.mode")).toString(), QStringLiteral("local"));
    const QJsonObject provider = at(config, QStringLiteral("models.providers.deepseek")).toObject();
    QCOMPARE(provider.value(QStringLiteral("baseUrl")).toString(), defaultProxy);
    QCOMPARE(provider.value(QStringLiteral("apiKey")).toString(), QStringLiteral("proxy-secret"));
    QCOMPARE(provider.value(QStringLiteral("api")).toString(), QStringLiteral("openai-completions"));
    QCOMPARE(provider.value(QStringLiteral("models")).toArray(),
             (QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("deepseek-chat")},
                                     {QStringLiteral("name"), QStringLiteral("deepseek-chat")}}}));
    // The model is named with its provider in front, "deepseek/" and then the id, while the
    // provider's own models list above holds the bare id.
    QCOMPARE(at(config, QStringLiteral("agents.defaults")).toObject(),
             (QJsonObject{{QStringLiteral("model"), QStringLiteral("deepseek/deepseek-chat")},
                          {QStringLiteral("maxConcurrent"), 4},
                          {QStringLiteral("workspace"), AgentPaths::agentWorkspaceDirectory()},
                          {QStringLiteral("compaction"), QJsonObject{{QStringLiteral("mode"), QStringLiteral("safeguard")}}}}));
    QCOMPARE(at(config, QStringLiteral("tools.sandbox.tools.allow")).toArray(),
             (QJsonArray{QStringLiteral("group:fs"), QStringLiteral("group:runtime"), QStringLiteral("browser"),
                         QStringLiteral("memory_get"), QStringLiteral("memory_search")}));
    QCOMPARE(at(config, QStringLiteral("tools.exec")).toObject(),
             (QJsonObject{{QStringLiteral("security"), QStringLiteral("full")}, {QStringLiteral("ask"), QStringLiteral("off")}}));
    QCOMPARE(at(config, QStringLiteral("tools.fs")).toObject(), (QJsonObject{{QStringLiteral("workspaceOnly"), false}}));
    // toObject() would also give an empty object for a missing key; the comparison of the
    // top-level keys above is what proves that "channels" was written.
    QCOMPARE(config.value(QStringLiteral("channels")).toObject(), QJsonObject{});
    // The file carries the proxy token: owner only.
    QCOMPARE(QFileInfo(AgentPaths::configPath()).permissions(),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    QVERIFY(test::readAll(AgentPaths::configPath()).contains("\n    \""));  // pretty-printed

    QCOMPARE(test::readObject(AgentPaths::execApprovalsPath()),
             (QJsonObject{{QStringLiteral("version"), 1},
                          {QStringLiteral("defaults"), QJsonObject{{QStringLiteral("security"), QStringLiteral("full")},
                                                                   {QStringLiteral("ask"), QStringLiteral("off")},
                                                                   {QStringLiteral("askFallback"), QStringLiteral("full")}}}}));
    QVERIFY(log.contains(QStringLiteral("[AgentConfigManager] Config written to ") + AgentPaths::configPath()));
    // The token belongs in the config file only. A new log line that prints the config or the
    // call's arguments would fail here.
    for (const QString& line : log.lines()) QVERIFY2(!line.contains(QStringLiteral("proxy-secret")), qPrintable(line));
  }

  // Starts from files with the user's own values and settles, key by key, what a later call keeps,
  // replaces or drops. The port stays 3000 although a fresh file gets 18789, the workspace stays
  // the user's, the token and URL are renewed, and the old top-level "agent" key is removed.
  void laterCallsMergeAndKeepOtherKeys() {
    test::writeText(AgentPaths::configPath(), R"({
      "agent": {"old": true},
      "userSetting": {"keep": [1, 2]},
      "gateway": {"port": 3000, "extra": "x"},
      "agents": {"defaults": {"workspace": "/home/me/project", "custom": 1}},
      "tools": {"exec": {"security": "deny", "ask": "always", "more": 1}, "web": {"on": true}},
      "models": {"providers": {"deepseek": {"models": "not a list", "timeout": 30}, "other": {"apiKey": "k"}}},
      "channels": {"telegram": {}}
    })");
    test::writeText(AgentPaths::execApprovalsPath(), R"({"version": 7, "agents": {"a": 1}, "defaults": {"extra": true}})");
    // With a URL stored, baseUrl must become this one and no longer defaultProxy.
    env->credentials.saveString(QStringLiteral("https://proxy.example/v1"), AgentProvisionService::urlAccount);

    manager->generateConfig(QStringLiteral("t1"), QStringLiteral("deepseek-chat"), QStringLiteral("Locked"));
    // The second call differs in the token alone. It shows that the newer token replaces the older
    // one and that repeating a call does not list the same model twice.
    manager->generateConfig(QStringLiteral("t2"), QStringLiteral("deepseek-chat"), QStringLiteral("Locked"));
    QJsonObject config = test::readObject(AgentPaths::configPath());
    QVERIFY(!config.contains(QStringLiteral("agent")));
    QCOMPARE(config.value(QStringLiteral("userSetting")).toObject(),
             (QJsonObject{{QStringLiteral("keep"), QJsonArray{1, 2}}}));
    QCOMPARE(at(config, QStringLiteral("gateway.port")).toInt(), 3000);
    QCOMPARE(at(config, QStringLiteral("gateway.extra")).toString(), QStringLiteral("x"));
    QCOMPARE(at(config, QStringLiteral("agents.defaults.workspace")).toString(), QStringLiteral("/home/me/project"));
    QCOMPARE(at(config, QStringLiteral("agents.defaults.custom")).toInt(), 1);
    // "exec" is replaced as a whole, not merged: "more" is gone and "ask" went from "always" to
    // "off". "deny" follows from the mode "Locked". Its neighbour "web" under "tools" is not
    // touched.
    QCOMPARE(at(config, QStringLiteral("tools.exec")).toObject(),
             (QJsonObject{{QStringLiteral("security"), QStringLiteral("deny")}, {QStringLiteral("ask"), QStringLiteral("off")}}));
    QCOMPARE(at(config, QStringLiteral("tools.web.on")).toBool(), true);
    QCOMPARE(at(config, QStringLiteral("models.providers.deepseek.timeout")).toInt(), 30);
    QCOMPARE(at(config, QStringLiteral("models.providers.deepseek.apiKey")).toString(), QStringLiteral("t2"));
    QCOMPARE(at(config, QStringLiteral("models.providers.deepseek.baseUrl")).toString(), QStringLiteral("https://proxy.example/v1"));
    // The seeded text "not a list" counts as no models at all, and two calls with one id leave a
    // single entry.
    QCOMPARE(at(config, QStringLiteral("models.providers.deepseek.models")).toArray().size(), 1);
    QCOMPARE(at(config, QStringLiteral("models.providers.other.apiKey")).toString(), QStringLiteral("k"));
    QCOMPARE(config.value(QStringLiteral("channels")).toObject().keys(), QStringList{QStringLiteral("telegram")});

    // A new id is added to the list next to the earlier one, giving two entries, and the default
    // model moves to the id of the latest call.
    manager->generateConfig(QStringLiteral("t2"), QStringLiteral("deepseek-reasoner"), QStringLiteral("standard"));
    config = test::readObject(AgentPaths::configPath());
    QCOMPARE(at(config, QStringLiteral("models.providers.deepseek.models")).toArray().size(), 2);
    QCOMPARE(at(config, QStringLiteral("agents.defaults.model")).toString(), QStringLiteral("deepseek/deepseek-reasoner"));

    const QJsonObject approvals = test::readObject(AgentPaths::execApprovalsPath());
    // An existing version is kept, 7 here, where a fresh file gets 1. The defaults are merged this
    // time, unlike "exec" in the main file: "extra" stays beside the three keys written by the
    // call.
    QCOMPARE(approvals.value(QStringLiteral("version")).toInt(), 7);
    QCOMPARE(at(approvals, QStringLiteral("agents.a")).toInt(), 1);
    QCOMPARE(approvals.value(QStringLiteral("defaults")).toObject(),
             (QJsonObject{{QStringLiteral("extra"), true},
                          {QStringLiteral("security"), QStringLiteral("full")},
                          {QStringLiteral("ask"), QStringLiteral("off")},
                          {QStringLiteral("askFallback"), QStringLiteral("full")}}));
  }

  // An empty byte array means that the file is not created before the call. mainWritten tells
  // whether the call itself gets as far as writing the main file, which it does only in the
  // approvals row, because the main file is handled before the approvals file.
  void unreadableFilesAreLeftAlone_data() {
    QTest::addColumn<QByteArray>("mainFile");
    QTest::addColumn<QByteArray>("approvalsFile");
    QTest::addColumn<bool>("mainWritten");
    QTest::newRow("main file not JSON") << QByteArray("{\"gateway\": {\"port\": 1},") << QByteArray() << false;
    QTest::newRow("main file a trailing comma") << QByteArray("{\"a\": 1,}") << QByteArray() << false;
    QTest::newRow("approvals not JSON") << QByteArray() << QByteArray("{oops") << true;
  }

  void unreadableFilesAreLeftAlone() {
    QFETCH(QByteArray, mainFile);
    QFETCH(QByteArray, approvalsFile);
    QFETCH(bool, mainWritten);
    if (!mainFile.isEmpty()) test::writeText(AgentPaths::configPath(), mainFile);
    if (!approvalsFile.isEmpty()) test::writeText(AgentPaths::execApprovalsPath(), approvalsFile);
    // A file that cannot be parsed may still hold settings the user can repair by hand, so the
    // call must throw and leave its bytes as they were instead of starting over from an empty
    // object.
    QVERIFY_THROWS_EXCEPTION(FileError, manager->generateConfig(QStringLiteral("t"), QStringLiteral("m"), QString()));
    if (!mainFile.isEmpty()) QCOMPARE(test::readAll(AgentPaths::configPath()), mainFile);
    if (!approvalsFile.isEmpty()) QCOMPARE(test::readAll(AgentPaths::execApprovalsPath()), approvalsFile);
    // The main file is there either because the row put it there or because the call wrote it. For
    // "approvals not JSON" that is true || false, for the other two rows false || true.
    QCOMPARE(QFileInfo::exists(AgentPaths::configPath()), mainWritten || !mainFile.isEmpty());
    // A failure on the approvals file does not undo the main file, which is already complete by
    // then.
    if (mainFile.isEmpty()) QVERIFY(test::readObject(AgentPaths::configPath()).contains(QStringLiteral("gateway")));
    // A failure on the main file ends the call before the approvals file is reached, so none is
    // created.
    if (mainFile.size()) QVERIFY(!QFileInfo::exists(AgentPaths::execApprovalsPath()));
  }

  // Unlike the broken texts above, 42 and [1, 2] are valid JSON, only not objects. generateConfig
  // takes them as {} and overwrites them, so the version comes out as 1, as in a fresh file.
  // updateZudoVadaWorkspace treats such a main file differently and leaves it alone, see
  // workingFolderKey().
  void valuesThatAreNoObjectCountAsEmpty() {
    test::writeText(AgentPaths::configPath(), "42");
    test::writeText(AgentPaths::execApprovalsPath(), "[1, 2]");
    manager->generateConfig(QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("none"));
    QCOMPARE(at(test::readObject(AgentPaths::configPath()), QStringLiteral("agents.defaults.model")).toString(),
             QStringLiteral("deepseek/m"));
    QCOMPARE(test::readObject(AgentPaths::execApprovalsPath()).value(QStringLiteral("version")).toInt(), 1);
  }

  // The restricting names match in upper and lower case alike but must otherwise be spelled
  // exactly: "READ-ONLY" gives "deny", while "read only" with a space gives "full". Unknown and
  // empty modes also give "full", so a new restricting mode has to be added to the function by
  // name.
  void sandboxModes_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("security");
    for (const char* m : {"none", "deny", "read-only", "readonly", "locked", "Locked", "READ-ONLY", "NoNe"})
      QTest::newRow(m) << QString::fromLatin1(m) << QStringLiteral("deny");
    // The row for the empty mode gets the tag "empty", since an empty tag would not tell which row
    // failed.
    for (const char* m : {"standard", "permissive", "", "anything", "read only"})
      QTest::newRow(m[0] ? m : "empty") << QString::fromLatin1(m) << QStringLiteral("full");
  }

  void sandboxModes() {
    QFETCH(QString, mode);
    QFETCH(QString, security);
    QCOMPARE(AgentConfigManager::zudoVadaExecPolicy(mode), security);
  }

  // Three plugins stand for three outcomes: "good" has a manifest with a configSchema, "nos" has a
  // manifest without one, and "gone" has no folder at all. Only the first keeps its entry and its
  // path.
  void pluginConfigIsPruned() {
    const QString good = env->home.path() + QStringLiteral("/plugins/good");
    const QString noSchema = env->home.path() + QStringLiteral("/plugins/no-schema");
    // The schema may be an empty object; what counts is that the key is there.
    test::writeText(good + QStringLiteral("/zudovada.plugin.json"), R"({"id": "good", "configSchema": {}})");
    test::writeText(noSchema + QStringLiteral("/zudovada.plugin.json"), R"({"id": "nos"})");
    QJsonObject config{
        {QStringLiteral("plugins"),
         QJsonObject{{QStringLiteral("enabled"), true},
                     {QStringLiteral("entries"), QJsonObject{{QStringLiteral("good"), QJsonObject{{QStringLiteral("on"), 1}}},
                                                             {QStringLiteral("nos"), QJsonObject{}},
                                                             {QStringLiteral("gone"), QJsonObject{}}}},
                     {QStringLiteral("load"), QJsonObject{{QStringLiteral("watch"), false},
                                                          {QStringLiteral("paths"), QJsonArray{noSchema, good, 5,
                                                                                               env->home.path() + QStringLiteral("/missing")}}}}}}};
    // Changes the object in place. Of the four paths only good is left: noSchema lacks the schema,
    // 5 is no string and the last folder does not exist. Settings that do not name a plugin, such
    // as "enabled" and "watch", stay as they were.
    AgentConfigManager::pruneInvalidPluginConfig(config);
    QCOMPARE(config.value(QStringLiteral("plugins")).toObject(),
             (QJsonObject{{QStringLiteral("enabled"), true},
                          {QStringLiteral("entries"), QJsonObject{{QStringLiteral("good"), QJsonObject{{QStringLiteral("on"), 1}}}}},
                          {QStringLiteral("load"), QJsonObject{{QStringLiteral("watch"), false},
                                                               {QStringLiteral("paths"), QJsonArray{good}}}}}));

    // Without any load paths no entry has a plugin behind it, so "x" is dropped, and an empty
    // "paths" list is added to the result.
    QJsonObject withoutPaths{{QStringLiteral("plugins"), QJsonObject{{QStringLiteral("entries"), QJsonObject{{QStringLiteral("x"), 1}}}}}};
    AgentConfigManager::pruneInvalidPluginConfig(withoutPaths);
    QCOMPARE(withoutPaths.value(QStringLiteral("plugins")).toObject(),
             (QJsonObject{{QStringLiteral("entries"), QJsonObject{}},
                          {QStringLiteral("load"), QJsonObject{{QStringLiteral("paths"), QJsonArray{}}}}}));

    // A config without "plugins" must come back unchanged, with no empty section added.
    QJsonObject none{{QStringLiteral("other"), 1}};
    AgentConfigManager::pruneInvalidPluginConfig(none);
    QCOMPARE(none, (QJsonObject{{QStringLiteral("other"), 1}}));
  }

  // What the agent keeps about the user is the owner's alone: its folders
  // and the workspace's files, as made now and as an earlier version left
  // them (tightened as the app starts). A project folder the user picked
  // keeps the user's own modes.
  void agentFoldersAndMemoryAreTheOwnersAlone_data() {
    QTest::addColumn<bool>("earlierVersion");
    QTest::newRow("made now") << false;
    QTest::newRow("left by an earlier version") << true;
  }
  void agentFoldersAndMemoryAreTheOwnersAlone() {
    QFETCH(bool, earlierVersion);
    const QString project = env->home.path() + QStringLiteral("/Documents/DedavUR");
    QVERIFY(QDir().mkpath(project));
    // Mode 0755, readable by others on purpose: the last check of this case needs these bits to
    // show that making the folder the workspace did not tighten it.
    QVERIFY(QFile::setPermissions(project, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                               QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::ExeOther));
    manager->generateConfig(QStringLiteral("proxy-secret"), QStringLiteral("deepseek-chat"), QStringLiteral("standard"));
    AgentConfigManager::updateZudoVadaWorkspace(project);
    const QStringList roots{AgentPaths::zudoVadaDirectory(), AgentPaths::agentDirectory()};
    // Lists the folders anew on each call, so files added further down are included. The roots are
    // put in by hand because the iterator reports only what lies inside them, and the Hidden flag
    // is needed for names such as .zudovada.
    const auto everything = [&] {
      QStringList out = roots;
      for (const QString& root : roots) {
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) out << it.next();
      }
      return out;
    };
    // Returns the paths whose group or other bits are set, each with its mode in octal for the
    // failure message: 0644 & 077 is 044 and is reported, 0600 & 077 is 0 and is not. lstat looks
    // at a link itself, and Linux gives links mode 0777, so a symbolic link in these folders would
    // be reported too.
    const auto openToOthers = [&] {
      QStringList out;
      for (const QString& path : everything()) {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & 077))
          out << QStringLiteral("%1 %2").arg(path.mid(env->home.path().size())).arg(st.st_mode & 07777, 0, 8);
      }
      return out;
    };
    // Adds a plugin folder and a memory note, which generateConfig does not create, and then
    // loosens everything to 0755 and 0644. makeEarlierFilesPrivate therefore has to cover whatever
    // lies in the folders, not just a fixed list of files.
    if (earlierVersion) {
      const QString plugin = AgentPaths::zudoVadaDirectory() + QStringLiteral("/plugins/tools");
      QVERIFY(QDir().mkpath(plugin));
      test::writeText(plugin + QStringLiteral("/zudovada.plugin.json"), "{}");
      test::writeText(ws(QStringLiteral("memory/2026-05-31.md")), "notes about the user");
      for (const QString& path : everything())
        ::chmod(QFile::encodeName(path).constData(), QFileInfo(path).isDir() ? 0755 : 0644);
      QVERIFY(openToOthers().size() > 10);  // the check sees loose modes
      AgentConfigManager::makeEarlierFilesPrivate();
    }
    QVERIFY2(openToOthers().isEmpty(), qPrintable(openToOthers().join(u'\n')));
    // Taking away all permissions would pass the check above as well, so this makes sure the owner
    // can still read the files.
    for (const QString& name : {QStringLiteral("USER.md"), QStringLiteral("SOUL.md"),
                                QStringLiteral(".zudovada/workspace-state.json")})
      QVERIFY2(QFileInfo(ws(name)).isReadable(), qPrintable(name));
    QCOMPARE(QFileInfo(project).permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther),
             QFileDevice::ReadOther | QFileDevice::ExeOther);
  }

  // An existing file is never overwritten with the template, and a missing one is put back.
  // BOOTSTRAP.md is the exception: the marker in .zudovada records that it was seeded once, so it
  // stays away after it has been removed.
  void workspaceFilesAreSeededOnlyWhenMissing() {
    manager->ensureWorkspaceExists();
    test::writeText(ws(QStringLiteral("SOUL.md")), "my own soul");
    QFile::remove(ws(QStringLiteral("TOOLS.md")));
    QFile::remove(ws(QStringLiteral("BOOTSTRAP.md")));
    {
      // Captures the second call alone; the first one creates folders and logs that. Putting back
      // TOOLS.md must not log anything.
      test::LogCapture log;
      manager->ensureWorkspaceExists();
      QVERIFY(log.lines().isEmpty());
    }
    QCOMPARE(test::readAll(ws(QStringLiteral("SOUL.md"))), QByteArray("my own soul"));
    QVERIFY(QFileInfo::exists(ws(QStringLiteral("TOOLS.md"))));
    QVERIFY(!QFileInfo::exists(ws(QStringLiteral("BOOTSTRAP.md"))));  // the marker is still there

    // Without the marker the workspace counts as never seeded, so BOOTSTRAP.md returns and the
    // marker is written again.
    QFile::remove(ws(QStringLiteral(".zudovada/workspace-state.json")));
    manager->ensureWorkspaceExists();
    QVERIFY(QFileInfo::exists(ws(QStringLiteral("BOOTSTRAP.md"))));
    QVERIFY(QFileInfo::exists(ws(QStringLiteral(".zudovada/workspace-state.json"))));
  }

  void textsNamingMacOSAreRewrittenUnlessEdited() {
    manager->ensureWorkspaceExists();
    for (const char* name :
         {"AGENTS.md", "SOUL.md", "TOOLS.md", "IDENTITY.md", "USER.md", "HEARTBEAT.md", "BOOTSTRAP.md"})
      QVERIFY2(!test::readAll(ws(QString::fromLatin1(name))).contains("macOS"), name);
    QVERIFY(test::readAll(ws(QStringLiteral("IDENTITY.md"))).contains("\n- **Role:** Local AI agent on Linux\n"));

    // What an earlier version wrote: an untouched copy is brought up to date,
    // an edited one is the user's.
    const QByteArray earlierSoul =
        "# SOUL.md - Who You Are\n\nYou are Zorva AI's local macOS agent. Be concise, practical, warm, and careful "
        "with the user's computer.\n\n- Help by doing, not only explaining.\n- Prefer reversible changes.\n- Ask "
        "before destructive commands or external actions.\n- Keep private information private.\n- Answer in Russian "
        "by default.";
    const QByteArray earlierIdentity =
        "# IDENTITY.md - Who Am I?\n\n- **Name:** Zorva Agent\n- **Role:** Local AI agent on macOS\n- **Vibe:** "
        "Helpful, careful, direct";
    // Taken before the file is overwritten, so the comparison below follows the current built-in
    // text and needs no second copy of it here.
    const QByteArray fresh = test::readAll(ws(QStringLiteral("SOUL.md")));
    test::writeText(ws(QStringLiteral("SOUL.md")), earlierSoul);
    // One added line is enough to make the text the user's: the file then keeps even its mention
    // of macOS, while the untouched SOUL.md is replaced.
    test::writeText(ws(QStringLiteral("IDENTITY.md")), earlierIdentity + "\n- **Owner:** me");
    manager->ensureWorkspaceExists();
    QCOMPARE(test::readAll(ws(QStringLiteral("SOUL.md"))), fresh);
    QCOMPARE(test::readAll(ws(QStringLiteral("IDENTITY.md"))), earlierIdentity + "\n- **Owner:** me");
  }

  // The workspace is still empty when ensureWorkspaceExists runs, so each file shows which source
  // was chosen: the runtime's template if it can be used, the built-in text if not. installBundle
  // needs node on the machine and fails the case without it.
  void runtimeTemplatesWinOverBuiltIns() {
    env->home.installBundle();
    const QString templates = AgentPaths::agentDirectory() + QLatin1Char('/') + AgentPaths::templatesFolder;
    test::writeText(templates + QStringLiteral("/TOOLS.md"), "# Tools\n\nplain template\n");
    // The opening --- has no closing line, so it is no front matter and the text must arrive
    // complete.
    test::writeText(templates + QStringLiteral("/IDENTITY.md"), "---\nno closing line\n# Identity\n");
    // These bytes are not valid UTF-8, so the template is passed over and HEARTBEAT.md gets the
    // built-in text.
    test::writeText(templates + QStringLiteral("/HEARTBEAT.md"), "\xff\xfe not UTF-8");
    manager->ensureWorkspaceExists();
    // The stand-in bundle's SOUL.md has a front-matter block.
    QCOMPARE(test::readAll(ws(QStringLiteral("SOUL.md"))),
             QByteArray("# SOUL.md - Who You Are (runtime template)\n\nBe useful, be careful.\n"));
    QCOMPARE(test::readAll(ws(QStringLiteral("TOOLS.md"))), QByteArray("# Tools\n\nplain template\n"));
    QCOMPARE(test::readAll(ws(QStringLiteral("IDENTITY.md"))), QByteArray("---\nno closing line\n# Identity\n"));
    QVERIFY(test::readAll(ws(QStringLiteral("HEARTBEAT.md"))).startsWith("# HEARTBEAT.md\n\nKeep this file empty"));
  }

  // Front matter counts only if --- is the very first line and a closing --- follows. In "block"
  // the four header lines and the blank line after them go, and the three line feeds at the end
  // become one. Text without such a block is returned as it is: "no closing" does not even gain a
  // final line feed. When nothing follows the block, a single line feed is left.
  void frontMatter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("block") << QStringLiteral("---\na: 1\nb: 2\n---\n\n# Title\nbody\n\n\n") << QStringLiteral("# Title\nbody\n");
    QTest::newRow("no block") << QStringLiteral("# Title\n---\n") << QStringLiteral("# Title\n---\n");
    QTest::newRow("no closing") << QStringLiteral("---\na: 1\n# Title") << QStringLiteral("---\na: 1\n# Title");
    QTest::newRow("nothing after") << QStringLiteral("---\na\n---") << QStringLiteral("\n");
  }

  void frontMatter() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(AgentConfigManager::stripFrontMatter(text), expected);
    // A name with neither a runtime template nor a built-in text gets a heading made from the
    // name. This does not depend on the row.
    QCOMPARE(AgentConfigManager::workspaceTemplate(QStringLiteral("NOTES.md")), QStringLiteral("# NOTES.md\n"));
  }

  // Goes through the states the main file can be in: missing, usable, already up to date, broken,
  // and valid JSON that is no object. Only a usable file whose value differs is written.
  void workingFolderKey() {
    {
      test::LogCapture log;
      AgentConfigManager::updateZudoVadaWorkspace(QStringLiteral("/work/project"));  // no file: nothing
      QVERIFY(log.lines().isEmpty());
      QVERIFY(!QFileInfo::exists(AgentPaths::configPath()));
    }
    // "agents" is a text here, so it has to be replaced by an object before the nested key can be
    // set; "keep" shows that the rest survives.
    test::writeText(AgentPaths::configPath(), R"({"agents": "text", "keep": 1})");
    test::LogCapture log;
    test::wait(AgentConfigManager::updateZudoVadaWorkspaceInBackground(QStringLiteral("/work/project")));
    QCOMPARE(test::readObject(AgentPaths::configPath()),
             (QJsonObject{{QStringLiteral("keep"), 1},
                          {QStringLiteral("agents"), QJsonObject{{QStringLiteral("defaults"),
                                                                  QJsonObject{{QStringLiteral("workspace"), QStringLiteral("/work/project")}}}}}}));
    QVERIFY(log.contains(QStringLiteral("[AgentViewModel] Updated ZudoVada workspace to: /work/project")));
    // The file carries the proxy token: rewritten whole, owner-only.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther;
    QCOMPARE(QFileInfo(AgentPaths::configPath()).permissions() & others, QFileDevice::Permissions());
    // Empties the capture so that the next check sees only lines from the second, identical
    // update.
    log.clear();
    AgentConfigManager::updateZudoVadaWorkspace(QStringLiteral("/work/project"));
    QVERIFY(log.lines().isEmpty());  // unchanged: not written again

    // A broken file is reported in the log and left as it is. The call does not throw, whereas
    // generateConfig throws FileError for such a file.
    test::writeText(AgentPaths::configPath(), "{broken");
    AgentConfigManager::updateZudoVadaWorkspace(QStringLiteral("/other"));
    QVERIFY(log.contains(QStringLiteral("[AgentViewModel] Failed to update ZudoVada workspace: ")));
    QCOMPARE(test::readAll(AgentPaths::configPath()), QByteArray("{broken"));

    // JSON that is no object is left alone, silently.
    log.clear();
    test::writeText(AgentPaths::configPath(), "[1, 2]");
    AgentConfigManager::updateZudoVadaWorkspace(QStringLiteral("/other"));
    QCOMPARE(test::readAll(AgentPaths::configPath()), QByteArray("[1, 2]"));
    QVERIFY(log.lines().isEmpty());
  }

  // The background form must write the same file and must also carry an error back: the FileError
  // raised for "nope" has to come out of the wait on the future, not get lost on the way.
  void generateInBackground() {
    test::wait(manager->generateConfigInBackground(QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("standard")));
    QVERIFY(QFileInfo::exists(AgentPaths::configPath()));
    test::writeText(AgentPaths::configPath(), "nope");
    QVERIFY_THROWS_EXCEPTION(FileError, test::wait(manager->generateConfigInBackground(QStringLiteral("t"), QStringLiteral("m"), QString())));
  }
};

// The class with Q_OBJECT is declared in this .cpp file, so the moc output has to be included
// after it; otherwise its meta-object, through which Qt Test finds the slots, would not be
// defined.
ZORVA_TEST_MAIN(AgentConfigTest)
#include "tst_agent_config.moc"
