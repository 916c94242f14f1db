// File cards against the stand-in: the preview lands in the private cache,
// one address per folder; a kept preview is not fetched again; a failing
// status writes nothing; names and addresses from a message cannot reach
// outside the card's folders; a PDF's first page becomes a thumbnail in the
// same private cache. A preview is written to disk as it arrives and cut off
// at its cap; the previews go when the caches are cleared and at sign-out.
#include "PdfFixture.h"
#include "api/FileDownload.h"
#include "cache/DataCacheManager.h"
#include "chat/FilePreviewCache.h"
#include "chatviewmodel/AttachmentStaging.h"
#include "platform/Clock.h"
#include "platform/FileNames.h"
#include "platform/LinkOpener.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "StandInServer.h"
#include "support/TestSupport.h"
#include "transcript/FileAttachment.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace zorva;
using namespace zorva::transcript;

namespace {

// A one-page A4 PDF whose top half is black.
QByteArray blackTopPdf() {
  return test::onePagePdf([](QPainter& painter, int width, int height) {
    painter.fillRect(QRect(0, 0, width, height / 2), Qt::black);
  });
}

}  // namespace

class FileCardTest : public QObject {
  Q_OBJECT
  standin::StandInServer server_;
  QTemporaryDir dir_;

  std::unique_ptr<FileAttachment> card(const QString& path, const QString& name) {
    auto c = std::make_unique<FileAttachment>();
    c->setFolders(dir_.filePath("previews"), dir_.filePath("Downloads"));
    c->setUrl(server_.origin().toString() + path);
    c->setFilename(name);
    c->setMimetype("application/pdf");
    return c;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(server_.listen());
    server_.page("GET", "/files/a/report.pdf", [](const auto&) { return standin::Reply::text("PDF-A", 200, "application/pdf"); });
    server_.page("GET", "/files/b/report.pdf", [](const auto&) { return standin::Reply::text("PDF-B", 200, "application/pdf"); });
    const QByteArray pdf = blackTopPdf();
    server_.page("GET", "/files/page.pdf", [pdf](const auto&) { return standin::Reply::text(pdf, 200, "application/pdf"); });
    server_.page("GET", "/files/gone.pdf", [](const auto&) { return standin::Reply::text("<html>нет</html>", 404, "text/html"); });
  }

