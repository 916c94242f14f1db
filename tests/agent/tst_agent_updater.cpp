// The runtime bundle updater against the loopback stand-in serving a gzip tar
// of the stand-in runtime, and the bundle's plugins put where the runtime
// loads them.
#include "agent/AgentPaths.h"
#include "agent/AgentProcessManager.h"
#include "agent/AgentUpdater.h"
#include "agent/RuntimeArchive.h"
#include "agent/RuntimeInstallFailure.h"
#include "agent/RuntimePlugins.h"
#include "api/APIError.h"
#include "platform/PrivateFiles.h"
#include "AgentService.h"
#include "AgentTestSupport.h"
#include "StandInServer.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

using namespace zorva;
using standin::Reply;
using standin::StandInServer;

// Drives the updater through whole installations and checks: a local server answers the version
// request and hands out an archive, curl and tar do their real work, and the tests read the result
// from disk, the log and the updater's state. init() gives each test a new home folder, service,
// process manager and updater, and cleanup() takes them down in reverse, since the updater holds a
// pointer to the process manager. Archives come from makeBundle(), which runs tar, or from
// TarBuilder, which writes headers itself. The last tests call the plugin functions directly,
// without an updater. The metatype lets failure kinds travel through test data rows.
Q_DECLARE_METATYPE(zorva::InstallFailure)

namespace {

// The owner's execute bit is added to the permissions the file already has, so the other bits stay
// as writeText() left them.
void writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
  test::writeText(path, bytes);
  if (executable) QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
}

// The smallest manifest that counts as valid: a string id and an object as configSchema. The
// plugin tests show that a manifest lacking either is passed over.
QByteArray pluginManifest(const QString& id) {
  return QJsonDocument(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("configSchema"), QJsonObject{}}})
      .toJson();
}

// The stand-in runtime laid out as the bundle in `root`, with a "node" that
// runs the machine's own and one plugin of the service.
void writeBundleFolder(const QString& root, const QString& version) {
  // Copied first, because the lines below then write their own node, VERSION and plugin manifest
  // into the same tree.
  test::AgentHome::copyBundleFiles(root);
  // exec replaces the shell with the real node, so the process id the caller started stays that of
  // the runtime, and the quoted "$@" keeps arguments with spaces whole.
  writeFile(root + QStringLiteral("/node"), "#!/bin/sh\nexec node \"$@\"\n", true);
  writeFile(root + QStringLiteral("/zudovada/VERSION"), version.toUtf8());
  writeFile(root + QStringLiteral("/plugins/zorvabot-tools/zudovada.plugin.json"),
            pluginManifest(QStringLiteral("zorvabot-tools")));
}

// A gzip tar of the bundle folder, as tar makes it.
QByteArray makeBundle(const QString& version, const std::function<void(const QString&)>& adjust = {}) {
  // Lives as long as this function; the archive is returned as bytes, so nothing on disk is needed
  // afterwards.
  QTemporaryDir dir;
  // The bundle gets a folder of its own so that the archive, written beside it, does not end up
  // inside itself.
  const QString root = dir.path() + QStringLiteral("/bundle");
  writeBundleFolder(root, version);
  // Runs on the finished folder just before packing, so a test can remove a file, as the row
  // without node does, or add links.
  if (adjust) adjust(root);
  const QString archive = dir.path() + QStringLiteral("/bundle.tar.gz");
  QProcess tar;
  // Sorted, so that of two names of one file the first in this order is
  // stored whole and the second as a hard link to it.
  tar.start(QStringLiteral("tar"), {QStringLiteral("--sort=name"), QStringLiteral("-czf"), archive, QStringLiteral("-C"),
                                    root, QStringLiteral(".")});
  tar.waitForFinished();
  return test::readAll(archive);
}

// A tar archive written header by header, so that it can hold what a test
// user cannot put on disk (a device) and names tar itself would not store.
class TarBuilder {
 public:
  // Content is filled up with zeros to the next 512-byte block. A text of 5 bytes gets 507, while
  // one of 512 or 0 bytes gets none, which is what the outer remainder is for.
  void file(const QByteArray& name, const QByteArray& bytes, int mode = 0644) {
    header(name, '0', bytes.size(), {}, mode);
    bytes_ += bytes;
    bytes_ += QByteArray((512 - bytes.size() % 512) % 512, '\0');
  }
  void folder(const QByteArray& name) { header(name, '5', 0, {}, 0755); }
  // The target is stored as written and is read from the folder the link lies in, so "../x" in
  // ./zudovada/ means ./x.
  void symlink(const QByteArray& name, const QByteArray& target) { header(name, '2', 0, target, 0777); }
  // Unlike a symbolic link, a hard link names its target from the root of the archive. Nothing
  // here checks that such a member exists, which lets a test write a link to an outside file or a
  // circle.
  void hardLink(const QByteArray& name, const QByteArray& target) { header(name, '1', 0, target, 0644); }
  // '3' a character device, '4' a block device, '6' a fifo.
  void special(const QByteArray& name, char type) { header(name, type, 0, {}, 0644); }
  // Every folder and file under `root`, folders first.
  void tree(const QString& root) {
    // Hidden entries are not asked for, so a dot file placed under the root would be missing from
    // the archive.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext()) paths << it.next();
    // Sorting puts a folder before its contents, since "/a" is the beginning of "/a/b" and the
    // shorter text comes first.
    paths.sort();
    for (const QString& path : std::as_const(paths)) {
      // Turns the path into the form tar gives with "-C root .": for root /t, the file /t/node
      // becomes ./node.
      const QByteArray name = "./" + path.mid(root.size() + 1).toUtf8();
      const QFileInfo info(path);
      if (info.isDir())
        folder(name + '/');
      else
        file(name, test::readAll(path), info.isExecutable() ? 0755 : 0644);
    }
  }
  QByteArray gzipped() const {
    QProcess gzip;
    // With -n gzip stores no name and no time, so the compressed bytes do not depend on when the
    // test ran.
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-n"), QStringLiteral("-c")});
    // Two empty 512-byte blocks mark the end of a tar archive. They are added here and not to
    // bytes_, so members could still follow.
    gzip.write(bytes_ + QByteArray(1024, '\0'));
    // gzip reads until its input ends; without closing the channel it would wait for more and the
    // call below would run into its time limit.
    gzip.closeWriteChannel();
    gzip.waitForFinished();
    return gzip.readAllStandardOutput();
  }

