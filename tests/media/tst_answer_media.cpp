// What an answer may load, against a loopback host: a huge picture linked
// many times stays bounded in memory and is fetched once per link; a host
// that never answers ends in the failure tile; a video that trickles in gets
// its poster from its first part and plays in the viewer before its download
// ends, while the media file cache fills.
#include "support/TestSupport.h"
#include "StandInServer.h"
#include "media/ImageStore.h"
#include "media/MediaCaches.h"
#include "mediaviewmodel/ImageViewer.h"
#include "support/QuickTestSupport.h"
#include "support/TestVideo.h"
#include "support/WebEngineTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#define ZORVA_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORVA_TEST_ASAN 1
#endif
#endif
#ifdef ZORVA_TEST_ASAN
#include <sanitizer/allocator_interface.h>
#endif

#include "../../qml/Media/VideoPlayback.h"
#include "../../qml/Media/VideoPoster.h"

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ContentPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MediaPlugin)

using namespace zorva;
using namespace std::chrono_literals;

namespace {

const char* const kScene = R"QML(
import QtQuick
import Zorva.Ui
import Zorva.Content
import Zorva.Media
Window {
    width: 900; height: 800; visible: true
    color: ZorvaColor.background
    property alias answer: answer
    Flickable {
        anchors.fill: parent
        contentHeight: column.height
        Column {
            id: column
            width: 860; x: 20
            MarkdownView { id: answer; objectName: "answer"; width: parent.width; text: answerText }
            VideoAttachmentView { objectName: "video"; width: parent.width; url: videoUrl }
            VideoAttachmentView { objectName: "silentVideo"; width: parent.width; url: silentVideoUrl }
        }
    }
    Loader {
        objectName: "viewerLoader"
        anchors.fill: parent
        active: ImageViewer.state.isPresented
        sourceComponent: ImageViewerOverlay { }
    }
}
)QML";

QByteArray hugePng() {
  QImage image(5000, 5000, QImage::Format_RGB32);
  image.fill(QColor(40, 120, 200));
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return out;
}

// The memory the process holds. Under AddressSanitizer what is freed waits in
// its quarantine (256 MB by default) before it is reused, and resident size
// counts that too, so a picture decoded and let go would weigh as one kept:
// there the sanitizer's allocator tells what the program holds, which is what
// the bound is about.
qint64 heldBytes() {
#ifdef ZORVA_TEST_ASAN
  return qint64(__sanitizer_get_current_allocated_bytes());
#else
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
  return 0;
#endif
}

// Rows made by a Repeater are items of the scene, not children of its objects.
void collect(QQuickItem* from, const QString& name, QList<QQuickItem*>& out) {
  for (QQuickItem* child : from->childItems()) {
    if (child->objectName() == name) out.append(child);
    collect(child, name, out);
  }
}

}  // namespace

class AnswerMediaTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(server_.listen());
    const QByteArray png = hugePng();
    server_.page("GET", QStringLiteral("/huge.png"), [png](const standin::RecordedRequest&) {
      return standin::Reply::text(png, 200, "image/png");
    });
    for (const QString& path : {QStringLiteral("/hang.png"), QStringLiteral("/hang.mp4")})
      server_.page("GET", path, [](const standin::RecordedRequest&) {
        standin::Reply r;
        r.hang = true;
        return r;
      });
    video_ = test::makeTestMp4(QSize(240, 320), 60, 10);
    server_.page("GET", QStringLiteral("/clip.mp4"), [this](const standin::RecordedRequest& request) {
      standin::Reply r = standin::Reply::text(video_, 200, "video/mp4");
      if (!request.header("Range").isEmpty()) {
        // The poster's first part, and never the rest.
        r.stallAfterBytes = int(video_.size() / 2);
        return r;
      }
      r.trickleBytes = 16 * 1024;
      r.trickleIntervalMs = 100;
      return r;
    });
    // Hosts that never answer are given up on after a second, not thirty.
    ImageCache::shared().store().setTransferLimits(TransferLimits{1000ms, 0ms, 64LL * 1024 * 1024});
    MediaFileCache::shared().setIdleLimit(1000ms);
    mediaviews::VideoPoster::setIdleLimit(1000ms);
  }

  void hugePicturesStayBoundedAndSilentHostsFail();
  void timelineTimes_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << qint64(0) << "0:00";
    QTest::newRow("under a second") << qint64(999) << "0:00";
    QTest::newRow("seconds") << qint64(7500) << "0:07";
    QTest::newRow("minutes") << qint64(65000) << "1:05";
    QTest::newRow("past an hour") << qint64(3723000) << "1:02:03";
    QTest::newRow("negative") << qint64(-5) << "0:00";
  }
  void timelineTimes() {
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(mediaviews::VideoPlayback::formatTime(ms), text);
  }
  void trickledVideoPlaysBeforeItArrives();
  void silentVideoHostEndsInPlainTile();

 private:
  std::unique_ptr<QObject> scene(const QString& answer, const QString& video, const QString& silentVideo) {
    engine_ = std::make_unique<QQmlEngine>();
    engine_->rootContext()->setContextProperty(QStringLiteral("answerText"), answer);
    engine_->rootContext()->setContextProperty(QStringLiteral("videoUrl"), video);
    engine_->rootContext()->setContextProperty(QStringLiteral("silentVideoUrl"), silentVideo);
    QQmlComponent component(engine_.get());
    component.setData(kScene, QUrl(QStringLiteral("qrc:/tst/AnswerMedia.qml")));
    std::unique_ptr<QObject> root(component.create());
    if (!root) qWarning() << component.errorString();
    return root;
  }
  QString link(const QString& path) const { return server_.origin().toString() + path; }

  standin::StandInServer server_;
  QByteArray video_;
  std::unique_ptr<QQmlEngine> engine_;
};

// Twelve links to a 5000 × 5000 picture (four addresses, each three times)
// and one to a host that never answers: one request per address, every
// picture kept no larger than it is shown, memory far below the 100 MB a
// single full decode takes; the silent host ends in the failure tile.
void AnswerMediaTest::hugePicturesStayBoundedAndSilentHostsFail() {
  QString answer = QStringLiteral("Картинки:\n\n![Нет](%1)\n\n").arg(link(QStringLiteral("/hang.png")));
  for (int i = 0; i < 12; ++i) answer += QStringLiteral("![Снимок](%1?n=%2)\n\n").arg(link(QStringLiteral("/huge.png"))).arg(i % 4);
  answer += QStringLiteral("Конец.");
  auto root = scene(answer, QString(), QString());
  QVERIFY(root);
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  QVERIFY(QTest::qWaitForWindowExposed(window));
  const qint64 before = heldBytes();

  QList<QQuickItem*> views;
  QVERIFY2(test::spinUntil([&] {
             views.clear();
             collect(window->contentItem(), QStringLiteral("imageAttachment"), views);
             return views.size() == 13;
           }),
           qPrintable(QString::number(views.size())));
  QList<QObject*> loaders;
  for (QQuickItem* v : views) loaders.append(v->property("loader").value<QObject*>());
  QVERIFY(test::spinUntil([&] {
    int done = 0;
    for (QObject* l : loaders) done += l->property("hasImage").toBool() || l->property("failed").toBool();
    return done == 13;
  }, 30000));
  QCOMPARE(server_.requestsTo(QStringLiteral("/huge.png")).size(), 4);
  QVERIFY(test::settleAtRest(window));
  QVERIFY(test::saveScreenshot(window, test::screenshotDir(), QStringLiteral("answer-images")));
  const qint64 grown = heldBytes() - before;
  QVERIFY2(grown < 200LL * 1024 * 1024, qPrintable(QStringLiteral("grew by %1 MB").arg(grown >> 20)));

  ImageStore& store = ImageCache::shared().store();
  QVERIFY(store.memory().totalCost() <= store.options().costLimit);
  int shown = 0;
  for (int i = 1; i < views.size(); ++i) {
    const QImage image = loaders.at(i)->property("image").value<QImage>();
    const QSize bound = loaders.at(i)->property("maxPixelSize").toSize();
    if (image.isNull()) continue;
    ++shown;
    QVERIFY(image.width() <= bound.width() && image.height() <= bound.height());
    // The store keeps the viewer's size, never the original.
    QVERIFY(loaders.at(i)->property("url").toUrl().toString().contains(QStringLiteral("/huge.png")));
    const QImage largest = [&] {
      QImage out;
      QMetaObject::invokeMethod(loaders.at(i), "largestImage", Q_RETURN_ARG(QImage, out));
      return out;
    }();
    QVERIFY(largest.width() <= 2048 && largest.height() <= 2048);
    // Shown at its own ratio (square), at most 450 high.
    QVERIFY(views.at(i)->height() <= 450);
  }
  QCOMPARE(shown, 12);

  // The silent host: the failure tile with its text, no picture, nothing to open.
  QQuickItem* silent = views.first();
  QVERIFY(loaders.first()->property("failed").toBool());
  QQuickItem* tile = silent->findChild<QQuickItem*>(QStringLiteral("failureTile"));
  QVERIFY(tile && tile->isVisible());
  QVERIFY(!silent->findChild<QQuickItem*>(QStringLiteral("skeleton"))->isVisible());

  // A picture of the answer opens the viewer, with the store's larger copy.
  ImageViewerState::shared().dismiss();
  QMetaObject::invokeMethod(silent, "open");
  QVERIFY(!ImageViewerState::shared().isPresented());
  QMetaObject::invokeMethod(views.at(1), "open");
  QVERIFY(ImageViewerState::shared().isPresented());
  QVERIFY(ImageViewerState::shared().image().width() > loaders.at(1)->property("image").value<QImage>().width());
  ImageViewerState::shared().dismiss();
}