  void previewInPrivateCacheOncePerAddress() {
    server_.clearRequests();
    auto a = card("/files/a/report.pdf", "Отчёт.pdf");
    auto b = card("/files/b/report.pdf", "Отчёт.pdf");
    QVERIFY(test::wait(a->predownload()));
    QVERIFY(test::wait(b->predownload()));
    QVERIFY(a->cachedFilePath().startsWith(dir_.filePath("previews") + "/"));
    QVERIFY(a->cachedFilePath() != b->cachedFilePath());  // same name, other file
    QFile fa(a->cachedFilePath());
    QVERIFY(fa.open(QIODevice::ReadOnly));
    QCOMPARE(fa.readAll(), QByteArray("PDF-A"));
    QVERIFY(!(fa.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther)));
    // Open and save work from the kept copy: no second request.
    QVERIFY(test::wait(a->predownload()));
    QCOMPARE(server_.requests().size(), 2);
  }

  // The thumbnail is drawn from the one fetched copy, kept under the private
  // cache by address, and found there by the next card without drawing.
  void pdfThumbnail() {
    server_.clearRequests();
    auto c = card("/files/page.pdf", "Страница.pdf");
    QVERIFY(test::wait(c->predownload()));
    QVERIFY(test::wait(c->makeThumbnail()));
    const QString kept = filecard::thumbnailPath(dir_.filePath("previews"), QUrl(c->url()));
    QVERIFY(kept.startsWith(dir_.filePath("previews") + "/"));
    QCOMPARE(c->thumbnail(), QUrl::fromLocalFile(kept));
    const QImage page(kept);
    QCOMPARE(page.width(), 320);
    QVERIFY(qAbs(page.height() - 452) <= 1);  // A4's ratio
    QCOMPARE(QColor(page.pixel(160, 40)), QColor(Qt::black));
    QCOMPARE(QColor(page.pixel(160, 400)), QColor(Qt::white));
    QCOMPARE(c->thumbnailImage().size(), QSize(320, 320));  // the card shows the top square
    QCOMPARE(server_.requests().size(), 1);

    // Another address of the same name has its own thumbnail: a copy that is
    // no PDF gives none, and the card keeps its icon.
    auto other = card("/files/a/report.pdf", "Страница.pdf");
    QVERIFY(test::wait(other->predownload()));
    QVERIFY(!test::wait(other->makeThumbnail()));
    QVERIFY(!other->hasThumbnail());
    QVERIFY(!QFileInfo::exists(filecard::thumbnailPath(dir_.filePath("previews"), QUrl(other->url()))));
    // Not a PDF by name or type: nothing drawn.
    auto text = card("/files/page.pdf", "notes.txt");
    text->setMimetype("text/plain");
    QVERIFY(test::wait(text->predownload()));
    QVERIFY(!test::wait(text->makeThumbnail()));
  }

  void failingStatusWritesNothing() {
    auto c = card("/files/gone.pdf", "gone.pdf");
    QVERIFY(!test::wait(c->predownload()));
    QVERIFY(c->cachedFilePath().isEmpty());
    QVERIFY(!QFileInfo::exists(filecard::previewPath(dir_.filePath("previews"), QUrl(c->url()), "gone.pdf")));
  }

  // Written to disk as it comes, owner-only; past the cap (announced or
  // counted) nothing is kept, nor after a failing status.
  void downloadsStopAtTheCap_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<int>("outcome");
    QTest::newRow("within the cap") << "/files/big.bin" << qint64(300'000) << int(FileDownload::Outcome::saved);
    QTest::newRow("over the cap") << "/files/big.bin" << qint64(299'999) << int(FileDownload::Outcome::tooLarge);
    QTest::newRow("failing status") << "/files/gone.pdf" << qint64(300'000) << int(FileDownload::Outcome::failed);
  }
  void downloadsStopAtTheCap() {
    QFETCH(QString, path);
    QFETCH(qint64, cap);
    QFETCH(int, outcome);
    QByteArray body(300'000, Qt::Uninitialized);
    for (qsizetype i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i % 251);
    server_.page("GET", "/files/big.bin", [body](const auto&) { return standin::Reply::text(body, 200, "application/octet-stream"); });
    QNetworkAccessManager network;
    const QString target = dir_.filePath(QStringLiteral("downloads/one/big.bin"));
    QFile::remove(target);
    const FileDownload got = test::wait(downloadToFile(network, QNetworkRequest(QUrl(server_.origin().toString() + path)),
                                                       target, cap, TransferLimits{}));
    QCOMPARE(int(got.outcome), outcome);
    QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files), QFileInfo::exists(target) ? QStringList{"big.bin"} : QStringList{});
    if (got.outcome != FileDownload::Outcome::saved) {
      QVERIFY(!QFileInfo::exists(target));
      return;
    }
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll() == body);
    QCOMPARE(saved.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
  }

  // The previews belong to the account: clearing the caches and signing out remove them.
  void previewsGoWithTheCaches() {
    const auto fill = [] {
      const QString folder = filepreviews::root() + QStringLiteral("/abc");
      QDir().mkpath(folder);
      QFile file(folder + QStringLiteral("/Отчёт.pdf"));
      return file.open(QIODevice::WriteOnly) && file.write("PDF") == 3;
    };
    QVERIFY(fill());
    CacheManager::shared().clearAll();
    QVERIFY(test::spinUntil([] { return !QFileInfo::exists(filepreviews::root()); }));
    QVERIFY(fill());
    DataCacheManager cache(UserDefaults::standard(), Clock::system());
    cache.clearForSignOut();
    QVERIFY(test::spinUntil([] { return !QFileInfo::exists(filepreviews::root()); }));
  }

  void namesAndAddresses() {
    // A crafted name keeps only its last component, never hidden; what is
    // left empty is named after its type.
    QCOMPARE(filecard::diskName("../../.bashrc", "text/plain"), QStringLiteral("bashrc"));
    QCOMPARE(filecard::diskName("a/b.txt", "text/plain"), QStringLiteral("b.txt"));
    QCOMPARE(filecard::diskName("..", "application/pdf"), QStringLiteral("file.pdf"));
    QCOMPARE(filecard::diskName("x/", "application/x-no-such-type"), QStringLiteral("file"));
    auto crafted = card("/files/a/report.pdf", "../../escape.pdf");
    QVERIFY(test::wait(crafted->predownload()));
    QCOMPARE(QFileInfo(crafted->cachedFilePath()).fileName(), QStringLiteral("escape.pdf"));
    QVERIFY(crafted->cachedFilePath().startsWith(dir_.filePath("previews") + "/"));

    // Only http(s) is fetched; only staged files are opened locally.
    FileAttachment f;
    for (const char* url : {"ftp://h/x", "javascript:alert(1)", "file:///etc/passwd", "data:text/plain,x", "https:///x"}) {
      f.setUrl(url);
      QVERIFY2(!f.remoteUrl(), url);
    }
    f.setUrl("file:///etc/passwd");
    QVERIFY(!f.localFile());
    QVERIFY(!f.canCopyLink());
    const std::optional<QString> staged = staging::writeData("x", "mine.txt");
    QVERIFY(staged);
    f.setUrl(QUrl::fromLocalFile(*staged).toString());
    QCOMPARE(f.localFile().value_or(""), QFileInfo(*staged).canonicalFilePath());
    f.setUrl(QUrl::fromLocalFile(QFileInfo(*staged).absolutePath() + "/../../outside.txt").toString());
    QVERIFY(!f.localFile());
    QCOMPARE(filecard::userImageSource(QUrl("file:///etc/passwd")), QUrl());
    QCOMPARE(filecard::userImageSource(QUrl("https://h/a.png")), QUrl("https://h/a.png"));
  }

  // The service's name may exceed what a file system holds: the preview is
  // still kept, under a name cut between characters, its extension whole.
  void longNamesGetAPreview_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ending");
    QTest::newRow("300 bytes of CJK") << QString(99, QChar(0x6587)) + QStringLiteral(".pdf") << QStringLiteral("文.pdf");
    QTest::newRow("300 bytes, no extension") << QString(150, QChar(0x0436)) << QStringLiteral("ж");
  }
  void longNamesGetAPreview() {
    QFETCH(QString, name);
    QFETCH(QString, ending);
    QVERIFY(filenames::encodedSize(name) >= 300);
    auto c = card("/files/a/report.pdf", name);
    QVERIFY(test::wait(c->predownload()));
    const QString kept = QFileInfo(c->cachedFilePath()).fileName();
    QVERIFY(filenames::encodedSize(kept) <= filenames::maxNameBytes);
    QVERIFY2(kept.endsWith(ending), qPrintable(kept));
    QVERIFY(name.startsWith(kept.chopped(ending.size())));
    QFile copy(c->cachedFilePath());
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("PDF-A"));
  }

  // «Сохранить» on a card whose name came crafted from the service: the
  // copy lands in the downloads folder, even when that is the home folder,
  // as a visible file without control characters; a name that is nothing
  // saves under the type's plain name and says no error.
  void savedUnderASafeName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("saved");
    QTest::newRow("a login script up the tree") << "../../.profile" << "profile";
    QTest::newRow("a line break") << "evil\nname.sh" << "evilname.sh";
    QTest::newRow("an override") << "report\u202Efdp.exe" << "reportfdp.exe";
    QTest::newRow("two dots") << ".." << "file.pdf";
    QTest::newRow("a dot") << "." << "file.pdf";
    QTest::newRow("nothing") << "" << "file.pdf";
  }
  void savedUnderASafeName() {
    QFETCH(QString, name);
    QFETCH(QString, saved);
    // The downloads folder is the home, as xdg-user-dirs sets when ~/Downloads is missing.
    QTemporaryDir home;
    auto c = card("/files/a/report.pdf", name);
    c->setFolders(dir_.filePath("previews"), home.path());
    const std::optional<QString> path = test::wait(c->saveToDownloads());
    QCOMPARE(c->errorText(), QString());
    QVERIFY(path);
    QCOMPARE(*path, home.filePath(saved));
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{saved});
    QFile copy(*path);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("PDF-A"));
  }

  // A card saved where no file manager runs to show it: the window is told
  // that the file was saved and where, not only that it could not be shown.
  void aSaveNothingCanShowStillSaysWhereItWent() {
    QTemporaryDir downloads;
    auto c = card("/files/a/report.pdf", QStringLiteral("report.pdf"));
    c->setFolders(dir_.filePath("previews"), downloads.path());
    // A desktop whose file manager and folder opener are both missing.
    LinkOpener::setDesktopHandler([](const QUrl&) { return false; });
    const auto restore = qScopeGuard([] { LinkOpener::setDesktopHandler({}); });
    QStringList told;
    const auto observer = NotificationCenter::defaultCenter().observe(
        notifications::linkOpenFinished, this, [&told](const Notification& n) {
          if (!n.userInfo.value(QStringLiteral("opened")).toBool()) told << n.userInfo.value(QStringLiteral("text")).toString();
        });
    const std::optional<QString> path = test::wait(c->saveToDownloads());
    QVERIFY(path);
    QVERIFY(test::spinUntil([&] { return !told.isEmpty(); }));
    QObject::disconnect(observer);
    QVERIFY2(told.first().contains(QStringLiteral("«report.pdf» сохранён в ") + downloads.path()), qPrintable(told.first()));
  }

  void savedNamesNeverOverwrite() {
    QDir().mkpath(dir_.filePath("dl"));
    QFile existing(dir_.filePath("dl/report.pdf"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    QCOMPARE(filecard::uniquePath(dir_.filePath("dl"), "report.pdf"), dir_.filePath("dl/report (1).pdf"));
    QCOMPARE(filecard::uniquePath(dir_.filePath("dl"), "README"), dir_.filePath("dl/README"));
    // A name is joined as written: "%2F" is no placeholder.
    QFile percent(dir_.filePath("dl/50%2F.pdf"));
    QVERIFY(percent.open(QIODevice::WriteOnly));
    percent.close();
    QCOMPARE(filecard::uniquePath(dir_.filePath("dl"), "50%2F.pdf"), dir_.filePath("dl/50%2F (1).pdf"));
  }

  void labels_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("icon");
    QTest::newRow("Report.PDF") << "Report.PDF" << "application/pdf" << "PDF файл" << "red" << "doc.richtext";
    QTest::newRow("ods") << "t.ods" << "" << "ODS файл" << "secondary" << "tablecells";
    QTest::newRow("no extension") << "README" << "application/pdf" << " файл" << "secondary" << "doc";
    QTest::newRow("tar.gz") << "a.tar.gz" << "" << "GZ файл" << "purple" << "";
  }
  void labels() {
    QFETCH(QString, name);
    QFETCH(QString, mime);
    QFETCH(QString, caption);
    QFETCH(QString, color);
    QFETCH(QString, icon);
    QCOMPARE(filecard::caption(name), caption);
    QCOMPARE(filecard::iconColorName(name), color);
    if (!icon.isEmpty()) QCOMPARE(filecard::iconName(name, mime), icon);
  }

  void codeIsRevealedNotRun() {
    for (const char* name : {"run.desktop", "x.sh", "Tool.AppImage", "app.jar", "setup.exe"}) QVERIFY2(filecard::runsCode(name), name);
    QVERIFY(!filecard::runsCode("report.pdf"));
  }
};

ZORVA_GUI_TEST_MAIN(FileCardTest)
#include "tst_file_card.moc"