 private:
  // Fills one 512-byte ustar header. Fields sit at fixed offsets and start out as zeros, so text
  // shorter than its field is already terminated.
  void header(const QByteArray& name, char type, qint64 size, const QByteArray& link, int mode) {
    QByteArray h(512, '\0');
    // Replaces as many bytes as it writes, so the block keeps its length of 512.
    auto put = [&h](int at, const QByteArray& field) { h.replace(at, field.size(), field); };
    // Numbers are octal text one digit shorter than the field, leaving a zero byte at the end:
    // mode 0644 in a field of 8 becomes 0000644.
    auto octal = [](qint64 value, int width) { return QByteArray::number(value, 8).rightJustified(width - 1, '0'); };
    // Name and link fields hold 100 bytes, and longer names would spill into the fields behind
    // them. The longest name used in these tests has 91.
    Q_ASSERT(name.size() < 100 && link.size() < 100);
    put(0, name);
    put(100, octal(mode, 8));
    put(108, octal(0, 8));
    put(116, octal(0, 8));
    put(124, octal(size, 12));
    put(136, octal(1'700'000'000, 12));
    // The checksum is defined over a header whose checksum field holds spaces, so they go in
    // before the sum is taken.
    put(148, QByteArray(8, ' '));
    h[156] = type;
    put(157, link);
    // The literal is split because "\000" would be read as a single octal escape. The length is
    // given because the text contains a zero byte.
    put(257, QByteArray("ustar\0" "00", 8));
    // Device numbers, which matter to a device member alone; they are written into the other
    // headers as well.
    put(329, octal(1, 8));
    put(337, octal(3, 8));
    int sum = 0;
    // Bytes count as unsigned. A signed char would make the two UTF-8 bytes of ü negative and the
    // sum wrong for the row with the quoted name.
    for (char c : std::as_const(h)) sum += static_cast<unsigned char>(c);
    // Six digits and a zero byte replace seven of the eight spaces, and the last space stays, as
    // the format has it.
    put(148, octal(sum, 7) + '\0');
    bytes_ += h;
  }

  // Headers and padded contents in the order they were added; the end blocks are still missing.
  QByteArray bytes_;
};

// The bundle written by hand with `extra` members after it.
QByteArray handMadeBundle(const std::function<void(TarBuilder&)>& extra) {
  // Here the temporary folder itself is the bundle's root, because the archive is built in memory
  // and needs no place beside it.
  QTemporaryDir dir;
  writeBundleFolder(dir.path(), QStringLiteral("5.0.0"));
  TarBuilder tar;
  tar.tree(dir.path());
  if (extra) extra(tar);
  return tar.gzipped();
}

// Every file under `folder` with its bytes (links by target), the updater's
// own working folders left out.
QMap<QString, QByteArray> snapshot(const QString& folder) {
  QMap<QString, QByteArray> out;
  // Hidden and system entries are included so that leftovers with a dot name, and links whose
  // target is missing, show up in the comparison too.
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString relative = path.mid(folder.size());
    // A failed installation may leave its download folder behind, so names starting with
    // /.download do not count as a change of the runtime.
    if (relative.startsWith(QStringLiteral("/.download"))) continue;
    const QFileInfo info(path);
    // Asked before isDir(), which follows links: a link to a folder would otherwise be recorded as
    // a folder and a changed target go unnoticed.
    if (info.isSymLink())
      out.insert(relative, "-> " + info.symLinkTarget().toUtf8());
    else if (info.isDir())
      out.insert(relative, "dir");
    else
      out.insert(relative, test::readAll(path));
  }
  return out;
}

// Held for the whole run: the port's number is written into a data row.
quint16 closedPort() {
  static test::RefusingPort down;
  return down.port();
}

}  // namespace

// Holds the server for the whole run and the rest per test. Most tests set what the service will
// answer, run the updater and then compare error, state and files; some replace the version route
// to watch when it is asked.
class AgentUpdaterTest : public QObject {
  Q_OBJECT

  StandInServer server;
  // Points at the service installed into the server and is not owned here. init() sets it anew
  // after clearing the routes, so changes one test makes to the version or the bundle reply do not
  // reach the next.
  standin::AgentService* agent = nullptr;
  std::unique_ptr<test::AgentHome> home;
  // Declared before the updater, which keeps a plain pointer to it, so it also outlives the
  // updater when members are destroyed.
  std::unique_ptr<AgentProcessManager> processes;
  std::unique_ptr<AgentUpdater> updater;

  void serveBundle(const QByteArray& archive) {
    agent->bundleReply = Reply::text(archive, 200, "application/gzip");
  }

  // Announces the version and serves an archive carrying the same one, so the record in
  // version.json and the file zudovada/VERSION agree afterwards.
  void installOnce(const QString& version) {
    agent->version.insert(QStringLiteral("zudovada"), version);
    serveBundle(makeBundle(version));
    test::wait(updater->downloadAndInstall(), 30000);
  }

  QString agentDir() const { return AgentPaths::agentDirectory(); }

  // Replaces the current updater. The adjustment runs last and so wins over the defaults set here;
  // the archive test uses it to shrink the limits.
  void makeUpdater(const std::function<void(AgentUpdater::Options&)>& adjust = {}) {
    AgentUpdater::Options options;
    options.versionURL = server.apiBaseURL() + QStringLiteral("/agent/version");
    options.processManager = processes.get();
    // Short enough that a slowed-down download of a small archive still gives several progress
    // readings.
    options.progressIntervalMs = 20;
    if (adjust) adjust(options);
    updater = std::make_unique<AgentUpdater>(options);
  }

 private Q_SLOTS:
  void initTestCase() { QVERIFY(server.listen()); }

  // The home folder comes first, so that the paths asked for by what follows belong to this test.
  // Clearing the routes also removes a version route that a test put in place of the service's.
  void init() {
    home = std::make_unique<test::AgentHome>();
    server.clearRoutes();
    server.clearRequests();
    agent = &standin::installAgentService(server);
    // Looks at the disk each time it is asked and captures nothing, so the coroutine depends on no
    // object that could be gone when it runs.
    processes = std::make_unique<AgentProcessManager>([]() -> QCoro::Task<bool> {
      co_return AgentUpdater::binariesPresent(AgentPaths::agentDirectory());
    });
    makeUpdater();
  }

  // Reverse of init(): the updater before the process manager it points to, and the home folder
  // last, once nobody works in it.
  void cleanup() {
    updater.reset();
    processes.reset();
    home.reset();
  }

  void firstInstallPutsTheRuntimeInPlaceAndRecordsIt() {
    installOnce(QStringLiteral("2026.12.1"));
    QVERIFY(updater->hasBinaries());
    QVERIFY(AgentUpdater::binariesPresent(agentDir()));
    QCOMPARE(test::readAll(agentDir() + QStringLiteral("/zudovada/VERSION")), QByteArray("2026.12.1"));
    // version.json holds the record this installation fetched.
    const auto recorded = json::decodeBytes<AgentVersionInfo>(test::readAll(agentDir() + QStringLiteral("/version.json")));
    // Both sides are decoded before they are compared, so the order of keys and the spacing in the
    // file do not matter.
    QCOMPARE(recorded, json::decodeBytes<AgentVersionInfo>(QJsonDocument(agent->version).toJson()));
    QVERIFY(updater->localVersion() == updater->remoteVersion());
    QVERIFY(!updater->updateAvailable());
    QVERIFY(!updater->isUpdating());
    // The status text of the last step stays after a success, while the progress below goes back
    // to -1, the value for no download. Whether work is going on is told by isUpdating().
    QCOMPARE(updater->statusText(), QStringLiteral("Установка..."));
    QCOMPARE(updater->downloadProgress(), -1.0);
    QVERIFY(!updater->downloadingFilePath());
    QCOMPARE(processes->status().kind, AgentStatus::Kind::running);
    // The archive went to a private folder and is gone; nothing is left aside.
    QCOMPARE(QFileInfo(agentDir() + QStringLiteral("/.download")).permissions() & 0x0077, QFileDevice::Permissions());
    // The download folder itself stays for the next update; the archive in it, the unpacking
    // folder and the set-aside old runtime have to be gone.
    QVERIFY(!QFileInfo::exists(agentDir() + QStringLiteral("/.download/zudovada-update.tar.gz")));
    QVERIFY(!QFileInfo::exists(agentDir() + QStringLiteral("/.staging")));
    QVERIFY(!QFileInfo::exists(agentDir() + QStringLiteral("/.previous")));
    // The bundle's plugin is copied and registered.
    const QString plugin = AgentPaths::zudoVadaDirectory() + QStringLiteral("/plugins/zorvabot-tools");
    QVERIFY(QFileInfo(plugin + QStringLiteral("/zudovada.plugin.json")).isFile());
    const QJsonObject config = test::readObject(AgentPaths::configPath());
    QCOMPARE(config[QStringLiteral("plugins")][QStringLiteral("entries")][QStringLiteral("zorvabot-tools")].toObject(),
             QJsonObject({{QStringLiteral("enabled"), true}}));
    QCOMPARE(config[QStringLiteral("plugins")][QStringLiteral("load")][QStringLiteral("paths")].toArray(),
             QJsonArray{plugin});
    // The request carried none of the API client's headers.
    const auto requests = server.requestsTo(QStringLiteral("/agent/version"));
    QVERIFY(!requests.isEmpty());
    QVERIFY(!requests.last().hasHeader("Authorization"));
  }