// A portrait video trickling in at 160 KB/s (about ten seconds in all): the
// poster comes from its first part, asked for as a range, long before the
// end; the viewer plays from the web address while the cache fills, with a
// timeline; once all is in, the cache holds the file.
void AnswerMediaTest::trickledVideoPlaysBeforeItArrives() {
  const QUrl url(link(QStringLiteral("/clip.mp4")));
  QVERIFY(MediaFileCache::shared().cachedFilePath(url).isEmpty());
  // The poster's download only stalls after its half of the file: it is not
  // given up on while the picture is made.
  mediaviews::VideoPoster::setIdleLimit(30s);
  const auto restoreIdle = qScopeGuard([] { mediaviews::VideoPoster::setIdleLimit(1000ms); });
  auto root = scene(QStringLiteral("Видео ниже."), url.toString(), QString());
  QVERIFY(root);
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  QVERIFY(QTest::qWaitForWindowExposed(window));
  auto* view = root->findChild<QQuickItem*>(QStringLiteral("video"));
  QObject* poster = view->property("poster").value<QObject*>();
  // Half the file is all the poster's request ever gets.
  QVERIFY(test::spinUntil([&] { return poster->property("hasThumbnail").toBool(); }, 20000));
  QCOMPARE(poster->property("aspectRatio").toDouble(), 0.75);
  QCOMPARE(qRound(view->height()), 450);  // portrait: at most 450 high
  const QList<standin::RecordedRequest> asked = server_.requests();
  QVERIFY(std::any_of(asked.begin(), asked.end(), [](const standin::RecordedRequest& r) {
    return r.path == QStringLiteral("/clip.mp4") && r.header("Range").startsWith("bytes=0-");
  }));
  QVERIFY(MediaFileCache::shared().cachedFilePath(url).isEmpty());
  QVERIFY(test::saveScreenshot(window, test::screenshotDir(), QStringLiteral("video-poster-streamed")));

  // The viewer: playing, the clock moving, while most of the file is still on its way.
  QTest::mouseClick(window, Qt::LeftButton, {}, view->mapToScene(QPointF(40, 40)).toPoint());
  QVERIFY(ImageViewerState::shared().isPresented());
  QVERIFY(ImageViewerState::shared().isVideo());
  mediaviews::VideoPlayback* playback = nullptr;
  QVERIFY(test::spinUntil([&] { return (playback = root->findChild<mediaviews::VideoPlayback*>(QStringLiteral("videoPlayback"))) != nullptr; }));
  QVERIFY(test::spinUntil([&] { return playback->playing() && playback->position() > 0; }, 8000));
  QVERIFY2(playback->receivedFraction() < 0.9, qPrintable(QString::number(playback->receivedFraction())));
  QCOMPARE(playback->duration(), 6000);
  QVERIFY(root->findChild<QQuickItem*>(QStringLiteral("videoTimeline"))->isVisible());
  QVERIFY(playback->timeText().endsWith(QStringLiteral(" / 0:06")));
  QVERIFY(!playback->failed());
  QVERIFY(test::settleAtRest(window));
  QVERIFY(test::saveScreenshot(window, test::screenshotDir(), QStringLiteral("video-viewer-streaming")));

  // The cache fills behind it.
  QVERIFY(test::spinUntil([&] { return !MediaFileCache::shared().cachedFilePath(url).isEmpty(); }, 20000));
  QCOMPARE(QFileInfo(MediaFileCache::shared().cachedFilePath(url)).size(), video_.size());
  QVERIFY(test::spinUntil([&] { return playback->receivedFraction() == 1.0; }));
  ImageViewerState::shared().dismiss();
  // The overlay goes by a deferred delete, which wants a real event loop.
  QTRY_VERIFY(root->findChild<QQuickItem*>(QStringLiteral("imageViewerOverlay")) == nullptr);
}

