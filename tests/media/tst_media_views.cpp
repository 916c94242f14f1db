// The chat's image and video attachments and the full-window viewer, shown
// offscreen in light and dark and at the window's minimum size (screenshots
// in build/screenshots), with what they show for the states that matter and
// their keyboard use.
#include "StandInServer.h"
#include "mediaviewmodel/ImageViewer.h"
#include "platform/Appearance.h"
#include "platform/FileDialogPlaces.h"
#include "platform/Log.h"
#include "support/QuickTestSupport.h"
#include "support/SaveDialogDriver.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MediaPlugin)

using namespace zorva;

namespace {

const char* const kScene = R"QML(
import QtQuick
import Zorva.Ui
import Zorva.Media
Window {
    id: win
    width: 900; height: 640; visible: true
    color: ZorvaColor.background
    Column {
        x: 16; y: 16
        width: 420
        spacing: 12
        ImageAttachmentView { objectName: "goodImage"; width: parent.width; url: goodUrl }
        ImageAttachmentView { objectName: "badImage"; width: parent.width; height: 160; url: badUrl }
        VideoAttachmentView { objectName: "video"; width: parent.width; url: videoUrl }
    }
    Loader {
        objectName: "viewerLoader"
        anchors.fill: parent
        active: ImageViewer.state.isPresented
        sourceComponent: ImageViewerOverlay { }
    }
}
)QML";

QByteArray picture() {
  QImage image(640, 400, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixelColor(x, y, QColor::fromHsv((x / 3) % 360, 120, 60 + y / 3));
  QByteArray out;
  QBuffer b(&out);
  b.open(QIODevice::WriteOnly);
  image.save(&b, "PNG");
  return out;
}

// The save dialog that is open under `root` (the one a save was started with).
QObject* openSaveDialog(QObject* root) {
  for (QObject* object : root->findChildren<QObject*>())
    if (object->metaObject()->indexOfSignal("saved(QString)") >= 0 && object->property("opened").toBool()) return object;
  return nullptr;
}

}  // namespace

class MediaViewsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(server_.listen());
    const QByteArray png = picture();
    server_.page("GET", QStringLiteral("/img/good.png"), [png](const standin::RecordedRequest&) {
      return standin::Reply::text(png, 200, "image/png");
    });
    for (const char* video : {"/v/clip.mp4", "/v/clip.avi", "/v/clip", "/v/-rf\nline.mp4"}) {
      server_.page("GET", QString::fromUtf8(video), [](const standin::RecordedRequest&) {
        return standin::Reply::text(videoBytes(), 200, "video/mp4");
      });
    }
    QDir().mkpath(test::screenshotDir());
  }
  // A control that leaves the Tab chain while it holds the keyboard (the
  // viewer's «Сохранить» as its save starts) is refused by Qt, which says so
  // with no QML location.
  void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("Cannot set activeFocusOnTab"))); }

  void scene_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("size");
    QTest::newRow("light") << false << QSize(900, 640);
    QTest::newRow("dark") << true << QSize(900, 640);
    QTest::newRow("minimum") << false << QSize(700, 500);
  }
  void scene() {
    QFETCH(bool, dark);
    QFETCH(QSize, size);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    ImageViewerState::shared().dismiss();
    Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    QQmlEngine engine;
    std::unique_ptr<QObject> root = loadScene(engine, "/v/missing.mp4");
    QVERIFY(root);
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    window->resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    auto* good = root->findChild<QQuickItem*>(QStringLiteral("goodImage"));
    auto* bad = root->findChild<QQuickItem*>(QStringLiteral("badImage"));
    QObject* goodLoader = good->property("loader").value<QObject*>();
    QObject* badLoader = bad->property("loader").value<QObject*>();
    QVERIFY(test::spinUntil([&] { return goodLoader->property("hasImage").toBool(); }));
    QVERIFY(test::spinUntil([&] { return badLoader->property("failed").toBool(); }));
    // At its own ratio, as wide as the row.
    QCOMPARE(good->height(), 420.0 * 400 / 640);
    QVERIFY(bad->findChild<QQuickItem*>(QStringLiteral("failureTile"))->isVisible());
    // The video that cannot be read: 16:9 with its badge.
    auto* video = root->findChild<QQuickItem*>(QStringLiteral("video"));
    QCOMPARE(qRound(video->height()), qRound(420.0 * 9 / 16));
    QVERIFY(test::settleAtRest(window));
    QVERIFY(window->grabWindow().save((test::screenshotDir() + QStringLiteral("/media-attachments-%1.png")).arg(tag)));

    // A failed picture opens nothing; the good one opens the viewer.
    QTest::mouseClick(window, Qt::LeftButton, {}, bad->mapToScene(QPointF(40, 40)).toPoint());
    QVERIFY(!ImageViewerState::shared().isPresented());
    QTest::mouseClick(window, Qt::LeftButton, {}, good->mapToScene(QPointF(good->width() / 2, good->height() / 2)).toPoint());
    QVERIFY(ImageViewerState::shared().isPresented());
    auto* overlay = root->findChild<QQuickItem*>(QStringLiteral("imageViewerOverlay"));
    QVERIFY(test::spinUntil([&] { return overlay != nullptr || (overlay = root->findChild<QQuickItem*>(QStringLiteral("imageViewerOverlay"))); }));
    QObject* controller = overlay->property("controller").value<QObject*>();
    QVERIFY(controller->property("isAnimatedIn").toBool());
    QVERIFY(!controller->property("canEdit").toBool());  // no chat view model here
    QVERIFY(!overlay->findChild<QQuickItem*>(QStringLiteral("counter"))->isVisible());
    QVERIFY(test::settleAtRest(window));
    QVERIFY(window->grabWindow().save((test::screenshotDir() + QStringLiteral("/media-viewer-%1.png")).arg(tag)));

    // A gallery: counter and arrows; keys page; Escape closes.
    QList<QUrl> gallery;
    for (int i = 0; i < 5; ++i) gallery.append(QUrl(server_.origin().toString() + "/img/good.png"));
    ImageViewerState::shared().showImageGallery(gallery, 0, goodLoader->property("image").value<QImage>());
    QTRY_VERIFY(overlay->findChild<QQuickItem*>(QStringLiteral("counter"))->isVisible());
    QVERIFY(!overlay->findChild<QQuickItem*>(QStringLiteral("previousArrow"))->isVisible());
    QVERIFY(overlay->findChild<QQuickItem*>(QStringLiteral("nextArrow"))->isVisible());
    overlay->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Right);
    QCOMPARE(ImageViewerState::shared().currentIndex(), 1);
    QCOMPARE(ImageViewerState::shared().counterText(), QStringLiteral("2 / 5"));
    QVERIFY(test::settleAtRest(window));
    QVERIFY(window->grabWindow().save((test::screenshotDir() + QStringLiteral("/media-viewer-gallery-%1.png")).arg(tag)));
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(test::spinUntil([] { return !ImageViewerState::shared().isPresented(); }));
    QVERIFY(test::spinUntil([&] { return root->findChild<QQuickItem*>(QStringLiteral("imageViewerOverlay")) == nullptr; }));

    // Video mode: no edit or animate, save and copy stay.
    ImageViewerState::shared().showVideo(QUrl(server_.origin().toString() + "/v/missing.mp4"));
    QVERIFY(test::spinUntil([&] {
      overlay = root->findChild<QQuickItem*>(QStringLiteral("imageViewerOverlay"));
      return overlay && overlay->findChild<QQuickItem*>(QStringLiteral("copyButton"))->isVisible();
    }));
    QVERIFY(!overlay->findChild<QQuickItem*>(QStringLiteral("editButton"))->isVisible());
    auto* close = overlay->findChild<QQuickItem*>(QStringLiteral("closeButton"));
    QTest::mouseClick(window, Qt::LeftButton, {}, close->mapToScene(QPointF(14, 14)).toPoint());
    QVERIFY(test::spinUntil([] { return !ImageViewerState::shared().isPresented(); }));
    QVERIFY(test::spinUntil([&] { return root->findChild<QQuickItem*>(QStringLiteral("imageViewerOverlay")) == nullptr; }));
    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
  }

  // "Сохранить как…" from the chat's picture and video and from the viewer,
  // through the dialog the user gets and by the keyboard alone: into another
  // folder, a name typed, Return. The file holds what was shown; a place
  // that cannot be written says so where the save was started, and the log
  // says it too.
  void saveAsWritesTheChosenFile_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("writable");
    for (const char* entry : {"chat picture", "chat video", "viewer"}) {
      QTest::addRow("%s", entry) << QString::fromLatin1(entry) << true;
      QTest::addRow("%s, a folder that cannot be written", entry) << QString::fromLatin1(entry) << false;
    }
  }
  void saveAsWritesTheChosenFile() {
    QFETCH(QString, entry);
    QFETCH(bool, writable);
    ImageViewerState::shared().dismiss();
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Снимки")));
    FileDialogPlaces::shared().remember(QUrl::fromLocalFile(folder.path()), true);
    QStringList logged;
    LogSink previous = setLogSink([&logged](const QString& line) { logged << line; });
    auto restoreLog = qScopeGuard([&] { setLogSink(previous); });

    QQmlEngine engine;
    std::unique_ptr<QObject> root = loadScene(engine, "/v/clip.mp4");
    QVERIFY(root);
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->requestActivate();
    QVERIFY(QTest::qWaitFor([&] { return window->isActive(); }));
    auto* good = root->findChild<QQuickItem*>(QStringLiteral("goodImage"));
    QObject* goodLoader = good->property("loader").value<QObject*>();
    QVERIFY(test::spinUntil([&] { return goodLoader->property("hasImage").toBool(); }));

    // Where the save starts, and where it says how it went.
    QQuickItem* startedIn = nullptr;
    if (entry == QLatin1String("viewer")) {
      test::click(good);
      QQuickItem* overlay = nullptr;
      QVERIFY(test::spinUntil([&] { return (overlay = root->findChild<QQuickItem*>(QStringLiteral("imageViewerOverlay"))); }));
      QQuickItem* save = test::findItem(overlay, QStringLiteral("saveButton"));
      QVERIFY(test::spinUntil([&] { return save->property("disabled") == false; }));
      save->forceActiveFocus(Qt::TabFocusReason);
      QTest::keyClick(window, Qt::Key_Return);
      startedIn = overlay;
    } else {
      // The Menu key opens the context menu; its third row (the second for a video) saves as.
      startedIn = root->findChild<QQuickItem*>(entry == QLatin1String("chat video") ? QStringLiteral("video") : QStringLiteral("goodImage"));
      startedIn->forceActiveFocus(Qt::TabFocusReason);
      QTest::keyClick(window, Qt::Key_Menu);
      for (int i = 0; i < (entry == QLatin1String("chat video") ? 2 : 3); ++i) QTest::keyClick(window, Qt::Key_Down);
      QTest::keyClick(window, Qt::Key_Return);
    }
    // Into "Снимки" by its row, back to the name, a new name, Return. A
    // place that cannot be written: a folder of the kernel's, typed as a path.
    QObject* dialog = nullptr;
    QVERIFY(test::spinUntil([&] { return (dialog = openSaveDialog(root.get())); }));
    QSignalSpy chosen(dialog, SIGNAL(saved(QString)));
    QVERIFY(test::saveIntoTheSubfolder(window, writable ? QStringLiteral("копия") : QStringLiteral("/proc/копия")));

    // The file the save was asked to write: the name typed, in "Снимки" or
    // where the typed path points, with the picture's type added.
    const bool isVideo = entry == QLatin1String("chat video");
    const QString extension = isVideo ? QString() : QStringLiteral(".png");
    const QString written = folder.filePath(QStringLiteral("Снимки/копия") + extension);
    const QString target = writable ? written : QStringLiteral("/proc/копия") + extension;
    QVERIFY(test::spinUntil([&] { return chosen.count() == 1; }));
    QCOMPARE(chosen.at(0).at(0).toString(), target);
    QQuickItem* toast = nullptr;
    QVERIFY(test::spinUntil([&] {
      toast = test::findItem(startedIn, QStringLiteral("saveToast"));
      return toast && toast->isVisible();
    }));
    if (writable) {
      QCOMPARE(toast->property("text").toString(), QStringLiteral("Сохранено"));
      QFile file(written);
      QVERIFY(file.open(QIODevice::ReadOnly));
      QCOMPARE(file.readAll(), isVideo ? videoBytes() : picture());
      return;
    }
    QVERIFY2(toast->property("text").toString().startsWith(QStringLiteral("Не удалось сохранить файл")),
             qPrintable(toast->property("text").toString()));
    // Nothing at the place typed, nor in the folder the dialog showed instead.
    QVERIFY(!QFile::exists(target));
    QVERIFY(!QFile::exists(written));
    QVERIFY2(logged.filter(QStringLiteral("❌ [ImageSaver] The file could not be written")).size() == 1,
             qPrintable(logged.join(u'\n')));
  }

  // The viewer's «Сохранить» of a video proposes the link's name as a file
  // name from outside and offers the video's own type first: keeping the
  // proposal writes the video under it ("clip.avi", never "clip.avi.mp4").
  void theViewersVideoSheetKeepsTheVideosType_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("saved");
    QTest::newRow("AVI") << "/v/clip.avi" << "clip.avi" << "AVI (*.avi)" << "clip.avi";
    QTest::newRow("MPEG-4") << "/v/clip.mp4" << "clip.mp4" << "MPEG-4 (*.mp4)" << "clip.mp4";
    QTest::newRow("no extension") << "/v/clip" << "clip" << "MPEG-4 (*.mp4)" << "clip.mp4";
    QTest::newRow("an escaped line break") << "/v/-rf%0Aline.mp4" << "-rfline.mp4" << "MPEG-4 (*.mp4)" << "-rfline.mp4";
  }
  void theViewersVideoSheetKeepsTheVideosType() {
    QFETCH(QString, path);
    QFETCH(QString, proposed);
    QFETCH(QString, type);
    QFETCH(QString, saved);
    ImageViewerState::shared().dismiss();
    QTemporaryDir folder;
    FileDialogPlaces::shared().remember(QUrl::fromLocalFile(folder.path()), true);
    QQmlEngine engine;
    std::unique_ptr<QObject> root = loadScene(engine, "/v/clip.mp4");
    QVERIFY(root);
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->requestActivate();
    QVERIFY(QTest::qWaitFor([&] { return window->isActive(); }));

    ImageViewerState::shared().showVideo(QUrl(server_.origin().toString() + path));
    QQuickItem* overlay = nullptr;
    QVERIFY(test::spinUntil([&] { return (overlay = root->findChild<QQuickItem*>(QStringLiteral("imageViewerOverlay"))); }));
    QQuickItem* save = test::findItem(overlay, QStringLiteral("saveButton"));
    QVERIFY(test::spinUntil([&] { return save->property("disabled") == false; }));
    save->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Return);
    QQuickItem* nameField = nullptr;
    QVERIFY(test::spinUntil([&] {
      nameField = test::findInWindow(window, QStringLiteral("fileNameTextField"));
      return nameField && window->activeFocusItem() == nameField;
    }));
    QCOMPARE(nameField->property("text").toString(), proposed);
    QTest::keyClick(window, Qt::Key_Return);
    QObject* controller = overlay->property("controller").value<QObject*>();
    QVERIFY(test::spinUntil([&] { return QDir(folder.path()).entryList(QDir::Files).size() == 1; }));
    QVERIFY(test::spinUntil([&] { return !controller->property("isSaving").toBool(); }));
    QCOMPARE(controller->property("errorText").toString(), QString());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{saved});
    QFile file(folder.filePath(saved));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), videoBytes());
    QObject* sheet = overlay->findChild<QObject*>(QStringLiteral("videoSaveDialog"));
    QVERIFY(sheet);
    QCOMPARE(sheet->property("nameFilters").toStringList().value(0), type);
    ImageViewerState::shared().dismiss();
  }

  // The save sheet of a chat picture lies over the chat: clicks on its rows
  // act in the sheet and open no viewer beneath it.
  void saveSheetRowsOverTheChat() {
    ImageViewerState::shared().dismiss();
    QTemporaryDir folder;
    QVERIFY(test::prepareSaveFolder(folder, QStringLiteral("старый.png"), picture()));
    QQmlEngine engine;
    std::unique_ptr<QObject> root = loadScene(engine, "/v/clip.mp4");
    QVERIFY(root);
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    // Small enough for the sheet's rows to lie over the picture.
    window->resize(700, 520);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->requestActivate();
    QVERIFY(QTest::qWaitFor([&] { return window->isActive(); }));
    auto* good = root->findChild<QQuickItem*>(QStringLiteral("goodImage"));
    QVERIFY(test::spinUntil([&] { return good->property("loader").value<QObject*>()->property("hasImage").toBool(); }));
    good->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Menu);
    for (int i = 0; i < 3; ++i) QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Return);
    const std::optional<QPoint> fileRow = test::clickTheSaveDialogsRows(window, QStringLiteral("старый.png"));
    QVERIFY(fileRow);
    QVERIFY(good->contains(good->mapFromScene(*fileRow)));
    test::deliverQueued();
    QVERIFY(!ImageViewerState::shared().isPresented());
    // The sheet gone, the same click lands on the picture and opens the viewer.
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(test::spinUntil([&] {
      QQuickItem* files = test::findInWindow(window, QStringLiteral("saveDialogFiles"));
      return !files || !files->isVisible();
    }));
    QTest::mouseClick(window, Qt::LeftButton, {}, *fileRow);
    QVERIFY(test::spinUntil([] { return ImageViewerState::shared().isPresented(); }));
    ImageViewerState::shared().dismiss();
  }

 private:
  // The scene over the stand-in, its video at `videoPath`; none (its error
  // said) when it does not load.
  std::unique_ptr<QObject> loadScene(QQmlEngine& engine, const char* videoPath) {
    engine.rootContext()->setContextProperty(QStringLiteral("goodUrl"), server_.origin().toString() + "/img/good.png");
    engine.rootContext()->setContextProperty(QStringLiteral("badUrl"), server_.origin().toString() + "/img/missing.png");
    engine.rootContext()->setContextProperty(QStringLiteral("videoUrl"), server_.origin().toString() + QLatin1String(videoPath));
    QQmlComponent component(&engine);
    component.setData(kScene, QUrl(QStringLiteral("qrc:/tst/MediaScene.qml")));
    std::unique_ptr<QObject> root(component.create());
    if (!root) qWarning() << component.errorString();
    return root;
  }
  static QByteArray videoBytes() { return QByteArray("a video's bytes, as the host sent them"); }
  standin::StandInServer server_;
};

int main(int argc, char** argv) {
  zorva::test::isolateUserFolders();
  qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  QGuiApplication app(argc, argv);
  MediaViewsTest tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return zorva::test::runTests(tc, argc, argv);
}
#include "tst_media_views.moc"