  // The archive's folders replace the installed ones as a whole and are not merged: a file added
  // to zudovada/ is lost, whereas sessions.json, which lies beside the folder, is kept.
  void anUpdateReplacesTheRuntimeAndDropsItsOldFiles() {
    installOnce(QStringLiteral("1.0.0"));
    writeFile(agentDir() + QStringLiteral("/zudovada/stale.js"), "old");
    writeFile(agentDir() + QStringLiteral("/sessions.json"), "{\"sessions\":[]}");
    installOnce(QStringLiteral("2.0.0"));
    QCOMPARE(test::readAll(agentDir() + QStringLiteral("/zudovada/VERSION")), QByteArray("2.0.0"));
    QVERIFY(!QFileInfo::exists(agentDir() + QStringLiteral("/zudovada/stale.js")));
    // What the archive does not hold stays.
    QCOMPARE(test::readAll(agentDir() + QStringLiteral("/sessions.json")), QByteArray("{\"sessions\":[]}"));
    QCOMPARE(updater->localVersionText(), QStringLiteral("2.0.0"));
  }

  void aFailedUnpackingLeavesTheRuntimeByteForByte_data() {
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QString>("told");  // why, as the user reads it
    QTest::newRow("not an archive") << QByteArray("<html>Service unavailable</html>")
                                    << "архив повреждён или не является архивом";
    // The first 300 bytes still begin like gzip but stop in the middle of the data, as after a
    // broken connection.
    QTest::newRow("cut short") << makeBundle(QStringLiteral("9.9.9")).left(300)
                               << "архив повреждён или не является архивом";
    // A sound archive without node: it unpacks but is no runtime, and the installation fails with
    // the same code as a damaged one.
    QTest::newRow("no runtime inside") << makeBundle(QStringLiteral("9.9.9"), [](const QString& root) {
      QFile::remove(root + QStringLiteral("/node"));
    }) << "в архиве нет среды выполнения агента";
    // A member that climbs out of the folder it is unpacked into.
    QTemporaryDir dir;
    writeFile(dir.path() + QStringLiteral("/escape.txt"), "x");
    QProcess tar;
    // The transform puts ../ before the name, and P keeps tar from stripping it again while
    // packing.
    tar.start(QStringLiteral("tar"), {QStringLiteral("-czPf"), dir.path() + QStringLiteral("/a.tgz"),
                                      QStringLiteral("--transform"), QStringLiteral("s,^,../,"), QStringLiteral("-C"),
                                      dir.path(), QStringLiteral("escape.txt")});
    tar.waitForFinished();
    QTest::newRow("member outside") << test::readAll(dir.path() + QStringLiteral("/a.tgz"))
                                    << "архив содержит файл за пределами папки";
  }

  void aFailedUnpackingLeavesTheRuntimeByteForByte() {
    QFETCH(QByteArray, archive);
    QFETCH(QString, told);
    installOnce(QStringLiteral("1.0.0"));
    // Taken after a complete installation, so the comparison also covers version.json, the record
    // an update would overwrite last or not at all.
    const auto before = snapshot(agentDir());
    QVERIFY(before.contains(QStringLiteral("/version.json")));

    // The service now announces a version differing from the installed one; had the failed update
    // recorded it, the snapshots would differ.
    agent->version.insert(QStringLiteral("zudovada"), QStringLiteral("9.9.9"));
    serveBundle(archive);
    try {
      test::wait(updater->downloadAndInstall(), 30000);
      QFAIL("the installation should fail");
    } catch (const AgentUpdaterError& error) {
      // Code and description are the same for each of these archives. Which problem it was is told
      // by installError(), checked below.
      QCOMPARE(error.code(), 1);
      QCOMPARE(error.description(), QStringLiteral("Extract failed"));
    }
    QCOMPARE(snapshot(agentDir()), before);
    // An update of the runtime in place, told as one, with the reason.
    QCOMPARE(updater->installError(), QStringLiteral("Не удалось обновить агента: ") + told);
    // A check after it does not hide it.
    test::wait(updater->checkForUpdates());
    QCOMPARE(updater->installError(), QStringLiteral("Не удалось обновить агента: ") + told);
    QVERIFY(updater->updateErrorText().isEmpty());
    QVERIFY(!updater->isUpdating());
    // The snapshot would show a file that climbed into the agent's folder; this looks one level
    // higher.
    QVERIFY(!QFileInfo::exists(QDir(agentDir()).filePath(QStringLiteral("../escape.txt"))));
    // The first installation left the agent running, and the failed update does not start it
    // again, although the old runtime is still there.
    QCOMPARE(processes->status().kind, AgentStatus::Kind::stopped);
  }

