// Every store of the user's data, on a fresh profile and on one an earlier
// version left readable by all: nothing the app keeps is open to others.
#include "StandInServer.h"
#include "agent/AgentPaths.h"
#include "agent/AgentProjectStore.h"
#include "agent/AgentSessionStore.h"
#include "api/FileDownload.h"
#include "chat/ChatTestSupport.h"
#include "chat/FilePreviewCache.h"
#include "media/CacheFolder.h"
#include "platform/KeyValueDatabase.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QNetworkAccessManager>
#include <QStandardPaths>

#include <sys/stat.h>

using namespace zorva;

namespace {

const char* const roots[] = {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"};

// Every folder and file below the profile's roots whose mode is not 0700
// (folders) or 0600 (files), with its mode.
QStringList notPrivate() {
  QStringList out;
  for (const char* root : roots) {
    const QString base = qEnvironmentVariable(root);
    QDirIterator it(base, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      struct stat st {};
      if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;  // gone meanwhile
      const mode_t wanted = S_ISDIR(st.st_mode) ? 0700 : 0600;
      if ((st.st_mode & 07777) != wanted)
        out << QStringLiteral("%1 %2").arg(path.mid(base.size())).arg(st.st_mode & 07777, 0, 8);
    }
  }
  return out;
}

// What an earlier version left: folders 0755 and files 0644.
void loosen() {
  for (const char* root : roots) {
    QDirIterator it(qEnvironmentVariable(root), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      ::chmod(QFile::encodeName(path).constData(), it.fileInfo().isDir() ? 0755 : 0644);
    }
  }
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

}  // namespace

class PrivateFilesTest : public QObject {
  Q_OBJECT

  test::FakeClock clock;

  std::unique_ptr<AgentProjectStore> projects(UserDefaults& defaults, const QString& documents) {
    return std::make_unique<AgentProjectStore>(defaults, clock, [documents] { return documents; });
  }

 private Q_SLOTS:
  void everyStoreIsTheOwnersAlone_data() {
    QTest::addColumn<bool>("earlierVersion");
    QTest::newRow("fresh profile") << false;
    QTest::newRow("files of an earlier version") << true;
  }
  void everyStoreIsTheOwnersAlone() {
    QFETCH(bool, earlierVersion);
    QTemporaryDir profile;
    for (const char* root : roots) {
      const QString path = profile.filePath(QString::fromLatin1(root));
      QVERIFY(QDir().mkpath(path));
      qputenv(root, QFile::encodeName(path));
    }
    const QString documents = profile.filePath(QStringLiteral("Documents"));
    const QString settingsPath = UserDefaults::storeDirectory() + QStringLiteral("/zorva.conf");
    const QString sessionsPath = AgentPaths::agentDirectory() + QStringLiteral("/sessions.json");
    const QString cacheRoot = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QVERIFY(cacheRoot.startsWith(profile.path()));

    if (earlierVersion) {
      {
        KeyValueDatabase database(KeyValueDatabase::standardCachePath());
        QVERIFY(database.set(QStringLiteral("cached_chats_personal"), "[1]"));
        UserDefaults defaults(settingsPath);
        defaults.set(QStringLiteral("lastSelectedModel"), QStringLiteral("m"));
        auto folders = projects(defaults, documents);
        AgentSessionStore sessions(sessionsPath, *folders, clock);
        QVERIFY(test::spinUntil([&] { return sessions.isLoaded(); }));
        sessions.createSession(std::nullopt);
        sessions.waitForPendingWrites();
      }
      writeFile(cacheRoot + QStringLiteral("/images/a.jpg"), "picture");
      writeFile(filepreviews::root() + QStringLiteral("/1/report.pdf"), "pdf");
      loosen();
      QVERIFY(!notPrivate().isEmpty());  // the check sees loose modes
    }

    KeyValueDatabase database(KeyValueDatabase::standardCachePath());
    QVERIFY(database.isOpen());
    // Its side files exist while a connection is open and has written.
    QVERIFY(database.set(QStringLiteral("cached_chats_personal"), "[1,2]"));
    QVERIFY(QFileInfo::exists(KeyValueDatabase::standardCachePath() + QStringLiteral("-wal")));
    QVERIFY(QFileInfo::exists(KeyValueDatabase::standardCachePath() + QStringLiteral("-shm")));
    UserDefaults defaults(settingsPath);
    defaults.set(QStringLiteral("currentOrganizationId"), QStringLiteral("org"));
    defaults.sync();
    QVERIFY(!defaults.isFailing());
    CacheFolder images(QStringLiteral("images"));
    CacheFolder media(QStringLiteral("media"));
    auto folders = projects(defaults, documents);
    AgentSessionStore sessions(sessionsPath, *folders, clock);
    QVERIFY(test::spinUntil([&] { return sessions.isLoaded(); }));
    sessions.addMessage(sessions.createSession(std::nullopt).id, StoredAgentMessage{});
    sessions.waitForPendingWrites();

    // A download in progress: its part file is there before it ends.
    standin::StandInServer server;
    QVERIFY(server.listen());
    server.page("GET", QStringLiteral("/file.pdf"), [](const standin::RecordedRequest&) {
      standin::Reply reply = standin::Reply::text(QByteArray(64 * 1024, 'p'), 200, "application/pdf");
      reply.trickleBytes = 1024;
      reply.trickleIntervalMs = 20;
      return reply;
    });
    QNetworkAccessManager network;
    const QString target = filepreviews::root() + QStringLiteral("/2/file.pdf");
    auto download = downloadToFile(network, QNetworkRequest(QUrl(server.origin().toString() + QStringLiteral("/file.pdf"))),
                                   target, 1024 * 1024, TransferLimits{});
    const auto partFile = [&] {
      const QStringList parts = QDir(QFileInfo(target).absolutePath()).entryList({QStringLiteral("file.pdf.part-*")});
      return parts.isEmpty() ? QString() : QFileInfo(target).absolutePath() + u'/' + parts.first();
    };
    QTRY_VERIFY(!partFile().isEmpty() && QFileInfo(partFile()).size() > 0);

    QTRY_COMPARE(notPrivate(), QStringList());
    const FileDownload done = test::wait(std::move(download));
    QCOMPARE(done.outcome, FileDownload::Outcome::saved);
    QCOMPARE(notPrivate(), QStringList());

    if (earlierVersion) {
      // Made private, nothing lost.
      QCOMPARE(defaults.string(QStringLiteral("lastSelectedModel")), QStringLiteral("m"));
      QCOMPARE(sessions.sessions().size(), 2);
      QCOMPARE(QFile(cacheRoot + QStringLiteral("/images/a.jpg")).size(), 7);
    }
  }
};

ZORVA_TEST_MAIN(PrivateFilesTest)
#include "tst_private_files.moc"