// A video host that never answers: the poster gives up on idle time and
// leaves the plain 16:9 tile; the viewer says it could not load the video.
void AnswerMediaTest::silentVideoHostEndsInPlainTile() {
  const QUrl url(link(QStringLiteral("/hang.mp4")));
  auto root = scene(QStringLiteral("Видео."), QString(), url.toString());
  QVERIFY(root);
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  QVERIFY(QTest::qWaitForWindowExposed(window));
  auto* view = root->findChild<QQuickItem*>(QStringLiteral("silentVideo"));
  QObject* poster = view->property("poster").value<QObject*>();
  QVERIFY(test::spinUntil([&] { return poster->property("finished").toBool(); }, 8000));
  QVERIFY(!poster->property("hasThumbnail").toBool());
  QCOMPARE(qRound(view->height()), qRound(860.0 * 9 / 16 > 450 ? 450 : 860.0 * 9 / 16));

  ImageViewerState::shared().showVideo(url);
  mediaviews::VideoPlayback* playback = nullptr;
  QVERIFY(test::spinUntil([&] { return (playback = root->findChild<mediaviews::VideoPlayback*>(QStringLiteral("videoPlayback"))) != nullptr; }));
  QVERIFY(test::spinUntil([&] { return playback->failed(); }, 8000));
  QVERIFY(root->findChild<QQuickItem*>(QStringLiteral("videoFailed"))->isVisible());
  ImageViewerState::shared().dismiss();
  // The overlay goes by a deferred delete, which wants a real event loop.
  QTRY_VERIFY(root->findChild<QQuickItem*>(QStringLiteral("imageViewerOverlay")) == nullptr);
}

ZORVA_WEBENGINE_SANITIZER_OPTIONS

int main(int argc, char** argv) {
  zorva::test::isolateUserFolders();
  // Videos play through FFmpeg, as in the app.
  qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  zorva::test::prepareWebEngine();
  QGuiApplication app(argc, argv);
  AnswerMediaTest tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return zorva::test::runTests(tc, argc, argv);
}

#include "tst_answer_media.moc"