  // Each member kind on its own after the bundle: what may stay is installed,
  // what may write or point outside the folder, what is no plain file, folder
  // or link, and what is too big to judge or unpack refuses the whole archive
  // before tar writes anything.
  void theArchiveMembersAreJudgedBeforeUnpacking_data() {
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QString>("refusal");  // "" : installed
    QTest::addColumn<QString>("outcome");  // installed: a path the runtime has; refused: why, as the user reads it
    using Extra = std::function<void(TarBuilder&)>;
    // The same column has two meanings: for a row without a refusal, outcome is a path below the
    // agent's folder, otherwise it is the Russian reason. The refusal is the beginning of the log
    // text.
    auto row = [](const char* tag, const Extra& extra, const QString& refusal, const QString& outcome) {
      QTest::newRow(tag) << handMadeBundle(extra) << refusal << outcome;
    };
    const QString linkOut = QStringLiteral("архив содержит ссылку за пределы папки");
    const QString nameOut = QStringLiteral("архив содержит файл за пределами папки");
    const QString badKind = QStringLiteral("архив содержит недопустимый тип файла");
    row("the bundle alone", {}, {}, QStringLiteral("zudovada/VERSION"));
    // From ./zudovada/node_modules/.bin the target leads to
    // ./zudovada/node_modules/zudovada/dist/index.js. Going up is allowed as long as the way stays
    // inside the root.
    row("link inside", [](TarBuilder& t) {
      t.folder("./zudovada/node_modules/.bin/");
      t.symlink("./zudovada/node_modules/.bin/zudovada", "../zudovada/dist/index.js");
    }, {}, QStringLiteral("zudovada/node_modules/.bin/zudovada"));
    row("hard link inside", [](TarBuilder& t) { t.hardLink("./zudovada/VERSION.copy", "./zudovada/VERSION"); }, {},
        QStringLiteral("zudovada/VERSION.copy"));
    // The name contains what could confuse a reader of the listing: quotes, the arrow that
    // separates a link from its target, a backslash, a line break and a letter outside ASCII. It
    // must arrive on disk unchanged.
    row("quoted name", [](TarBuilder& t) { t.file("./zudovada/\xc3\xbc \"q\" -> \\x\n.md", "text"); }, {},
        QStringLiteral("zudovada/\u00fc \"q\" -> \\x\n.md"));
    row("absolute name", [](TarBuilder& t) { t.file("/tmp/zorva-escape.txt", "x"); },
        QStringLiteral("member outside the folder"), nameOut);
    // The first .. returns from zudovada to the root and the second leaves it, so looking at how
    // the name begins is not enough.
    row("name climbing out", [](TarBuilder& t) { t.file("./zudovada/../../escape.txt", "x"); },
        QStringLiteral("member outside the folder"), nameOut);
    row("link to an absolute path", [](TarBuilder& t) { t.symlink("./zudovada/etc", "/etc"); },
        QStringLiteral("link leading outside"), linkOut);
    // One step up from ./zudovada is the root; the other two lead out of it.
    row("link climbing out", [](TarBuilder& t) { t.symlink("./zudovada/up", "../../.."); },
        QStringLiteral("link leading outside"), linkOut);
    // Read as text the target stays inside; followed through "here" it does not.
    row("link out through another link", [](TarBuilder& t) {
      // "here" is zudovada itself. As text, here/../.. goes down one step and up two and ends at
      // the root; on disk it starts in zudovada, reaches the root with the first .. and leaves it
      // with the second.
      t.symlink("./zudovada/here", ".");
      t.symlink("./zudovada/out", "here/../..");
    }, QStringLiteral("link leading outside"), linkOut);
    row("file written through a link", [](TarBuilder& t) {
      // This link stays inside and would be accepted alone. What is refused is the next member,
      // whose path passes through it, since the file would land somewhere other than its name
      // says.
      t.symlink("./zudovada/lib", "node_modules");
      t.file("./zudovada/lib/extra.js", "x");
    }, QStringLiteral("member inside a link"), linkOut);
    row("hard link to outside", [](TarBuilder& t) { t.hardLink("./zudovada/passwd", "/etc/passwd"); },
        QStringLiteral("hard link to outside"), linkOut);
    // A hard link to a symbolic link holds the same text, read from the hard
    // link's folder: eight levels up is the top deep down, the root up here.
    auto deepLink = [](TarBuilder& t) { t.symlink("./zudovada/a/b/c/d/e/f/g/h/p", "../../../../../../../.."); };
    // The link lies nine folders down, from zudovada to h, and climbs eight, so it ends at
    // ./zudovada and is accepted.
    row("hard link to a link, deep down", deepLink, {}, QStringLiteral("zudovada/a/b/c/d/e/f/g/h/p"));
    row("hard link to a link that climbs out from its place", [&](TarBuilder& t) {
      deepLink(t);
      t.hardLink("./escape", "./zudovada/a/b/c/d/e/f/g/h/p");
    }, QStringLiteral("link leading outside the folder: \"./escape\""), linkOut);
    // The text is carried through two hard links. Already q, two folders down, climbs out with it,
    // just as escape does, so the expected refusal names neither member.
    row("hard link to a hard link to such a link", [&](TarBuilder& t) {
      deepLink(t);
      t.hardLink("./zudovada/a/q", "./zudovada/a/b/c/d/e/f/g/h/p");
      t.hardLink("./escape", "./zudovada/a/q");
    }, QStringLiteral("link leading outside the folder"), linkOut);
    row("file written through a hard link to a link", [](TarBuilder& t) {
      // Since "there" is a hard link to "here", it is a symbolic link too, and a file below it
      // would really be written into zudovada.
      t.symlink("./zudovada/here", ".");
      t.hardLink("./zudovada/there", "./zudovada/here");
      t.file("./zudovada/there/extra.js", "x");
    }, QStringLiteral("member inside a link: \"./zudovada/there/extra.js\""), linkOut);
    // VERSION is a plain file, so no link is followed here; still, a name stored as a link may not
    // have members below it.
    row("hard link used as a folder", [](TarBuilder& t) {
      t.hardLink("./zudovada/copy", "./zudovada/VERSION");
      t.file("./zudovada/copy/extra.js", "x");
    }, QStringLiteral("member inside a link"), linkOut);
    // Both links lie in the same folder, so the shared text VERSION leads to the same inside file
    // from either.
    row("hard link to a link that stays inside", [](TarBuilder& t) {
      t.symlink("./zudovada/latest", "VERSION");
      t.hardLink("./zudovada/current", "./zudovada/latest");
    }, {}, QStringLiteral("zudovada/current"));
    // Neither name ever leads to a real member. The search for what they stand for has to end in a
    // refusal instead of going round for ever.
    row("hard links in a circle", [](TarBuilder& t) {
      t.hardLink("./zudovada/x", "./zudovada/y");
      t.hardLink("./zudovada/y", "./zudovada/x");
    }, QStringLiteral("hard links in a chain too long"), linkOut);
    // The same escape as tar itself stores it, from a hard link made on disk.
    QTest::newRow("hard link to a link, made with tar") << makeBundle(QStringLiteral("5.0.0"), [](const QString& root) {
      // The folders match the hand-written deep link, so the target that is harmless here climbs
      // out when read from the bundle's root.
      const QString deep = root + QStringLiteral("/zudovada/a/b/c/d/e/f/g/h");
      QDir().mkpath(deep);
      QVERIFY(QFile::link(QStringLiteral("../../../../../../../.."), deep + QStringLiteral("/p")));
      // With flags 0 linkat() links the symbolic link itself and does not follow it. The name
      // zudovada-escape sorts after zudovada, so tar stores p whole and this one as the hard link.
      QCOMPARE(::linkat(AT_FDCWD, QFile::encodeName(deep + QStringLiteral("/p")).constData(), AT_FDCWD,
                        QFile::encodeName(root + QStringLiteral("/zudovada-escape")).constData(), 0),
               0);
    }) << QStringLiteral("link leading outside the folder: \"./zudovada-escape\"") << linkOut;
    // In the listing a character device begins with 'c' and a fifo with 'p'; the expected log
    // texts quote that letter, not the type digit of the header.
    row("character device", [](TarBuilder& t) { t.special("./zudovada/null", '3'); },
        QStringLiteral("member of a refused kind ('c')"), badKind);
    row("fifo", [](TarBuilder& t) { t.special("./zudovada/pipe", '6'); },
        QStringLiteral("member of a refused kind ('p')"), badKind);
    // The limits below are made small for the test: 1 MiB and 64 KiB.
    row("over the size cap", [](TarBuilder& t) { t.file("./zudovada/zeros", QByteArray(1100 * 1024, '\0')); },
        QStringLiteral("members unpack to more than 1048576 bytes"), QStringLiteral("архив больше 1 МБ"));
    // Each name has 91 characters. With mode, owner, date and quotes a line takes well over 110,
    // so 600 lines pass 65536 bytes, while the files are empty and stay below the size cap.
    row("listing over its limit", [](TarBuilder& t) {
      for (int i = 0; i < 600; ++i) t.file("./zudovada/" + QByteArray::number(i).rightJustified(80, 'n'), {});
    }, QStringLiteral("the member listing is longer than 65536 bytes"), QStringLiteral("в архиве слишком много файлов"));
  }

