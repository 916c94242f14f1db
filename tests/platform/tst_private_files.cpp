// Every store of the user's data, on a fresh profile and on one an earlier
// version left readable by all: nothing the app keeps is open to others.
// Every save into the home is the owner's alone too, and so is every folder
// the app makes there; a folder that was there keeps the user's modes.
#include "StandInServer.h"
#include "agent/AgentPaths.h"
#include "agent/AgentProjectStore.h"
#include "agent/AgentSessionStore.h"
#include "agentviewmodel/AgentAudioPlayer.h"
#include "api/FileDownload.h"
#include "chat/ChatTestSupport.h"
#include "chat/FilePreviewCache.h"
#include "media/CacheFolder.h"
#include "media/ImageSaver.h"
#include "platform/PrivateFiles.h"
#include "platform/KeyValueDatabase.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"
#include "transcript/FileAttachment.h"

#include <QDirIterator>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QTemporaryDir>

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

// The permission bits of `path` in octal ("none" when there is nothing).
QString modeOf(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return QStringLiteral("none");
  return QString::number(st.st_mode & 07777, 8);
}

// A folder made as the umask says (0755), as the user's own are.
void makeUsersFolder(const QString& path) {
  QVERIFY(QDir().mkpath(path));
  QVERIFY(::chmod(QFile::encodeName(path).constData(), 0755) == 0);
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
  standin::StandInServer files_;
  mode_t umask_ = 0;

  // Saves with `kind`'s path into `folder` (the source files beside it in
  // `home`) and gives the path written, empty on failure.
  QString save(const QString& kind, const QString& home, const QString& folder) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString source = home + QStringLiteral("/source.mp4");
    writeFile(source, "bytes");
    const QUrl link(QStringLiteral("https://example.invalid/a/photo.webp"));
    if (kind == QLatin1String("picture as PNG"))
      return test::wait(ImageSaver::saveImageToFolder(image, link, folder)).path;
    if (kind == QLatin1String("picture in its own bytes")) {
      const ImageStore::Picture picture{image, ImageSaver::pngData(image)};
      return test::wait(ImageSaver::savePictureToFolder(picture, link, folder)).path;
    }
    if (kind == QLatin1String("picture at a chosen path"))
      return test::wait(ImageSaver::savePictureAs(ImageStore::Picture{image, {}}, folder + QStringLiteral("/mine.png"))).path;
    if (kind == QLatin1String("video"))
      return test::wait(ImageSaver::saveRemoteFile(QUrl::fromLocalFile(source), folder, {}, true)).path;
    if (kind == QLatin1String("file card")) {
      transcript::FileAttachment card;
      card.setFolders(home + QStringLiteral("/previews"), folder);
      card.setUrl(files_.origin().toString() + QStringLiteral("/files/report.pdf"));
      card.setFilename(QStringLiteral("report.pdf"));
      card.setMimetype(QStringLiteral("application/pdf"));
      return test::wait(card.saveToDownloads()).value_or(QString());
    }
    if (kind == QLatin1String("agent's audio copy")) return AgentAudioPlayer::copyInto(source, folder);
    // What a save as (an artifact's PDF among them) writes through.
    if (kind == QLatin1String("atomic write")) {
      writeFileAtomically(folder + QStringLiteral("/mine.png"), "pdf");
      return folder + QStringLiteral("/mine.png");
    }
    if (kind == QLatin1String("atomic copy")) {
      copyFileAtomically(source, folder + QStringLiteral("/mine.png"));
      return folder + QStringLiteral("/mine.png");
    }
    qFatal("unknown save");
  }

  std::unique_ptr<AgentProjectStore> projects(UserDefaults& defaults, const QString& documents) {
    return std::make_unique<AgentProjectStore>(defaults, clock, [documents] { return documents; });
  }

 private Q_SLOTS:
  void initTestCase() {
    // The umask most desktops run with: what is not made private is 0755 or 0644.
    umask_ = ::umask(022);
    QVERIFY(files_.listen());
    files_.page("GET", QStringLiteral("/files/report.pdf"),
                [](const standin::RecordedRequest&) { return standin::Reply::text("PDF", 200, "application/pdf"); });
  }
  void cleanupTestCase() { ::umask(umask_); }

  // A save into a missing Downloads makes it 0700; one into a folder that is
  // there (a chosen one, replacing a file left 0644) keeps that folder's
  // modes. The file is 0600 either way.
  void everySaveIsTheOwnersAlone_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("intoMissingFolder");
    for (const char* kind : {"picture as PNG", "picture in its own bytes", "video", "file card", "agent's audio copy"})
      QTest::newRow(kind) << QString::fromLatin1(kind) << true;
    for (const char* kind : {"picture at a chosen path", "atomic write", "atomic copy"})
      QTest::newRow(kind) << QString::fromLatin1(kind) << false;
  }
  void everySaveIsTheOwnersAlone() {
    QFETCH(QString, kind);
    QFETCH(bool, intoMissingFolder);
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    makeUsersFolder(home);
    const QString folder = home + (intoMissingFolder ? QStringLiteral("/Downloads/Zorva") : QStringLiteral("/Chosen"));
    if (!intoMissingFolder) {
      makeUsersFolder(folder);
      writeFile(folder + QStringLiteral("/mine.png"), "old");
      QVERIFY(::chmod(QFile::encodeName(folder + QStringLiteral("/mine.png")).constData(), 0644) == 0);
    }
    const QString saved = save(kind, home, folder);
    QVERIFY2(saved.startsWith(folder + u'/'), qPrintable(saved));
    QVERIFY(QFileInfo(saved).size() > 0);
    QCOMPARE(modeOf(saved), QStringLiteral("600"));
    QCOMPARE(modeOf(folder), intoMissingFolder ? QStringLiteral("700") : QStringLiteral("755"));
    if (intoMissingFolder) QCOMPARE(modeOf(home + QStringLiteral("/Downloads")), QStringLiteral("700"));
    QCOMPARE(modeOf(home), QStringLiteral("755"));
  }

  // The agent's default project folder: made 0700 with Documents where that
  // is missing; a Documents that is there keeps its modes.
  void defaultProjectFolderIsTheOwnersAlone_data() {
    QTest::addColumn<bool>("documentsThere");
    QTest::newRow("Documents missing") << false;
    QTest::newRow("Documents there") << true;
  }
  void defaultProjectFolderIsTheOwnersAlone() {
    QFETCH(bool, documentsThere);
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    makeUsersFolder(home);
    const QString documents = home + QStringLiteral("/Documents");
    if (documentsThere) makeUsersFolder(documents);
    UserDefaults defaults(root.filePath(QStringLiteral("zorva.conf")));
    const auto folders = projects(defaults, documents);
    QCOMPARE(modeOf(documents + QStringLiteral("/DedavUR")), QStringLiteral("700"));
    QCOMPARE(modeOf(documents), documentsThere ? QStringLiteral("755") : QStringLiteral("700"));
    QCOMPARE(modeOf(home), QStringLiteral("755"));
  }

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
