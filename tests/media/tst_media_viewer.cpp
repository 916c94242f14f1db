// The full-window viewer's state and one opening's controller (entrance,
// dismiss drag, zoom, paging keys, timed confirmations, out-of-order page
// loads), and the saver's names, kinds and writes.
#include "StandInServer.h"
#include "media/CachedImage.h"
#include "media/ImageSaver.h"
#include "media/ImageStore.h"
#include "media/MediaCaches.h"
#include "mediaviewmodel/ImageViewer.h"
#include "mediaviewmodel/MediaActions.h"
#include "platform/FileDialogPlaces.h"
#include "platform/SaveDialogModel.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include "../chat/ChatTestSupport.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <qcoro/qcorosignal.h>

using namespace zorva;

namespace {

QImage solid(QColor c, QSize size = QSize(6, 4)) {
  QImage i(size, QImage::Format_RGB32);
  i.fill(c);
  return i;
}

// A large picture with detail, as a file of `format`: a re-encode of it never
// gives the same bytes back.
QByteArray pictureFile(const char* format, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 251));
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, 90);
  return out;
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The kind a file's first bytes say it is (its magic number), as `file` reads it.
QString magicKind(const QByteArray& bytes) {
  if (bytes.startsWith("\x89PNG\r\n\x1a\n")) return QStringLiteral("PNG");
  if (bytes.startsWith("\xFF\xD8\xFF")) return QStringLiteral("JPEG");
  return QStringLiteral("other");
}

QList<QUrl> links(int n) {
  QList<QUrl> out;
  for (int i = 0; i < n; ++i) out.append(QUrl(QStringLiteral("https://cdn.test/%1.png").arg(i)));
  return out;
}

// Page loads that end when the test says so, in any order.
class Gates : public QObject {
  Q_OBJECT
 public:
  QHash<QString, QImage> results;
  // Loads that have handed their picture over: the caller has dealt with it
  // in the same turn.
  QSet<QString> served;
  void open(const QString& url, const QImage& image) {
    results.insert(url, image);
    Q_EMIT opened(url);
  }
  QCoro::Task<QImage> load(QUrl url) {
    const QString key = url.toString();
    while (!results.contains(key)) co_await qCoro(this, &Gates::opened);
    served.insert(key);
    co_return results.value(key);
  }
 Q_SIGNALS:
  void opened(const QString& url);
};

}  // namespace

class MediaViewerTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void openingsAndClearing() {
    test::FakeClock clock;
    ImageViewerState state(clock);
    state.show(QUrl(QStringLiteral("https://cdn.test/a.png")), solid(Qt::red), nullptr);
    QVERIFY(state.isPresented());
    QVERIFY(!state.hasGallery());
    QVERIFY(state.counterText().isEmpty());
    state.dismiss();
    QVERIFY(!state.isPresented());
    clock.advance(0.2);
    // Reopened within 0.4 s: the new content stays.
    state.showVideo(QUrl(QStringLiteral("https://cdn.test/v.mp4")));
    clock.advance(0.5);
    QVERIFY(state.isPresented());
    QCOMPARE(state.url(), QUrl(QStringLiteral("https://cdn.test/v.mp4")));
    state.dismiss();
    clock.advance(0.39);
    QVERIFY(state.url().isValid());
    clock.advance(0.02);
    QVERIFY(!state.url().isValid());
    QVERIFY(!state.isVideo());
    // A gallery index outside the list opens the first item.
    state.showVideoGallery(links(3), 7);
    QCOMPARE(state.currentIndex(), 0);
  }

  void paging_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("forward");
    QTest::newRow("first of five") << 5 << 0 << QList<int>{} << 0 << "1 / 5" << false << true;
    QTest::newRow("left at the start is swallowed") << 5 << 0 << QList<int>{Qt::Key_Left} << 0 << "1 / 5" << false << true;
    QTest::newRow("right twice") << 5 << 0 << QList<int>{Qt::Key_Right, Qt::Key_Right} << 2 << "3 / 5" << true << true;
    QTest::newRow("last of five") << 5 << 4 << QList<int>{Qt::Key_Right} << 4 << "5 / 5" << true << false;
    QTest::newRow("single image: no counter") << 1 << 0 << QList<int>{Qt::Key_Right} << 0 << "" << false << false;
  }
  void paging() {
    QFETCH(int, count);
    QFETCH(int, start);
    QFETCH(QList<int>, keys);
    QFETCH(int, index);
    QFETCH(QString, counter);
    QFETCH(bool, back);
    QFETCH(bool, forward);
    test::FakeClock clock;
    ImageViewerState state(clock);
    Gates gates;
    state.setPageLoader([&](QUrl u) { return gates.load(u); });
    state.showImageGallery(links(count), start, solid(Qt::red));
    ImageViewerController c(state, clock);
    c.appear();
    for (int key : keys) QVERIFY(c.keyPressed(key));  // consumed even with nowhere to go
    QVERIFY(!c.keyPressed(Qt::Key_A));
    QCOMPARE(state.currentIndex(), index);
    QCOMPARE(state.url(), links(count).at(index));
    QCOMPARE(state.counterText(), counter);
    QCOMPARE(state.canGoBack(), back);
    QCOMPARE(state.canGoForward(), forward);
  }

  void outOfOrderPageLoads() {
    test::FakeClock clock;
    ImageViewerState state(clock);
    Gates gates;
    state.setPageLoader([&](QUrl u) { return gates.load(u); });
    state.showImageGallery(links(4), 0, solid(Qt::red));
    state.navigateTo(1);
    state.navigateTo(2);
    gates.open(links(4).at(2).toString(), solid(Qt::green));
    QVERIFY(test::spinUntil([&] { return state.image().pixelColor(0, 0) == QColor(Qt::green); }));
    gates.open(links(4).at(1).toString(), solid(Qt::blue));  // late: page 1 is no longer shown
    QVERIFY(test::spinUntil([&] { return gates.served.contains(links(4).at(1).toString()); }));
    QCOMPARE(state.image().pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(state.currentIndex(), 2);
    // A page that cannot be had keeps the previous picture.
    state.navigateTo(3);
    gates.open(links(4).at(3).toString(), QImage());
    QVERIFY(test::spinUntil([&] { return gates.served.contains(links(4).at(3).toString()); }));
    QCOMPARE(state.currentIndex(), 3);
    QCOMPARE(state.image().pixelColor(0, 0), QColor(Qt::green));
  }

  void dismissDrag_data() {
    QTest::addColumn<double>("dy");
    QTest::addColumn<double>("predictedDy");
    QTest::addColumn<bool>("dismisses");
    QTest::addColumn<double>("flyTo");
    QTest::newRow("121 down, slow") << 121.0 << 125.0 << true << 400.0;
    QTest::newRow("100 down, slow: springs back") << 100.0 << 110.0 << false << 0.0;
    QTest::newRow("121 up, slow") << -121.0 << -125.0 << true << -400.0;
    QTest::newRow("short fast flick") << 30.0 << 190.0 << true << 400.0;
    QTest::newRow("exactly 120") << 120.0 << 120.0 << false << 0.0;
  }
  void dismissDrag() {
    QFETCH(double, dy);
    QFETCH(double, predictedDy);
    QFETCH(bool, dismisses);
    QFETCH(double, flyTo);
    test::FakeClock clock;
    ImageViewerState state(clock);
    state.show(QUrl(QStringLiteral("https://cdn.test/a.png")), solid(Qt::red), nullptr);
    ImageViewerController c(state, clock);
    QCOMPARE(c.backdropOpacity(), 0.0);
    QCOMPARE(c.imageScale(), 0.85);
    c.appear();
    QVERIFY(c.controlsVisible());
    c.dragChanged(0, dy);
    QVERIFY(c.isDragging());
    QVERIFY(!c.controlsVisible());
    QCOMPARE(c.dragEnded(0, dy, predictedDy), dismisses);
    QCOMPARE(c.dragOffset().y(), flyTo);
    clock.advance(0.31);
    QCOMPARE(state.isPresented(), !dismisses);
    if (!dismisses) QVERIFY(c.controlsVisible());
  }

  void dragFadesAndZoomFreezes() {
    test::FakeClock clock;
    ImageViewerState state(clock);
    state.show(QUrl(QStringLiteral("https://cdn.test/a.png")), solid(Qt::red), nullptr);
    ImageViewerController c(state, clock);
    c.appear();
    c.dragChanged(0, 175);
    QCOMPARE(c.backdropOpacity(), 0.7);
    QCOMPARE(c.imageScale(), 0.925);
    c.dragChanged(0, -500);
    QCOMPARE(c.backdropOpacity(), 0.4);
    QCOMPARE(c.imageScale(), 0.85);
    c.dragEnded(0, -10, -10);
    QVERIFY(c.controlsVisible());
    c.toggleControls();
    QVERIFY(!c.controlsVisible());
    c.toggleControls();
    c.zoom();
    QVERIFY(c.isZoomed());
    c.toggleControls();  // single clicks and drags do nothing once zoomed
    QVERIFY(c.controlsVisible());
    c.dragChanged(0, 200);
    QVERIFY(!c.isDragging());
    // Escape: the exit flies upward after no drag; the state closes 0.3 s later.
    QVERIFY(c.keyPressed(Qt::Key_Escape));
    QCOMPARE(c.dragOffset().y(), -400.0);
    QVERIFY(state.isPresented());
    clock.advance(0.3);
    QVERIFY(!state.isPresented());
  }

  void buttonsAndConfirmations() {
    test::FakeClock clock;
    ImageViewerState state(clock);
    state.show(QUrl(QStringLiteral("https://cdn.test/a.png")), solid(Qt::red), nullptr);
    ImageViewerController c(state, clock);
    c.appear();
    QVERIFY(!c.canEdit());  // no chat view model
    QVERIFY(c.canSave());
    c.copy();
    // Its file is looked for first (off the window's thread); the shown picture when there is none.
    QVERIFY(test::spinUntil([&] { return c.showCopySuccess(); }));
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("image/png")));
    clock.advance(1.19);
    QVERIFY(c.showCopySuccess());
    clock.advance(0.02);
    QVERIFY(!c.showCopySuccess());

    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("picked.jpg"));
    c.saveImageTo(chosen);
    QVERIFY(c.isSaving());
    QVERIFY(!c.canSave());
    QVERIFY(test::spinUntil([&] { return !c.isSaving(); }));
    QVERIFY(c.showSaveSuccess());
    QCOMPARE(magicKind(fileBytes(chosen)), QStringLiteral("JPEG"));  // the kind the name asks for
    clock.advance(2.0);
    QVERIFY(!c.showSaveSuccess());
    c.saveImageTo(QString());  // a cancelled dialog shows nothing
    QVERIFY(!c.showSaveSuccess());

    state.showVideo(QUrl(QStringLiteral("https://cdn.test/v/clip.mp4?sig=1")));
    QVERIFY(c.canCopy());
    QCOMPARE(c.suggestedVideoName(), QStringLiteral("clip.mp4"));
    c.copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://cdn.test/v/clip.mp4?sig=1"));
  }

  // What the viewer shows may change between the save dialog opening and
  // the path coming (a page turned, its picture arriving, another opening):
  // the file written holds the item shown when the dialog opened.
  void aSaveWritesTheItemShownWhenItsDialogOpened_data() {
    QTest::addColumn<bool>("video");
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("picture, the next page and its picture") << false << "page";
    QTest::newRow("picture, another opening") << false << "reopen";
    QTest::newRow("video, the next page") << true << "page";
  }
  void aSaveWritesTheItemShownWhenItsDialogOpened() {
    QFETCH(bool, video);
    QFETCH(QString, meanwhile);
    standin::StandInServer server;
    QVERIFY(server.listen());
    QList<QUrl> pages;
    for (int i = 0; i < 2; ++i) {
      const QString path = QStringLiteral("/v/clip-%1.mp4").arg(i);
      server.page("GET", path, [i](const standin::RecordedRequest&) {
        return standin::Reply::text("clip " + QByteArray::number(i), 200, "video/mp4");
      });
      pages.append(video ? QUrl(server.origin().toString() + path) : links(2).at(i));
    }
    test::FakeClock clock;
    ImageViewerState state(clock);
    Gates gates;
    state.setPageLoader([&](QUrl u) { return gates.load(u); });
    if (video) state.showVideoGallery(pages, 0);
    else state.showImageGallery(pages, 0, solid(Qt::red));
    ImageViewerController c(state, clock);
    c.appear();

    c.beginSave();
    if (meanwhile == QLatin1String("page")) {
      state.navigateTo(1);
      if (!video) {
        gates.open(pages.at(1).toString(), solid(Qt::blue));
        QVERIFY(test::spinUntil([&] { return state.image().pixelColor(0, 0) == QColor(Qt::blue); }));
      }
    } else {
      state.show(QUrl(QStringLiteral("https://cdn.test/other.png")), solid(Qt::green), nullptr);
    }
    QTemporaryDir dir;
    const QString chosen = dir.filePath(video ? QStringLiteral("копия.mp4") : QStringLiteral("копия.png"));
    if (video) c.saveVideoTo(chosen);
    else c.saveImageTo(chosen);
    QVERIFY(c.isSaving());
    QVERIFY(test::spinUntil([&] { return !c.isSaving(); }));
    QCOMPARE(c.errorText(), QString());
    if (video) QCOMPARE(fileBytes(chosen), QByteArray("clip 0"));
    else QCOMPARE(QImage(chosen).pixelColor(0, 0), QColor(Qt::red));
    // Told as done, for a while.
    QVERIFY(c.showSaveSuccess());
    clock.advance(2.1);
    QVERIFY(!c.showSaveSuccess());
  }

  // ---- copying and saving a gallery cell ----

  // A cell keeps a copy at twice its size; once the gallery's store has let
  // the picture go, copy and both saves still take the whole picture: the
  // file as it was served, from the disk's copy or else fetched again.
  void cellCopiesAndSavesTheWholePicture_data() {
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("diskLost");
    QTest::newRow("PNG, out of memory") << QByteArray("PNG") << false;
    QTest::newRow("PNG, out of memory and off the disk") << QByteArray("PNG") << true;
    QTest::newRow("JPEG, out of memory") << QByteArray("JPEG") << false;
  }
  void cellCopiesAndSavesTheWholePicture() {
    QFETCH(QByteArray, format);
    QFETCH(bool, diskLost);
    const bool png = format == "PNG";
    const QByteArray served = pictureFile(format.constData(), QSize(1024, 1024));
    standin::StandInServer server;
    QVERIFY(server.listen());
    const QString path = QStringLiteral("/gallery/%1/shot.%2").arg(QTest::currentDataTag()).arg(png ? "png" : "jpg");
    server.page("GET", path, [&](const standin::RecordedRequest&) {
      return standin::Reply::text(served, 200, png ? "image/png" : "image/jpeg");
    });
    const QUrl url(server.origin().toString() + QUrl(path).toString(QUrl::FullyEncoded));
    ImageStore& store = ImageCacheManager::shared().store();

    CachedImage cell;
    cell.setStore(CachedImage::Store::Gallery);
    cell.setMaxPixelSize(QSize(360, 360));
    cell.setUrl(url);
    cell.load();
    QVERIFY(test::spinUntil([&] { return cell.hasImage(); }));
    QCOMPARE(cell.image().size(), QSize(360, 360));
    QVERIFY(test::spinUntil([&] { return store.pendingWrites() == 0; }));
    store.memory().clear();
    if (diskLost) QVERIFY(QFile::remove(store.diskPath(url)));
    QCOMPARE(cell.largestImage().size(), QSize(360, 360));  // all the cell has left
    const int fetchesBefore = int(server.requests().size());

    MediaActions actions;
    QSignalSpy finished(&actions, &MediaActions::finished);
    const QString downloads = ImageSaver::downloadsFolder();
    QDir(downloads).removeRecursively();
    actions.saveImageToDownloads(&cell);
    QVERIFY(test::spinUntil([&] { return finished.count() == 1; }, 15000));
    QVERIFY(finished.at(0).at(0).toBool());
    const QString saved = finished.at(0).at(1).toString();
    QCOMPARE(QFileInfo(saved).fileName(), png ? QStringLiteral("shot.png") : QStringLiteral("shot.jpg"));
    QCOMPARE(fileBytes(saved), served);

    QTemporaryDir dir;
    const QString picked = dir.filePath(png ? QStringLiteral("picked.png") : QStringLiteral("picked.jpg"));
    actions.saveImageAs(&cell, picked);
    QVERIFY(test::spinUntil([&] { return finished.count() == 2; }, 15000));
    QCOMPARE(finished.at(1).at(1).toString(), picked);
    QCOMPARE(fileBytes(picked), served);
    // Another kind than the picture's own: the whole picture in the kind the name asks for.
    const QString other = dir.filePath(png ? QStringLiteral("other.jpg") : QStringLiteral("other.png"));
    actions.saveImageAs(&cell, other);
    QVERIFY(test::spinUntil([&] { return finished.count() == 3; }, 15000));
    QCOMPARE(magicKind(fileBytes(other)), png ? QStringLiteral("JPEG") : QStringLiteral("PNG"));
    QImage reencoded;
    QVERIFY(reencoded.loadFromData(fileBytes(other)));
    QCOMPARE(reencoded.size(), QSize(1024, 1024));

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    actions.copyImage(&cell);
    const QString ownType = png ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
    QVERIFY(test::spinUntil([&] {
      const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
      return mime && mime->hasFormat(ownType);
    }));
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(mime->data(ownType), served);
    QCOMPARE(qvariant_cast<QImage>(mime->imageData()).size(), QSize(1024, 1024));
    QCOMPARE(finished.count(), 3);  // a copy that worked says nothing

    // The picture was fetched again only when the disk had lost it too, and once.
    QCOMPARE(int(server.requests().size()) - fetchesBefore, diskLost ? 1 : 0);
  }

  // A picture that cannot be had is neither copied nor saved, and the user is told.
  void cellPictureThatCannotBeHad() {
    standin::StandInServer server;
    QVERIFY(server.listen());
    server.page("GET", QStringLiteral("/gallery/gone.png"), [](const standin::RecordedRequest&) {
      return standin::Reply::text("<html>gone</html>", 404, "text/html");
    });
    CachedImage cell;
    cell.setStore(CachedImage::Store::Gallery);
    cell.setUrl(QUrl(server.origin().toString() + QStringLiteral("/gallery/gone.png")));
    MediaActions actions;
    QSignalSpy finished(&actions, &MediaActions::finished);
    const QString downloads = ImageSaver::downloadsFolder();
    QDir(downloads).removeRecursively();
    actions.saveImageToDownloads(&cell);
    actions.copyImage(&cell);
    QVERIFY(test::spinUntil([&] { return finished.count() == 2; }, 15000));
    for (const auto& call : finished) {
      QVERIFY(!call.at(0).toBool());
      QCOMPARE(call.at(2).toString(), MediaActions::loadFailedText);
    }
    QVERIFY(QDir(downloads).entryList(QDir::Files).isEmpty());
  }

  // ---- the saver ----
  void savesIntoAFolder() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Downloads"));
    const QImage image = solid(Qt::red);
    // A link whose last component is photo.jpg gives photo.png; a second save
    // takes a free name instead of replacing the first.
    SaveOutcome a = test::wait(ImageSaver::saveImageToFolder(image, QUrl(QStringLiteral("https://cdn.test/x/photo.jpg")), folder));
    SaveOutcome b = test::wait(ImageSaver::saveImageToFolder(image, QUrl(QStringLiteral("https://cdn.test/x/photo.jpg")), folder));
    QCOMPARE(QFileInfo(a.path).fileName(), QStringLiteral("photo.png"));
    QCOMPARE(QFileInfo(b.path).fileName(), QStringLiteral("photo (1).png"));
    SaveOutcome c = test::wait(ImageSaver::saveImageToFolder(image, QUrl(QStringLiteral("https://cdn.test/x/%2E%2E")), folder));
    QCOMPARE(QFileInfo(c.path).absolutePath(), QFileInfo(folder).absoluteFilePath());
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3);

    standin::StandInServer server;
    QVERIFY(server.listen());
    server.page("GET", QStringLiteral("/v/clip.mp4"), [](const standin::RecordedRequest&) {
      return standin::Reply::text("movie", 200, "video/mp4");
    });
    server.page("GET", QStringLiteral("/v/gone.mp4"), [](const standin::RecordedRequest&) {
      return standin::Reply::text("<html>gone</html>", 404, "text/html");
    });
    const QUrl clip(server.origin().toString() + QStringLiteral("/v/clip.mp4?sig=2"));
    SaveOutcome v1 = test::wait(ImageSaver::saveRemoteFile(clip, folder, QString()));
    SaveOutcome v2 = test::wait(ImageSaver::saveRemoteFile(clip, folder, QString()));
    QCOMPARE(QFileInfo(v1.path).fileName(), QStringLiteral("clip.mp4"));
    QCOMPARE(QFileInfo(v2.path).fileName(), QStringLiteral("clip (1).mp4"));
    SaveOutcome gone = test::wait(ImageSaver::saveRemoteFile(QUrl(server.origin().toString() + "/v/gone.mp4"), folder, QString()));
    QVERIFY(!gone.ok());
    QCOMPARE(gone.error, QStringLiteral("Не удалось загрузить файл (код 404)"));
    QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("gone.mp4"))));
    SaveOutcome local = test::wait(ImageSaver::saveRemoteFile(QUrl::fromLocalFile(a.path), folder, QString()));
    QVERIFY(!local.ok());  // a local file only for the user's own media
  }

  // «Сохранить в Загрузки» of a video names the file after its link as a
  // name from outside: visible, without control characters, its type kept.
  void videoNamesFromTheLink_data() {
    QTest::addColumn<QString>("path");  // as the link carries it
    QTest::addColumn<QString>("saved");
    QTest::newRow("an escaped line break") << "/v/-rf%0Aline.mp4" << "-rfline.mp4";
    QTest::newRow("hidden") << "/v/.bashrc" << "bashrc";
    QTest::newRow("an escaped override") << "/v/clip%E2%80%AEvoa.mp4" << "clipvoa.mp4";
    QTest::newRow("1000 characters") << "/v/" + QString(1000, u'K') + ".mp4" << QString(251, u'K') + ".mp4";
    QTest::newRow("no name") << "/v/clip/" << "video.mp4";
  }
  void videoNamesFromTheLink() {
    QFETCH(QString, path);
    QFETCH(QString, saved);
    standin::StandInServer server;
    QVERIFY(server.listen());
    const QUrl link(server.origin().toString() + path);
    server.page("GET", link.path(), [](const standin::RecordedRequest&) {
      return standin::Reply::text("movie", 200, "video/mp4");
    });
    QTemporaryDir dir;
    const SaveOutcome outcome = test::wait(ImageSaver::saveRemoteFile(link, dir.path(), QString()));
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    QCOMPARE(outcome.path, dir.filePath(saved));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{saved});
    QCOMPARE(fileBytes(outcome.path), QByteArray("movie"));
  }

  // A name typed in the save dialog under the type chosen there becomes a
  // file of the kind its first bytes say: the picture's own bytes where they
  // are of that kind, else the picture encoded so.
  void picturesTakeTheTypeChosen_data() {
    QTest::addColumn<QByteArray>("own");  // the kind of the picture's file
    QTest::addColumn<int>("type");        // the dialog's: 0 PNG, 1 JPEG
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::newRow("PNG, JPEG chosen, a bare name") << QByteArray("PNG") << 1 << "e" << "e.jpg" << "JPEG";
    QTest::newRow("PNG, .jpg typed under PNG") << QByteArray("PNG") << 0 << "b.jpg" << "b.jpg" << "JPEG";
    QTest::newRow("PNG, .JPEG typed") << QByteArray("PNG") << 0 << "c.JPEG" << "c.JPEG" << "JPEG";
    QTest::newRow("PNG, another extension under JPEG") << QByteArray("PNG") << 1 << "i.gif" << "i.gif.jpg" << "JPEG";
    QTest::newRow("PNG, PNG chosen") << QByteArray("PNG") << 0 << "d" << "d.png" << "PNG";
    QTest::newRow("JPEG, PNG chosen") << QByteArray("JPEG") << 0 << "f" << "f.png" << "PNG";
    QTest::newRow("JPEG, .png typed under JPEG") << QByteArray("JPEG") << 1 << "g.png" << "g.png" << "PNG";
    QTest::newRow("JPEG, JPEG chosen") << QByteArray("JPEG") << 1 << "h" << "h.jpg" << "JPEG";
  }
  void picturesTakeTheTypeChosen() {
    QFETCH(QByteArray, own);
    QFETCH(int, type);
    QFETCH(QString, typed);
    QFETCH(QString, file);
    QFETCH(QString, kind);
    const QByteArray bytes = pictureFile(own.constData(), QSize(64, 48));
    ImageStore::Picture picture{QImage::fromData(bytes), bytes};
    QTemporaryDir dir;
    UserDefaults defaults(UserDefaults::storeDirectory() + QStringLiteral("/types.conf"));
    FileDialogPlaces places(defaults);
    SaveDialogModel dialog(places, nullptr);
    dialog.setNameFilters({QStringLiteral("PNG (*.png)"), QStringLiteral("JPEG (*.jpg *.jpeg)")});
    dialog.setFilterIndex(type);
    dialog.setFolder(QUrl::fromLocalFile(dir.path()));
    QSignalSpy chosen(&dialog, &SaveDialogModel::chosen);
    dialog.choose(typed);
    QTRY_COMPARE(chosen.size(), 1);
    const QString path = chosen.first().first().toString();
    QCOMPARE(path, dir.filePath(file));
    const SaveOutcome outcome = test::wait(ImageSaver::savePictureAs(picture, path));
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    const QByteArray written = fileBytes(path);
    QCOMPARE(magicKind(written), kind);
    if (QString::fromLatin1(own) == kind) QCOMPARE(written, bytes);  // as it came
    QCOMPARE(QImage::fromData(written).size(), QSize(64, 48));
  }
};

ZORVA_GUI_TEST_MAIN(MediaViewerTest)
#include "tst_media_viewer.moc"