  void theArchiveMembersAreJudgedBeforeUnpacking() {
    QFETCH(QByteArray, archive);
    QFETCH(QString, refusal);
    QFETCH(QString, outcome);
    makeUpdater([](AgentUpdater::Options& o) {
      // The cap counts unpacked bytes, not the download: 1100 KiB of zeros compress to very little
      // and are still too much. The rows that install show that the bundle itself fits under both
      // limits.
      o.maxUnpackedBytes = 1024 * 1024;
      o.maxListingBytes = 64 * 1024;
    });
    serveBundle(archive);
    test::LogCapture log;
    try {
      test::wait(updater->downloadAndInstall(), 30000);
      // Reached when the installation went through, so a row that expects a refusal fails here.
      QVERIFY2(refusal.isEmpty(), "the archive should be refused");
      QVERIFY(AgentUpdater::binariesPresent(agentDir()));
      const QFileInfo kept(agentDir() + QLatin1Char('/') + outcome);
      // exists() follows links and is false for one whose target is missing; such a link counts as
      // installed too.
      QVERIFY2(kept.exists() || kept.isSymLink(), qPrintable(outcome));
    } catch (const AgentUpdaterError& error) {
      QVERIFY2(!refusal.isEmpty(), qPrintable(log.lines().join('\n')));
      QCOMPARE(error.code(), 1);
      // The log gets the exact English reason, with the member's name in many cases, whereas the
      // user's text below names just the kind of problem.
      QVERIFY2(log.contains(QStringLiteral("[AgentUpdater] Extract failed: ") + refusal),
               qPrintable(log.lines().join('\n')));
      // Nothing was in place: told as a first installation.
      QCOMPARE(updater->installError(), QStringLiteral("Не удалось установить агента: ") + outcome);
      // Refused before tar wrote a thing.
      QVERIFY(!QFileInfo::exists(agentDir() + QStringLiteral("/zudovada")));
      QVERIFY(!QFileInfo::exists(agentDir() + QStringLiteral("/.staging")));
    }
    QVERIFY(!updater->isUpdating());
  }

  // The judging costs what the listing's length does, however deep its names
  // go: a listing of the same size with names a thousand folders deep takes
  // about as long as one with shallow names (each name's every folder
  // looked up on its own made the deep one minutes long at the listing cap).
  void theJudgingIsLinearInTheListingsLength() {
    // Makes up a listing in the form tar prints, alternating plain files and links in one folder
    // of the given depth.
    auto listing = [](int depth) {
      QByteArray folder = "./";
      for (int i = 0; i < depth; ++i) folder += "d/";
      QByteArray bytes = "lrwxrwxrwx 0/0 0 2024-01-01 00:00 \"./l\" -> \"d\"\n";
      // Goes on until 2 MiB are reached, so the deep listing has far fewer lines than the shallow
      // one but about the same length, and length is what the cost should follow.
      for (int n = 0; bytes.size() < 2 * 1024 * 1024; ++n) {
        bytes += "-rw-r--r-- 0/0 0 2024-01-01 00:00 \"" + folder + QByteArray::number(n) + "\"\n";
        // Each link climbs half of the depth and goes down again: from 1000 folders down it goes
        // up 500. The target stays inside, so judging does not stop early at a refusal.
        bytes += "lrwxrwxrwx 0/0 0 2024-01-01 00:00 \"" + folder + "l" + QByteArray::number(n) + "\" -> \"" +
                 QByteArray("../").repeated(depth / 2) + "d\"\n";
      }
      return bytes;
    };
    // The quickest of three runs, so that a busy machine does not decide.
    auto cost = [](const QByteArray& bytes) {
      qint64 best = std::numeric_limits<qint64>::max();
      for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        (void)runtimearchive::refusal(bytes, std::numeric_limits<qint64>::max());
        best = std::min(best, timer.elapsed());
      }
      return best;
    };
    const QByteArray shallow = listing(4);
    const QByteArray deep = listing(1000);
    // An empty result means that the listing was accepted. Were one refused, its time would cover
    // a part of the text and the comparison would say nothing.
    QVERIFY(!runtimearchive::refusal(shallow, std::numeric_limits<qint64>::max()));
    QVERIFY(!runtimearchive::refusal(deep, std::numeric_limits<qint64>::max()));
    const qint64 shallowMs = cost(shallow);
    const qint64 deepMs = cost(deep);
    // The fixed 100 ms keep very short times from failing by chance: with 50 ms for the shallow
    // listing the deep one may take just under 300.
    QVERIFY2(deepMs < 4 * shallowMs + 100, qPrintable(QStringLiteral("%1 ms deep, %2 ms shallow").arg(deepMs).arg(shallowMs)));
  }

  // What the user reads when an installation fails: what was attempted
  // (installing a first runtime or updating one) and why, in Russian.
  void failureTexts_data() {
    QTest::addColumn<bool>("firstInstall");
    QTest::addColumn<InstallFailure>("failure");
    // The meaning depends on the failure: the limit in bytes for an archive too large, curl's exit
    // code for a download, otherwise unused and 0.
    QTest::addColumn<qint64>("detail");
    QTest::addColumn<QString>("text");
    using F = InstallFailure;
    auto row = [](const char* tag, bool first, F failure, qint64 detail, const char* text) {
      QTest::newRow(tag) << first << failure << detail << QString::fromUtf8(text);
    };
    row("link, install", true, F::linkOutside, 0, "Не удалось установить агента: архив содержит ссылку за пределы папки");
    row("link, update", false, F::linkOutside, 0, "Не удалось обновить агента: архив содержит ссылку за пределы папки");
    row("over 4 GiB", false, F::archiveTooLarge, 4LL << 30, "Не удалось обновить агента: архив больше 4 ГБ");
    // 3 << 29 is 1610612736 bytes, one and a half GiB. It checks that a broken number is shown,
    // with the Russian decimal comma.
    row("over 1.5 GiB", false, F::archiveTooLarge, 3LL << 29, "Не удалось обновить агента: архив больше 1,5 ГБ");
    row("no space", true, F::noSpace, 0, "Не удалось установить агента: на диске недостаточно места");
    row("checksum", false, F::digestMismatch, 0, "Не удалось обновить агента: архив повреждён: контрольная сумма не совпадает");
    row("server error status", true, F::download, 22, "Не удалось установить агента: сервер загрузки ответил ошибкой");
    row("no connection", true, F::download, 7, "Не удалось установить агента: не удалось подключиться к серверу загрузки");
    row("disk write", true, F::download, 23, "Не удалось установить агента: не удалось записать архив на диск");
    // No exit code exists when curl could not be started, so -1 stands for that case.
    row("curl missing", true, F::download, -1, "Не удалось установить агента: не удалось запустить curl");
    // A code without a sentence of its own is shown as a number, so that the user can still pass
    // it on.
    row("other curl status", false, F::download, 77, "Не удалось обновить агента: ошибка скачивания (код 77)");
    row("service down", false, F::versionUnavailable, 0, "Не удалось обновить агента: нет связи с сервером");
    row("no runtime inside", true, F::incompleteBundle, 0, "Не удалось установить агента: в архиве нет среды выполнения агента");
    row("anything else", true, F::other, 0, "Не удалось установить агента: непредвиденная ошибка");
  }
  void failureTexts() {
    QFETCH(bool, firstInstall);
    QFETCH(InstallFailure, failure);
    QFETCH(qint64, detail);
    QFETCH(QString, text);
    QCOMPARE(runtimeinstall::failureText(firstInstall, failure, detail), text);
  }

  // Whatever an installation throws finds its reason.
  void failureTextsOfWhatAnInstallationThrows() {
    // The parameter is auto because make_exception_ptr stores the static type of its argument;
    // taken as a base class, the error would lose its own type and its reason.
    auto told = [](auto error) { return runtimeinstall::failureText(false, std::make_exception_ptr(error)); };
    QCOMPARE(told(AgentUpdaterError(1, QStringLiteral("Extract failed"), InstallFailure::linkOutside)),
             QStringLiteral("Не удалось обновить агента: архив содержит ссылку за пределы папки"));
    // The last argument is curl's code. It picks the sentence, and the text inside the error is
    // not shown.
    QCOMPARE(told(AgentUpdaterError(22, QStringLiteral("Ошибка скачивания (код 22)"), InstallFailure::download, 22)),
             QStringLiteral("Не удалось обновить агента: сервер загрузки ответил ошибкой"));
    QCOMPARE(told(TransportError(TransportError::Code::cannotConnectToHost, QStringLiteral("refused"))),
             QStringLiteral("Не удалось обновить агента: нет связи с сервером"));
    QCOMPARE(told(json::DecodeError(QStringLiteral("zudovada: missing"))),
             QStringLiteral("Не удалось обновить агента: сервер прислал непонятный ответ"));
    QCOMPARE(told(FileError(QStringLiteral("Cannot move x into place"))),
             QStringLiteral("Не удалось обновить агента: не удалось записать файлы агента"));
    // An exception of a type the installer does not know still gets a sentence, never its raw
    // text.
    QCOMPARE(told(std::runtime_error("?")), QStringLiteral("Не удалось обновить агента: непредвиденная ошибка"));
  }

  // One runtime operation at a time: a check asked for while an installation
  // runs copies no plugins and asks the service nothing.
  void aCheckDuringAnInstallationIsSkipped() {
    home->installBundle();
    Reply slow = Reply::text(makeBundle(QStringLiteral("4.0.0")), 200, "application/gzip");
    // Portions of 4 KiB every 40 ms keep the download open long enough for the check to fall into
    // it.
    slow.trickleBytes = 4096;
    slow.trickleIntervalMs = 40;
    agent->bundleReply = slow;
    bool installed = false;
    // The coroutine uses what the lambda captured after it has been suspended, so the lambda needs
    // a name and has to live until the installation is done; called as a temporary, it would leave
    // the captures dangling.
    auto first = [&]() -> QCoro::Task<void> {
      co_await updater->downloadAndInstall();
      installed = true;
    };
    auto running = first();
    // Once bytes arrive, the installation has its version answer behind it, so the count taken
    // next changes only if the check asks.
    QTRY_VERIFY_WITH_TIMEOUT(updater->downloadedBytes() > 0, 15000);
    const int asked = agent->versionRequests;
    test::LogCapture log;
    test::wait(updater->checkForUpdates());
    QVERIFY(log.contains(QStringLiteral("[AgentUpdater] Check skipped: an installation is running")));
    QCOMPARE(agent->versionRequests, asked);
    QVERIFY(!updater->isCheckingForUpdates());
    QVERIFY(updater->isUpdating());
    QTRY_VERIFY_WITH_TIMEOUT(installed, 30000);
    // The same check once the installation is over does ask.
    test::wait(updater->checkForUpdates());
    QCOMPARE(agent->versionRequests, asked + 1);
  }

  // An installation asked for while a check runs waits for the check's end
  // before it asks the service anything.
  void anInstallationWaitsForARunningCheck() {
    home->installBundle();
    serveBundle(makeBundle(QStringLiteral("4.1.0")));
    agent->version.insert(QStringLiteral("zudovada"), QStringLiteral("4.1.0"));
    // One entry per version request, telling whether a check was running when the request came in.
    QList<bool> checkingWhenAsked;
    // Takes the place of the service's own answer until the next init(), which clears the routes.
    server.route("GET", QStringLiteral("/agent/version"), [&](const standin::RecordedRequest&) {
      checkingWhenAsked << updater->isCheckingForUpdates();
      Reply reply = Reply::json(QJsonDocument(agent->version).toJson(QJsonDocument::Compact));
      // The check's answer comes slowly, so the installation is asked for
      // while the check is still out.
      if (checkingWhenAsked.size() == 1) reply.delayMs = 300;
      return reply;
    });
    bool checked = false;
    auto checking = [&]() -> QCoro::Task<void> {
      co_await updater->checkForUpdates();
      checked = true;
    };
    auto check = checking();
    // Makes sure that the check's request is already at the server; otherwise the installation
    // might come first and nothing would have to wait.
    QTRY_COMPARE_WITH_TIMEOUT(checkingWhenAsked.size(), 1, 15000);
    test::wait(updater->downloadAndInstall(), 30000);
    QVERIFY(checked);
    // The first request was the check's own. The second, made by the installation, came after the
    // check had ended; had it not waited, the second entry would be true.
    QCOMPARE(checkingWhenAsked, (QList<bool>{true, false}));
    QCOMPARE(updater->localVersionText(), QStringLiteral("4.1.0"));
  }

  // Two screens appearing at once start one check: the second waits for the
  // first one's outcome and copies nothing itself.
  void aSecondCheckWaitsForTheRunningOne() {
    home->installBundle();
    int asked = 0;
    server.route("GET", QStringLiteral("/agent/version"), [&](const standin::RecordedRequest&) {
      ++asked;
      Reply reply = Reply::json(QJsonDocument(agent->version).toJson(QJsonDocument::Compact));
      // Long enough that the second call finds the first check still waiting for its answer.
      reply.delayMs = 300;
      return reply;
    });
    bool firstDone = false;
    auto checking = [&]() -> QCoro::Task<void> {
      co_await updater->checkForUpdates();
      firstDone = true;
    };
    auto first = checking();
    QTRY_COMPARE_WITH_TIMEOUT(asked, 1, 15000);
    test::wait(updater->checkForUpdates());
    QVERIFY(!updater->isCheckingForUpdates());
    // Both callers wait for the same outcome and the order in which they resume is not fixed, so
    // the first one may need another turn of the event loop.
    QTRY_VERIFY(firstDone);
    QCOMPARE(updater->remoteVersionText(), QStringLiteral("2026.12.1"));
    // One request for two calls: the second took over the result of the first.
    QCOMPARE(asked, 1);
  }

  void aFailedDownloadSaysWhatCurlSaid_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("curlText");
    QTest::newRow("closed port") << QStringLiteral("http://127.0.0.1:%1/bundle.tar.gz").arg(closedPort()) << 7
                                 << QStringLiteral("curl: (7)");
    // An empty address means that the service's own bundle address stays, where the 404 set below
    // makes curl end with code 22.
    QTest::newRow("http error") << QString() << 22 << QStringLiteral("404");
  }

  void aFailedDownloadSaysWhatCurlSaid() {
    QFETCH(QString, url);
    QFETCH(int, code);
    QFETCH(QString, curlText);
    if (!url.isEmpty()) agent->version.insert(QStringLiteral("downloadUrl"), url);
    agent->bundleReply = Reply::text("missing", 404);
    try {
      test::wait(updater->downloadAndInstall(), 30000);
      QFAIL("the download should fail");
    } catch (const AgentUpdaterError& error) {
      QCOMPARE(error.code(), code);
      // The error text starts with the code and goes on with curl's own words, so both the number
      // and the cause can be found in it.
      QVERIFY2(error.description().startsWith(QStringLiteral("Ошибка скачивания (код %1): ").arg(code)),
               qPrintable(error.description()));
      QVERIFY2(error.description().contains(curlText), qPrintable(error.description()));
    }
    QVERIFY(!updater->isUpdating());
    // A failed download also clears its state and deletes the partial file, so that the next
    // attempt starts afresh.
    QVERIFY(!updater->downloadingFilePath());
    QVERIFY(!QFileInfo::exists(agentDir() + QStringLiteral("/zudovada")));
    QVERIFY(!QFileInfo::exists(agentDir() + QStringLiteral("/.download/zudovada-update.tar.gz")));
  }

  void onlyHttpsOrTheLoopbackIsFetched_data() {
    QTest::addColumn<QString>("url");
    QTest::newRow("plain http elsewhere") << QStringLiteral("http://example.com/bundle.tar.gz");
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/bundle.tar.gz");
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
    // Begins with a dash, so curl could take it for an option that names an output file instead of
    // an address.
    QTest::newRow("option") << QStringLiteral("-o/tmp/x");
    // Has the right scheme but no host, so checking the scheme alone would let it through.
    QTest::newRow("not a URL") << QStringLiteral("https://");
  }

  void onlyHttpsOrTheLoopbackIsFetched() {
    QFETCH(QString, url);
    agent->version.insert(QStringLiteral("downloadUrl"), url);
    try {
      test::wait(updater->downloadAndInstall());
      QFAIL("the address should be refused");
    } catch (const AgentUpdaterError& error) {
      QCOMPARE(error.code(), 0);
      QCOMPARE(error.description(), QStringLiteral("Invalid download URL"));
    }
    // The address is judged before curl is started, so the server is not asked for the bundle.
    QCOMPARE(agent->bundleRequests, 0);
    QVERIFY(!updater->isUpdating());
  }

  void theDigestIsCheckedBeforeUnpacking_data() {
    QTest::addColumn<bool>("matches");
    QTest::newRow("matching") << true;
    QTest::newRow("different") << false;
  }

  void theDigestIsCheckedBeforeUnpacking() {
    QFETCH(bool, matches);
    const QByteArray archive = makeBundle(QStringLiteral("3.0.0"));
    // For the failing row the digest of another text is used: well formed, so that the comparison
    // fails and not the reading of the value.
    const QByteArray digest = QCryptographicHash::hash(matches ? archive : QByteArray("other"),
                                                       QCryptographicHash::Sha256)
                                  .toHex();
    agent->version.insert(QStringLiteral("sha256"), QString::fromLatin1(digest));
    serveBundle(archive);
    try {
      test::wait(updater->downloadAndInstall(), 30000);
      // If the installation succeeds although the digest differs, the test fails here; the check
      // in the catch block covers the opposite case.
      QVERIFY(matches);
      QVERIFY(updater->hasBinaries());
    } catch (const AgentUpdaterError& error) {
      QVERIFY(!matches);
      QCOMPARE(error.code(), int(AgentUpdaterError::digestMismatch));
      QVERIFY(!QFileInfo::exists(agentDir() + QStringLiteral("/zudovada")));
    }
  }

  void aSecondInstallIsRefusedAndProgressShowsWhileTheBodyArrives() {
    Reply slow = Reply::text(makeBundle(QStringLiteral("4.0.0")), 200, "application/gzip");
    // Smaller portions than in the check test: 256 bytes every 40 ms, while progress is read every
    // 20 ms, give a series of sizes to look at.
    slow.trickleBytes = 256;
    slow.trickleIntervalMs = 40;
    agent->bundleReply = slow;
    QList<double> fractions;
    QList<qint64> sizes;
    connect(updater.get(), &AgentUpdater::progressChanged, this, [&] {
      // The signal is also sent outside the transfer, when the progress is -1; those readings
      // would break the checks on range and order.
      if (updater->downloadingFilePath()) {
        fractions.append(updater->downloadProgress());
        sizes.append(updater->downloadedBytes());
      }
    });
    bool firstDone = false;
    std::exception_ptr firstError;
    auto first = [&]() -> QCoro::Task<void> {
      try {
        co_await updater->downloadAndInstall();
      } catch (...) {
        // Nobody awaits this task, so an error would otherwise go unseen. It is kept and looked at
        // once the flag below is set.
        firstError = std::current_exception();
      }
      firstDone = true;
    };
    auto running = first();
    QTRY_VERIFY_WITH_TIMEOUT(updater->downloadedBytes() > 0, 15000);
    QVERIFY(updater->isUpdating());
    // The total is the updater's built-in expected size, not one the server sent, so the small
    // test archive moves the bar very little.
    QCOMPARE(updater->downloadTotalBytes(), AgentUpdater::expectedBundleBytes);
    try {
      test::wait(updater->downloadAndInstall());
      QFAIL("a second installation should be refused");
    } catch (const AgentUpdaterError& error) {
      // The second call fails at once and does not wait. The running installation must not be
      // affected by it, as the state below and the single bundle request show.
      QCOMPARE(error.code(), int(AgentUpdaterError::busy));
    }
    QVERIFY(updater->isUpdating());
    QTRY_VERIFY_WITH_TIMEOUT(firstDone, 30000);
    QVERIFY(!firstError);
    QVERIFY(updater->hasBinaries());
    QCOMPARE(agent->bundleRequests, 1);
    // Several readings while the body trickled in, growing, each a fraction.
    QVERIFY2(sizes.size() >= 3, qPrintable(QString::number(sizes.size())));
    QVERIFY(std::is_sorted(sizes.begin(), sizes.end()));
    for (double f : std::as_const(fractions)) QVERIFY(f >= 0 && f < 1);
  }

  void aCheckComparesTheRecordedVersion_data() {
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("recorded");  // "" : no version.json
    QTest::addColumn<bool>("available");
    QTest::newRow("not installed") << false << QString() << false;
    // Without a record nobody knows what is installed, so an update is offered.
    QTest::newRow("installed, no record") << true << QString() << true;
    QTest::newRow("same version") << true << QStringLiteral("2026.12.1") << false;
    // Versions are compared for being different, not for being newer: with 2027.1.0 installed and
    // 2026.12.1 announced, an update is available, which lets the service take a version back.
    QTest::newRow("older remote") << true << QStringLiteral("2027.1.0") << true;
  }

  void aCheckComparesTheRecordedVersion() {
    QFETCH(bool, installed);
    QFETCH(QString, recorded);
    QFETCH(bool, available);
    if (installed) home->installBundle();
    if (!recorded.isEmpty()) {
      // A copy of the service's own record, so that the file decodes and differs just in the
      // values set here.
      QJsonObject local = agent->version;
      local.insert(QStringLiteral("zudovada"), recorded);
      local.insert(QStringLiteral("node"), QStringLiteral("20.0.0"));  // only zudovada counts
      writeFile(agentDir() + QStringLiteral("/version.json"), QJsonDocument(local).toJson());
    }
    test::wait(updater->checkForUpdates());
    QCOMPARE(updater->updateAvailable(), available);
    QCOMPARE(updater->remoteVersionText(), QStringLiteral("2026.12.1"));
    QCOMPARE(updater->localVersionText(), recorded);
    QVERIFY(!updater->updateError());
    QVERIFY(!updater->isCheckingForUpdates());
  }

  void anUndecodableVersionFailsTheCheck() {
    // The field is required for decoding, even though the installation does not use it here. An
    // answer without it counts as a failed check and leaves the remote version unset.
    agent->version.remove(QStringLiteral("appDownloadUrl"));
    test::wait(updater->checkForUpdates());
    QCOMPARE(updater->updateErrorText(), QStringLiteral("Не удалось проверить обновления агента"));
    QVERIFY(!updater->remoteVersion());
  }

  // ---- plugins -------------------------------------------------------------

  void onlyValidPluginFoldersAreCopiedAndRegistered() {
    const QString bundle = home->path() + QStringLiteral("/bundle");
    // The folder is called good and the id good-id, to tell apart where each is used: the copy
    // keeps the folder's name, the configuration entry takes the id.
    writeFile(bundle + QStringLiteral("/plugins/good/zudovada.plugin.json"), pluginManifest(QStringLiteral("good-id")));
    // Three manifests that must be passed over: one without configSchema, one whose id is a
    // number, and one that is not JSON.
    writeFile(bundle + QStringLiteral("/plugins/no-schema/zudovada.plugin.json"), R"({"id":"x"})");
    writeFile(bundle + QStringLiteral("/plugins/number-id/zudovada.plugin.json"), R"({"id":5,"configSchema":{}})");
    writeFile(bundle + QStringLiteral("/plugins/broken/zudovada.plugin.json"), "{");
    // The runtime's second place for plugins offers the same folder name again, with one more file
    // that shows whether this source was copied as well.
    writeFile(bundle + QStringLiteral("/zudovada/Resources/Agent/plugins/good/zudovada.plugin.json"),
              pluginManifest(QStringLiteral("good-id")));
    writeFile(bundle + QStringLiteral("/zudovada/Resources/Agent/plugins/good/second.txt"), "from the second source");
    runtimeplugins::installBundledPlugins(bundle);
    const QString plugins = AgentPaths::zudoVadaDirectory() + QStringLiteral("/plugins");
    QCOMPARE(QDir(plugins).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("good")});
    QCOMPARE(test::readAll(plugins + QStringLiteral("/good/second.txt")), QByteArray("from the second source"));

    // Earlier load paths: a missing one outside stays, a missing one inside goes.
    const QString outside = home->path() + QStringLiteral("/elsewhere/missing");
    const QString insideMissing = plugins + QStringLiteral("/gone");
    // Holds settings that have nothing to do with plugins, entries to be rewritten, removed and
    // kept, and a neighbour of the load paths, to show that just the plugin parts change.
    QJsonObject config{
        {QStringLiteral("models"), QJsonObject{{QStringLiteral("keep"), true}}},
        {QStringLiteral("plugins"),
         QJsonObject{{QStringLiteral("entries"),
                      QJsonObject{{QStringLiteral("good-id"), QJsonObject{{QStringLiteral("enabled"), false},
                                                                          {QStringLiteral("extra"), 1}}},
                                  {QStringLiteral("zorvabot-tools"), QJsonObject{{QStringLiteral("enabled"), true}}},
                                  {QStringLiteral("someone-else"), QJsonObject{{QStringLiteral("enabled"), true}}}}},
                     {QStringLiteral("load"), QJsonObject{{QStringLiteral("paths"), QJsonArray{outside, insideMissing}},
                                                          {QStringLiteral("watch"), true}}}}}};
    writeFile(AgentPaths::configPath(), QJsonDocument(config).toJson());
    runtimeplugins::ensureConfigLoadsBundledPlugins();
    const QJsonObject written = test::readObject(AgentPaths::configPath());
    QCOMPARE(written[QStringLiteral("models")].toObject(), QJsonObject({{QStringLiteral("keep"), true}}));
    const QJsonObject entries = written[QStringLiteral("plugins")][QStringLiteral("entries")].toObject();
    // The entry zorvabot-tools goes because no such plugin is in the folder, while someone-else,
    // an id not known as the service's own, stays.
    QCOMPARE(entries.keys(), (QStringList{QStringLiteral("good-id"), QStringLiteral("someone-else")}));
    // The entry is written anew, not merged: enabled turns from false to true and extra is
    // dropped.
    QCOMPARE(entries[QStringLiteral("good-id")].toObject(), QJsonObject({{QStringLiteral("enabled"), true}}));
    const QJsonObject load = written[QStringLiteral("plugins")][QStringLiteral("load")].toObject();
    // Kept paths come first and the installed plugin is added behind them.
    QCOMPARE(load[QStringLiteral("paths")].toArray(), (QJsonArray{outside, plugins + QStringLiteral("/good")}));
    QCOMPARE(load[QStringLiteral("watch")], QJsonValue(true));
  }

  // A linked plugin folder is followed only while it stays in the runtime's
  // folder; links inside a plugin are copied as they are written.
  void aLinkedPluginsFolderIsFollowedOnlyInside_data() {
    QTest::addColumn<QString>("link");   // in the bundle
    QTest::addColumn<QString>("under");  // the plugin's folder below the link's target
    QTest::addColumn<bool>("inside");    // where the link leads
    QTest::newRow("plugins leading out") << QStringLiteral("plugins") << QString() << false;
    QTest::newRow("plugins leading inside") << QStringLiteral("plugins") << QString() << true;
    QTest::newRow("second source's parent leading out")
        << QStringLiteral("zudovada/Resources") << QStringLiteral("Agent/plugins") << false;
  }

  void aLinkedPluginsFolderIsFollowedOnlyInside() {
    QFETCH(QString, link);
    QFETCH(QString, under);
    QFETCH(bool, inside);
    const QString bundle = home->path() + QStringLiteral("/bundle");
    const QString target =
        inside ? bundle + QStringLiteral("/zudovada/shipped") : home->path() + QStringLiteral("/elsewhere");
    // With "Agent/plugins" below the target, the plugin lies in elsewhere/Agent/plugins/p. The
    // bundle then reaches it through the linked parent Resources, although the plugins folder
    // itself is no link.
    const QString plugin = target + (under.isEmpty() ? QString() : QLatin1Char('/') + under) + QStringLiteral("/p");
    writeFile(plugin + QStringLiteral("/zudovada.plugin.json"), pluginManifest(QStringLiteral("p")));
    writeFile(plugin + QStringLiteral("/index.js"), "x");
    QVERIFY(QDir().mkpath(plugin + QStringLiteral("/bin")));
    // Relative on purpose: from bin/ it means the index.js of whichever copy it lies in.
    QVERIFY(QFile::link(QStringLiteral("../index.js"), plugin + QStringLiteral("/bin/tool")));
    // Creates just the parent, because the link made next needs its own name to be free.
    QVERIFY(QDir().mkpath(QFileInfo(bundle + QLatin1Char('/') + link).absolutePath()));
    QVERIFY(QFile::link(target, bundle + QLatin1Char('/') + link));

    test::LogCapture log;
    runtimeplugins::installBundledPlugins(bundle);
    const QString copy = AgentPaths::zudoVadaDirectory() + QStringLiteral("/plugins/p");
    QCOMPARE(QFileInfo::exists(copy + QStringLiteral("/zudovada.plugin.json")), inside);
    QCOMPARE(log.contains(QStringLiteral("Plugins folder leads outside the runtime's folder")), !inside);
    // symLinkTarget() gives an absolute path worked out from the link's folder. It lies in the
    // copy only if the text ../index.js was kept; a rewritten link would still point at the
    // bundle.
    if (inside)
      QCOMPARE(QFileInfo(copy + QStringLiteral("/bin/tool")).symLinkTarget(), copy + QStringLiteral("/index.js"));
  }

  void anUnreadableConfigurationIsLeftAlone() {
    // A valid plugin has to be in place, so that there is something to register and the function
    // has a reason to write.
    writeFile(AgentPaths::zudoVadaDirectory() + QStringLiteral("/plugins/p/zudovada.plugin.json"),
              pluginManifest(QStringLiteral("p")));
    writeFile(AgentPaths::configPath(), "{ not json");
    // The user's settings cannot be merged with a file that does not parse, so the call fails and
    // leaves the bytes as they are.
    QVERIFY_THROWS_EXCEPTION(FileError, runtimeplugins::ensureConfigLoadsBundledPlugins());
    QCOMPARE(test::readAll(AgentPaths::configPath()), QByteArray("{ not json"));
    // A missing file is a different case from a broken one: a new configuration holding just the
    // plugins part is written.
    QFile::remove(AgentPaths::configPath());
    runtimeplugins::ensureConfigLoadsBundledPlugins();
    QCOMPARE(test::readObject(AgentPaths::configPath()).keys(), QStringList{QStringLiteral("plugins")});
  }
};

// Needs an event loop for the server, the processes and the coroutines, but no window, so it runs
// without a display.
QTEST_GUILESS_MAIN(AgentUpdaterTest)
#include "tst_agent_updater.moc"
