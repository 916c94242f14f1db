// The media section and the mini player shown offscreen over the demo
// gallery of the stand-in, in light and dark and at the size the main
// window's minimum leaves them (screenshots in build/screenshots): the three
// tabs, the empty state, the grids and the music list, and their keyboard
// use (tab pills, grid cells, player controls, Escape closes the playlist).
#include "MediaServiceStandIn.h"
#include "StandInServer.h"
#include "api/APIClient.h"
#include "cache/DataCacheManager.h"
#include "media/ImageSaver.h"
#include "media/MediaCaches.h"
#include "media/MediaService.h"
#include "media/ImageStore.h"
#include "mediaviewmodel/ImageViewer.h"
#include "mediaviewmodel/MediaPrefetchService.h"
#include "mediaviewmodel/MediaViewModel.h"
#include "mediaviewmodel/MusicPlaybackController.h"
#include "platform/AppInfo.h"
#include "platform/Appearance.h"
#include "platform/FileDialogPlaces.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "support/PointerProbe.h"
#include "support/QuickTestSupport.h"
#include "support/SaveDialogDriver.h"
#include "support/TestSupport.h"

#include "../chat/ChatTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Drives the media section, the mini player and the full-window viewer with synthetic keys and
// pointer events and checks what the QML items and the C++ singletons report. One local server,
// client, service and cache are built in initTestCase and shared by the tests, while a test that
// shows the section makes its own view model first and then a QML engine that loads one of the
// scene strings. Loading, decoding and animations run on the event loop, so results that take time
// are polled with spinUntil. The viewer state, the music controller, the forced appearance and the
// organization key are process-wide, so tests set them up before use or put them back when done.
// ViewerScene bundles that setup for tests that need distinct files or the viewer overlay.
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MediaPlugin)

using namespace zorva;

namespace {

// The view model is a required property, so it has to be handed over with setInitialProperties
// before loadData; without it the window is not created and rootObjects stays empty. The player's
// visibility is bound to the shared controller, so play() and stop() from C++ show and hide it.
const char* const kScene = R"QML(
import QtQuick
import Zorva.Ui
import Zorva.Media
Window {
    id: win
    required property QtObject viewModel
    width: 900; height: 640; visible: true
    color: ZorvaColor.background
    MediaSection { objectName: "section"; anchors.fill: parent; viewModel: win.viewModel; focus: true }
    FloatingMusicPlayer {
        objectName: "miniPlayer"
        anchors.top: parent.top; anchors.right: parent.right
        anchors.topMargin: 54; anchors.rightMargin: 18
        visible: MusicPlayback.controller.isVisible
    }
}
)QML";

// The section as the main window holds it: gone while another section shows.
const char* const kHostedScene = R"QML(
import QtQuick
import Zorva.Ui
import Zorva.Media
Window {
    id: win
    required property QtObject viewModel
    property bool sectionShown: true
    width: 900; height: 640; visible: true
    color: ZorvaColor.background
    Loader {
        anchors.fill: parent
        active: win.sectionShown
        sourceComponent: Component { MediaSection { viewModel: win.viewModel } }
    }
}
)QML";

// The section with the mini player and the full-window viewer over it, as
// the main window holds them.
const char* const kViewerScene = R"QML(
import QtQuick
import Zorva.Ui
import Zorva.Media
Window {
    id: win
    required property QtObject viewModel
    width: 900; height: 640; visible: true
    color: ZorvaColor.background
    MediaSection { anchors.fill: parent; viewModel: win.viewModel; focus: true }
    FloatingMusicPlayer {
        anchors.top: parent.top; anchors.right: parent.right
        anchors.topMargin: 54; anchors.rightMargin: 18
        visible: MusicPlayback.controller.isVisible
    }
    Loader {
        objectName: "viewerLoader"
        anchors.fill: parent
        active: ImageViewer.state.isPresented
        sourceComponent: ImageViewerOverlay { }
    }
}
)QML";

// Makes no sound and reports nothing back, so the play state, index and time that the tests read
// are the controller's own bookkeeping.
class FakePlayer : public MusicPlayer {
 public:
  void play() override {}
  void pause() override {}
  void seek(double) override {}
};

}  // namespace

class MediaSectionTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(server_.listen());
    media_ = std::make_unique<standin::MediaServiceStandIn>(server_);
    standin::MediaServiceStandIn::installDemoGallery(server_, *media_);
    client_ = std::make_unique<APIClient>(AppInfo(QJsonObject{{QStringLiteral("ZorvaAPIBaseURL"), server_.apiBaseURL()}}),
                                          SecretStore::system(), UserDefaults::standard());
    client_->setAuthToken(QStringLiteral("token"));
    service_ = std::make_unique<MediaService>(*client_);
    cache_ = std::make_unique<DataCacheManager>(UserDefaults::standard(), Clock::system());
    // The factory sits on the shared controller and stays for all later tests, so a track played
    // anywhere in this class gets a FakePlayer whatever its source.
    MusicPlaybackController::shared().setPlayerFactory(
        [](const MusicPlayer::Source&) -> std::unique_ptr<MusicPlayer> { return std::make_unique<FakePlayer>(); });
  }

  // The width decides the cell size checked below: 900 gives floor(872 / 3) = 290 and 540 gives
  // floor(512 / 3) = 170.
  void section_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("size");
    QTest::newRow("light") << false << QSize(900, 640);
    QTest::newRow("dark") << true << QSize(900, 640);
    QTest::newRow("minimum") << false << QSize(540, 556);
  }
  // One long walk through the three tabs and the player in a single window. The steps build on
  // each other: the focus, current index and playing track left by one are the starting point of
  // the next, so a step put in between must leave them as it found them.
  void section() {
    QFETCH(bool, dark);
    QFETCH(QSize, size);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const QString shots = test::screenshotDir();
    Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    // Cached lists, an open viewer or a playing track could be left over from the row before.
    // Clearing them makes the view model fetch the gallery afresh and the window start with no
    // player card.
    cache_->clearAll();
    ImageViewerState::shared().dismiss();
    MusicPlaybackController::shared().stop();
    // Declared before the engine, so the engine and the items bound to the view model are
    // destroyed first. The other tests that build a scene keep the same order.
    auto vm = makeViewModel();
    QQmlApplicationEngine engine;
    engine.setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(vm.get())}});
    engine.loadData(kScene);
    QVERIFY(!engine.rootObjects().isEmpty());
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    window->resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Key events and active focus depend on the window being active, so the keyboard steps wait
    // for that and not just for exposure.
    window->requestActivate();
    QVERIFY(QTest::qWaitFor([&] { return window->isActive(); }));

    // Images: the header, then seven squares in rows of three.
    QVERIFY(test::spinUntil([&] { return vm->userMusicTracks().size() == 3 && !vm->isLoading(); }));
    auto* grid = test::findInWindow(window, QStringLiteral("imageGrid"));
    QVERIFY(grid);
    QCOMPARE(grid->property("count").toInt(), 7);
    auto* title = test::findInWindow(window, QStringLiteral("sectionTitle"));
    QCOMPARE(title->property("text").toString(), QStringLiteral("Мои изображения"));
    // Plain text means that markup in a title would be shown as typed and not interpreted.
    QCOMPARE(title->property("textFormat").toInt(), int(Qt::PlainText));
    const double cell = grid->property("cellWidth").toDouble();
    QCOMPARE(cell, std::floor((size.width() - 28) / 3.0));
    // Pictures arrive and decode after the cells exist, so the lookup is repeated on every pass
    // and does not hold on to an item from the first.
    QVERIFY(test::spinUntil([&] {
      auto* picture = test::findInWindow(window, QStringLiteral("picture"));
      return picture && picture->isVisible();
    }, 8000));
    QVERIFY(test::settleAtRest(window));  // the cells' pop-in, and their pictures
    QVERIFY(test::saveScreenshot(window, shots, QStringLiteral("media-images-%1").arg(tag)));

    // Keyboard: Tab reaches the pills, the arrows switch tabs.
    auto* firstPill = test::findInWindow(window, QStringLiteral("tab_0"));
    firstPill->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Right);
    // The key is handled within keyClick, so the selected tab can be read at once. The grid that
    // follows from it is built in its own time and is waited for.
    QCOMPARE(vm->selectedTab(), MediaViewModel::MediaTab::Videos);
    QVERIFY(test::spinUntil([&] { return test::findInWindow(window, QStringLiteral("videoGrid")) != nullptr; }));
    // The search starts at the video grid because cells of the image grid use the name "picture"
    // too, and a window-wide search could find one of those while the tabs change over.
    QVERIFY(test::spinUntil([&] {
      auto* videoGrid = test::findInWindow(window, QStringLiteral("videoGrid"));
      auto* picture = videoGrid ? test::findItem(videoGrid, QStringLiteral("picture")) : nullptr;
      return picture && picture->isVisible();
    }, 15000));
    QVERIFY(test::findInWindow(window, QStringLiteral("playBadge"))->isVisible());
    QVERIFY(test::settleAtRest(window));
    QVERIFY(test::saveScreenshot(window, shots, QStringLiteral("media-videos-%1").arg(tag)));
    // The frame on screen should have come through the thumbnail cache, so the first video's link
    // must now give an image from memory.
    QVERIFY(!VideoThumbnailCache::shared().memoryImage(vm->userVideos().first()).isNull());

    QTest::keyClick(window, Qt::Key_Left);
    QCOMPARE(vm->selectedTab(), MediaViewModel::MediaTab::Images);
    // Tab into the grid: arrows move the current cell, Return opens it.
    QTest::keyClick(window, Qt::Key_Tab);
    QVERIFY(test::spinUntil([&] { return test::findInWindow(window, QStringLiteral("imageGrid")) != nullptr; }));
    // Looked up again: the trip to the videos and back may have replaced the grid, and the pointer
    // taken earlier could refer to a destroyed item.
    grid = test::findInWindow(window, QStringLiteral("imageGrid"));
    // What is tested from here on is the arrows inside the grid, so if Tab stopped at some other
    // item the focus is put on the grid directly.
    if (!grid->hasActiveFocus()) grid->forceActiveFocus(Qt::TabFocusReason);
    QVERIFY(grid->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_Right);
    QTest::keyClick(window, Qt::Key_Down);
    // From cell 0, Right goes to 1 and Down adds a row of three, giving 4. The menu, save and
    // viewer steps below all act on this cell.
    QCOMPARE(grid->property("currentIndex").toInt(), 4);
    // The Menu key opens the current cell's menu; Escape closes it.
    QTest::keyClick(window, Qt::Key_Menu);
    // The grid's delegate is a box around the real cell, which it exposes as its "cell" property.
    // The menu state is on the cell, not on the box.
    auto* current = grid->property("currentItem").value<QQuickItem*>();
    QObject* cellItem = current->property("cell").value<QObject*>();
    QVERIFY(test::spinUntil([&] { return cellItem->property("menuOpen").toBool(); }));
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(test::spinUntil([&] { return !cellItem->property("menuOpen").toBool(); }));
    // One row is enough for the file names, which do not depend on the appearance or the window
    // size.
    if (tag == QLatin1String("light")) {
      // "Сохранить в Загрузки" twice: a cleaned PNG name, then a free one beside it, never a replacement.
      const QString downloads = ImageSaver::downloadsFolder();
      // A file left by an earlier run would already hold image-5.png and shift both expected names
      // by one, so the folder is removed first.
      QDir(downloads).removeRecursively();
      auto* menu = cellItem->findChild<QObject*>(QStringLiteral("cellMenu"));
      QVERIFY(menu);
      QQuickItem* saveItem = nullptr;
      // Fetched by position and then checked by its text, so a reordered menu fails here and does
      // not trigger some other action.
      QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, saveItem), Q_ARG(int, 1));
      QVERIFY(saveItem);
      QCOMPARE(saveItem->property("text").toString(), QStringLiteral("Сохранить в Загрузки"));
      // The menu was closed with Escape above, so the item's signal is emitted directly. This runs
      // the save handler without opening the menu again.
      QMetaObject::invokeMethod(saveItem, "triggered");
      QVERIFY(test::spinUntil([&] { return QFile::exists(downloads + QStringLiteral("/image-5.png")); }));
      QMetaObject::invokeMethod(saveItem, "triggered");
      QVERIFY(test::spinUntil([&] { return QFile::exists(downloads + QStringLiteral("/image-5 (1).png")); }));
      // The toast belongs to the cell that saved, so it is searched for under the current box and
      // not in the whole window.
      auto* toast = test::findItem(current, QStringLiteral("saveToast"));
      QVERIFY(toast && toast->isVisible());
      QCOMPARE(toast->property("text").toString(), QStringLiteral("Сохранено"));
    }
    // Return must reach the grid, and the menu and save steps may have left the focus elsewhere.
    grid->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(test::spinUntil([] { return ImageViewerState::shared().isPresented(); }));
    // The gallery holds the full list of seven and opens at the grid's current cell, so the arrows
    // in the viewer can go both ways from 4.
    QCOMPARE(ImageViewerState::shared().currentIndex(), 4);
    QCOMPARE(ImageViewerState::shared().galleryURLs().size(), 7);
    // The state is shared and outlives this window, so it is closed here, before the music steps.
    ImageViewerState::shared().dismiss();

    // Music: rows, Return plays the list from the current row.
    vm->setSelectedTab(MediaViewModel::MediaTab::Music);
    QVERIFY(test::spinUntil([&] { return test::findInWindow(window, QStringLiteral("musicList")) != nullptr; }));
    auto* list = test::findInWindow(window, QStringLiteral("musicList"));
    list->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Return);
    MusicPlaybackController& player = MusicPlaybackController::shared();
    QVERIFY(player.isVisible());
    // The list starts on row 0, Down moves to 1, and Return plays from there with the whole list
    // queued. The counter on the card counts from one, hence "2 / 3" for index 1.
    QCOMPARE(player.currentIndex(), 1);
    QCOMPARE(player.trackCount(), 3);
    auto* mini = test::findInWindow(window, QStringLiteral("miniPlayer"));
    QVERIFY(mini->isVisible());
    QCOMPARE(mini->width(), 340.0);
    QCOMPARE(test::findItem(mini, QStringLiteral("playerTitle"))->property("text").toString(), QStringLiteral("Ночной город"));
    QCOMPARE(test::findItem(mini, QStringLiteral("playlistCounter"))->property("text").toString(), QStringLiteral("2 / 3"));
    // Nine seconds, shorter than the 15 second jump made below, which is why that jump ends at
    // 9.0.
    QCOMPARE(test::findItem(mini, QStringLiteral("durationText"))->property("text").toString(), QStringLiteral("0:09"));
    QVERIFY(test::settleAtRest(window));
    QVERIFY(test::saveScreenshot(window, shots, QStringLiteral("media-music-%1").arg(tag)));

    // The player's controls by keyboard.
    auto* play = test::findItem(mini, QStringLiteral("playPauseButton"));
    play->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Space);
    // Return started the track, so this first Space is a pause. The controller changes its state
    // itself, as the fake player's pause does nothing.
    QVERIFY(!player.isPlaying());
    QTest::keyClick(window, Qt::Key_Tab);  // forward 15 s
    // Fixes the Tab order from play to forward, then next, then playlist. Another control that
    // takes focus between them would send the following key presses to the wrong button.
    QCOMPARE(window->activeFocusItem()->objectName(), QStringLiteral("forwardButton"));
    QTest::keyClick(window, Qt::Key_Space);
    QCOMPARE(player.currentTime(), 9.0);  // clamped to the track's length
    QTest::keyClick(window, Qt::Key_Tab);  // next
    QTest::keyClick(window, Qt::Key_Return);
    // The track was paused at index 1, so this shows that the next button both moves to the last
    // of the three tracks and starts playing again.
    QCOMPARE(player.currentIndex(), 2);
    QVERIFY(player.isPlaying());
    QTest::keyClick(window, Qt::Key_Tab);  // the playlist
    QCOMPARE(window->activeFocusItem()->objectName(), QStringLiteral("playlistButton"));
    QTest::keyClick(window, Qt::Key_Space);
    QVERIFY(mini->property("showingPlaylist").toBool());
    QVERIFY(test::settleAtRest(window));
    QVERIFY(test::saveScreenshot(window, shots, QStringLiteral("media-player-playlist-%1").arg(tag)));
    // The popover opens with the playing row current, here 2, so one Up and Return choose row 1.
    QTest::keyClick(window, Qt::Key_Up);
    QTest::keyClick(window, Qt::Key_Return);  // choose a row: it plays and the popover closes
    QVERIFY(test::spinUntil([&] { return !mini->property("showingPlaylist").toBool(); }));
    QCOMPARE(player.currentIndex(), 1);
    QTest::keyClick(window, Qt::Key_Space);  // focus went back to the playlist button
    QVERIFY(mini->property("showingPlaylist").toBool());
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(test::spinUntil([&] { return !mini->property("showingPlaylist").toBool(); }));
    // Close stops the music and hides the card.
    test::click(test::findItem(mini, QStringLiteral("closeButton")));
    QVERIFY(!player.isVisible());
    QVERIFY(!mini->isVisible());
    // The forced scheme is process-wide, so it is handed back to the system before other tests
    // draw.
    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
  }

  // A click on a picture still on its way shows progress on its cell at
  // once and waits for the download the cell started (one per picture,
  // however many ask); the viewer opens when the picture comes, unless the
  // user has moved on by then.
  void pendingOpen_data() {
    // Names what the user does between the click and the picture's arrival; an empty text means
    // nothing at all.
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<int>("opensAt");  // -1: the viewer stays closed
    QTest::newRow("nothing: it opens") << "" << 0;
    QTest::newRow("tab switch") << "tab" << -1;
    QTest::newRow("section switch") << "section" << -1;
    QTest::newRow("another picture clicked") << "click" << 1;
    QTest::newRow("sign-out") << "sign-out" << -1;
  }
  // The server holds the three pictures behind a gate, so the click is sure to come while they are
  // still loading. The row's action follows, the pending index is checked, and then the gate is
  // opened to see whether the viewer appears.
  void pendingOpen() {
    QFETCH(QString, meanwhile);
    QFETCH(int, opensAt);
    // Gives each row its own account and paths. A picture already held in memory from an earlier
    // row would open at once, and requests from that row would spoil the counts.
    static int round = 0;
    const QString account = QStringLiteral("held%1").arg(++round);
    // Declared before the guard that opens it, so it still exists when the guard runs on the way
    // out, after the window and the view model have gone.
    standin::ReplyGate gate;
    // A row that fails lets its pictures go, so the next finds the connections free.
    const auto release = qScopeGuard([&gate] { gate.open(); });
    QStringList paths;
    QJsonArray images;
    for (int i = 0; i < 3; ++i) {
      const QString path = QStringLiteral("/held/%1/%2.png").arg(round).arg(i);
      const QByteArray bytes = test::pngBytes(QColor::fromHsv(i * 100, 200, 200), QSize(64, 64));
      // The reply is prepared at once but tied to the gate, so the request is already in the
      // server's log while its picture is still held back.
      server_.page("GET", path, [&gate, bytes](const standin::RecordedRequest&) {
        standin::Reply reply = standin::Reply::text(bytes, 200, "image/png");
        reply.gate = &gate;
        return reply;
      });
      paths.append(path);
      images.append(QJsonObject{{QStringLiteral("imageUrl"), server_.origin().toString() + path}});
    }
    // Lists are stored per account, so this one has three pictures and no videos or music,
    // whatever the demo gallery holds.
    media_->setItems(QStringLiteral("image_url"), images, account);
    media_->setItems(QStringLiteral("video_url"), QJsonArray{}, account);
    media_->setItems(QStringLiteral("music_url"), QJsonArray{}, account);
    // Selects the account whose lists the view model loads, so it has to be set before the view
    // model is made. It is removed at the end so that later tests get the demo gallery again.
    UserDefaults::standard().set(APIClient::currentOrganizationKey, account);
    // The server's log covers the whole run, so the count depends on paths used by this row alone.
    auto fetches = [&](const QString& path) {
      int n = 0;
      for (const auto& r : server_.requests())
        if (r.path == path) ++n;
      return n;
    };

    test::FakeClock viewerClock;
    // A viewer state of this test's own, passed in through the dependencies, so the checks do not
    // touch the shared one. It is declared before the view model, which points to it and so must
    // go first.
    ImageViewerState viewer(viewerClock);
    MediaViewModel::Dependencies deps;
    deps.service = service_.get();
    deps.cache = cache_.get();
    deps.viewer = &viewer;
    // Finishes at once, so no link is probed over the network.
    deps.probeVideo = [](QUrl) -> QCoro::Task<void> { co_return; };
    MediaViewModel vm(std::move(deps));
    QQmlApplicationEngine engine;
    engine.setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(&vm)}});
    engine.loadData(kHostedScene);
    QVERIFY(!engine.rootObjects().isEmpty());
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(test::spinUntil([&] {
      auto* grid = test::findInWindow(window, QStringLiteral("imageGrid"));
      return grid && grid->property("count").toInt() == 3;
    }));
    auto* grid = test::findInWindow(window, QStringLiteral("imageGrid"));
    // Gives null until the grid has built the delegate for that index, which is why the callers
    // poll for it before they keep the pointers.
    auto cellAt = [&](int index) {
      QQuickItem* box = nullptr;
      QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, box), Q_ARG(int, index));
      return box ? box->property("cell").value<QQuickItem*>() : nullptr;
    };
    QVERIFY(test::spinUntil([&] { return cellAt(0) && cellAt(1); }));
    QQuickItem* first = cellAt(0);
    QQuickItem* second = cellAt(1);
    // The pictures are on their way and held there.
    QVERIFY(test::spinUntil([&] { return fetches(paths.at(0)) == 1 && fetches(paths.at(1)) == 1; }));
    auto* firstProgress = test::findItem(first, QStringLiteral("openingProgress"));
    auto* secondProgress = test::findItem(second, QStringLiteral("openingProgress"));
    // A picture that is merely loading shows no progress of this kind; it takes a click.
    QVERIFY(!firstProgress->isVisible());

    test::click(first);
    // Read without waiting: the progress must be there as soon as the click has been handled.
    QVERIFY(firstProgress->isVisible());
    QCOMPARE(vm.openingIndex(), 0);
    if (meanwhile.isEmpty()) {
      // Once the grid has faded in and the cells popped in: the progress over the first.
      QVERIFY(test::spinUntil([&] {
        // These waits serve the screenshot alone, which would otherwise catch cells half faded in.
        return test::findInWindow(window, QStringLiteral("tabContent"))->opacity() == 1.0 && second->opacity() == 1.0;
      }));
      QVERIFY(test::saveScreenshot(window, test::screenshotDir(), QStringLiteral("media-opening")));
    }
    if (meanwhile == QLatin1String("tab")) {
      vm.setSelectedTab(MediaViewModel::MediaTab::Videos);
    } else if (meanwhile == QLatin1String("section")) {
      // The Loader drops the whole section while the view model lives on. The grid and cell
      // pointers taken above are no longer valid after this, so nothing below uses them.
      window->setProperty("sectionShown", false);
    } else if (meanwhile == QLatin1String("click")) {
      // The later click wins: the pending open moves to the second cell, and the first gives up
      // its progress.
      test::click(second);
      QVERIFY(secondProgress->isVisible());
      QVERIFY(!firstProgress->isVisible());
    } else if (meanwhile == QLatin1String("sign-out")) {
      // The sign-out is played by resetting the shared prefetch service, and the view model must
      // drop its pending open in response.
      MediaPrefetchService::shared().reset();
    }
    // Still 0 when nothing happened, 1 after the click on the second picture, and -1 once the open
    // was given up.
    QCOMPARE(vm.openingIndex(), meanwhile.isEmpty() ? 0 : meanwhile == QLatin1String("click") ? 1 : -1);
    QVERIFY(!viewer.isPresented());

    // The pictures come: every waiter has had its answer once the store holds them all.
    gate.open();
    ImageStore& store = ImageCacheManager::shared().store();
    // The rows that expect no viewer need this wait most. Checked before the pictures had landed,
    // a closed viewer would prove nothing, so the store must have no load left and hold all three.
    QVERIFY(test::spinUntil([&] {
      if (store.loadsInFlight() != 0) return false;
      for (const QString& path : paths)
        if (store.memoryImage(QUrl(server_.origin().toString() + path)).isNull()) return false;
      return true;
    }, 15000));
    // The open follows the picture's arrival by a turn of the event loop or so.
    if (opensAt >= 0) QVERIFY(test::spinUntil([&] { return viewer.isPresented(); }));
    QCOMPARE(viewer.isPresented(), opensAt >= 0);
    if (opensAt >= 0) {
      QCOMPARE(viewer.currentIndex(), opensAt);
      QVERIFY(viewer.hasImage());
    }
    // The pending index is cleared whether the viewer opened or the open was dropped.
    QCOMPARE(vm.openingIndex(), -1);
    // The cell's own load and the click's wait share one download, so each path was asked for once
    // even where it was clicked.
    for (const QString& path : paths) QCOMPARE(fetches(path), 1);
    UserDefaults::standard().remove(APIClient::currentOrganizationKey);
  }

  // The placeholder of media being made: as wide as offered, as tall as
  // asked, the same dark grey in both appearances.
  void skeleton() {
    // Light is forced because a colour that followed the appearance would differ from the expected
    // dark grey here.
    Appearance::shared().setForcedScheme(Appearance::Scheme::Light);
    QQmlApplicationEngine engine;
    engine.loadData(R"QML(
import QtQuick
import Zorva.Media
Window {
    width: 600; height: 400; visible: true
    MediaSkeletonView { objectName: "skeleton"; width: parent.width; skeletonHeight: 250 }
}
)QML");
    QVERIFY(!engine.rootObjects().isEmpty());
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* skeleton = test::findInWindow(window, QStringLiteral("skeleton"));
    // The width comes from the window's 600, while the height is the 250 asked for and not the
    // window's 400.
    QCOMPARE(skeleton->width(), 600.0);
    QCOMPARE(skeleton->height(), 250.0);
    QCOMPARE(skeleton->property("color").value<QColor>(), QColor(42, 42, 42));
    QCOMPARE(skeleton->property("radius").toDouble(), 16.0);
    QVERIFY(test::findItem(skeleton, QStringLiteral("photoSymbol"))->isVisible());
    QVERIFY(test::saveScreenshot(window, test::screenshotDir(), QStringLiteral("media-skeleton-light")));
    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
  }

  // The mini player follows the pointer when dragged and stays inside the window.
  void playerDrag() {
    // Started before the scene loads, so the card is visible from the first frame and can be
    // grabbed.
    MusicPlaybackController::shared().play({MusicTrack{"1", "https://m.example/1.mp3", "Один", {}, 60.0, {}}}, 0);
    auto vm = makeViewModel();
    QQmlApplicationEngine engine;
    engine.setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(vm.get())}});
    engine.loadData(kScene);
    QVERIFY(!engine.rootObjects().isEmpty());
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* mini = test::findInWindow(window, QStringLiteral("miniPlayer"));
    QVERIFY(mini->isVisible());
    const QPoint grab = mini->mapToScene(QPointF(120, 40)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, {}, grab);
    // Moved in ten steps and not one jump, as a drag begins only after the pointer has gone a
    // certain distance with the button held. The last step is (-300, 200) from the grab point.
    for (int i = 1; i <= 10; ++i) QTest::mouseMove(window, grab + QPoint(-30 * i, 20 * i), 10);
    QTest::mouseRelease(window, Qt::LeftButton, {}, grab + QPoint(-300, 200));
    const QPointF moved = mini->property("dragOffset").toPointF();
    // The bounds are looser than the 300 and 200 moved, which leaves room for the distance used up
    // before the drag takes hold.
    QVERIFY2(moved.x() < -200 && moved.y() > 100, qPrintable(QStringLiteral("%1,%2").arg(moved.x()).arg(moved.y())));
    // Far beyond the window's corner: held inside it.
    const QPoint again = mini->mapToScene(QPointF(120, 40)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, {}, again);
    // The grab point is 120 right and 40 down from the card's corner, so an unchecked card would
    // end with its left edge at 5 - 120 = -115 and its top at 635 - 40 = 595, past the left and
    // lower edges.
    const QPoint far(5, window->height() - 5);  // the card held there would leave the window
    for (int i = 1; i <= 10; ++i) QTest::mouseMove(window, again + (far - again) * i / 10, 10);
    QTest::mouseRelease(window, Qt::LeftButton, {}, far);
    const QPointF corner = mini->mapToScene(QPointF(0, 0));
    // Half a pixel of slack here and below absorbs rounding in the card's position.
    QVERIFY(corner.x() >= -0.5);
    QVERIFY(corner.y() + mini->height() <= window->height() + 0.5);
    MusicPlaybackController::shared().stop();
  }

  // What floats over the grid takes the pointer over its whole area: the
  // mini player's card, its playlist and a cell's save toast. With one up,
  // nothing of a click, a wheel turn or a hover over it reaches the counting
  // item beneath, which the same events reach once it has gone.
  void floatingPartsTakeThePointer_data() {
    QTest::addColumn<QString>("part");
    QTest::newRow("mini player") << "player";
    QTest::newRow("playlist") << "playlist";
    QTest::newRow("save toast") << "toast";
  }
  // Works in two passes over the same points. With the part up the probe must count nothing; with
  // it hidden the probe must count every kind of event, which shows that the first pass was really
  // aimed at the probe and did not simply miss it.
  void floatingPartsTakeThePointer() {
    QFETCH(QString, part);
    MusicPlaybackController::shared().stop();
    ViewerScene scene(*this, false);
    QVERIFY(scene.window && QTest::qWaitForWindowExposed(scene.window));
    // The branches below fill these in: the item whose surface is tested, the popup object if the
    // part is one, and the way to take the part away again.
    QQuickItem* area = nullptr;
    QObject* popup = nullptr;
    std::function<void()> hide;
    if (part == QLatin1String("toast")) {
      // Used for what it waits for: on return the window is active, and cell 1 is in place and has
      // its picture. The viewer itself is then closed and must be gone from the window before the
      // toast is tried.
      QVERIFY(scene.open(1));
      ImageViewerState::shared().dismiss();
      QVERIFY(test::spinUntil([&] { return !test::findInWindow(scene.window, QStringLiteral("imageViewerOverlay")); }));
      QQuickItem* grid = test::findInWindow(scene.window, QStringLiteral("imageGrid"));
      grid->forceActiveFocus(Qt::TabFocusReason);
      QQuickItem* current = grid->property("currentItem").value<QQuickItem*>();
      QQuickItem* cell = current->property("cell").value<QQuickItem*>();
      QTest::keyClick(scene.window, Qt::Key_Menu);
      QVERIFY(test::spinUntil([&] { return cell->property("menuOpen").toBool(); }));
      QTest::keyClick(scene.window, Qt::Key_Escape);
      QVERIFY(test::spinUntil([&] { return !cell->property("menuOpen").toBool(); }));
      area = test::findItem(cell, QStringLiteral("saveToast"));
      QVERIFY(area);
      // Called straight on the toast, so no save has to fail. Untyped parameters of a QML function
      // are passed as QVariant, and the call would not be matched with plain types.
      QMetaObject::invokeMethod(area, "show", Q_ARG(QVariant, QStringLiteral("Не удалось сохранить файл")), Q_ARG(QVariant, false));
      hide = [area] { area->setVisible(false); };
    } else {
      MusicPlaybackController::shared().play({MusicTrack{"1", "https://m.example/1.mp3", "Один", {}, 60.0, {}},
                                              MusicTrack{"2", "https://m.example/2.mp3", "Два", {}, 60.0, {}}}, 0);
      // This scene gives the player no name, so it is found under the component's own; the other
      // scene overrides that with "miniPlayer".
      QVERIFY(test::spinUntil([&] { return (area = test::findInWindow(scene.window, QStringLiteral("floatingMusicPlayer"))); }));
      if (part == QLatin1String("playlist")) {
        QMetaObject::invokeMethod(area, "openPlaylist");
        // A popup is a plain object and not an item in the window's tree, so it is reached with
        // findChild and not with the item search.
        popup = area->findChild<QObject*>(QStringLiteral("playlistPopover"));
        QVERIFY(popup && test::spinUntil([&] { return popup->property("opened").toBool(); }));
        // The content item lies inside the popup's padding. Its parent spans the whole popup with
        // the background, and that is the surface which has to take the pointer.
        area = popup->property("contentItem").value<QQuickItem*>()->parentItem();
        hide = [popup] { QMetaObject::invokeMethod(popup, "close"); };
      } else {
        hide = [] { MusicPlaybackController::shared().stop(); };
      }
    }
    QVERIFY(test::spinUntil([&] { return area->isVisible() && area->width() > 0; }));
    test::polishWindow(scene.window);
    // A popup is drawn in the window's overlay layer, not beside the other items, so the probe has
    // to be placed differently for it than for an ordinary item.
    auto probe = popup ? test::PointerProbe::underPopup(area) : test::PointerProbe::beneath(area);
    QVERIFY(probe);
    // The toast whole; the playlist's corners, beside its rows; the player's
    // upper corners, its controls below (a click there plays) seen by the
    // pointer alone.
    QList<QPointF> points = test::pointsOf(area);
    QList<QPointF> rows;
    if (part == QLatin1String("playlist")) points = points.mid(1);
    // The order of the two assignments matters: the lower points are copied out first, then the
    // list is cut down to the two upper corners. The other way round, rows would come out empty.
    if (part == QLatin1String("player")) rows = points.mid(3), points = points.mid(1, 2);
    test::pointAt(scene.window, points);
    test::pointAt(scene.window, rows, false);
    QVERIFY2(probe->counts().none(), qPrintable(probe->counts().text()));
    // Had the part vanished halfway through, the counts above would say nothing about it.
    QVERIFY(area->isVisible());

    hide();
    QVERIFY(test::spinUntil([&] { return !area->isVisible(); }));
    probe->reset();
    test::pointAt(scene.window, points);
    test::pointAt(scene.window, rows, false);
    QVERIFY2(probe->counts().everyKind(), qPrintable(probe->counts().text()));
    MusicPlaybackController::shared().stop();
  }

  // "Сохранить как…" from a picture's menu in the grid, by the keyboard
  // alone through the dialog the user gets: into another folder, a name
  // typed, Return. The file holds the whole picture, and the cell says so.
  void saveAsFromTheGrid() {
    Appearance::shared().setForcedScheme(Appearance::Scheme::Light);
    cache_->clearAll();
    ImageViewerState::shared().dismiss();
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Снимки")));
    // Makes the temporary folder the place where the dialog starts, so the subfolder made above is
    // there to be entered by keyboard.
    FileDialogPlaces::shared().remember(QUrl::fromLocalFile(folder.path()), true);
    auto vm = makeViewModel();
    QQmlApplicationEngine engine;
    engine.setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(vm.get())}});
    engine.loadData(kScene);
    QVERIFY(!engine.rootObjects().isEmpty());
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->requestActivate();
    QVERIFY(QTest::qWaitFor([&] { return window->isActive(); }));
    QQuickItem* grid = nullptr;
    QVERIFY(test::spinUntil([&] {
      grid = test::findInWindow(window, QStringLiteral("imageGrid"));
      return grid && grid->property("count").toInt() == 7;
    }));
    grid->forceActiveFocus(Qt::TabFocusReason);
    QQuickItem* current = nullptr;
    QVERIFY(test::spinUntil([&] { return (current = grid->property("currentItem").value<QQuickItem*>()); }));
    QObject* cell = current->property("cell").value<QObject*>();
    // The menu's save needs a picture, so the test waits until the cell has one.
    QVERIFY(test::spinUntil([&] { return cell->property("hasPicture").toBool(); }));
    const QUrl link = cell->property("url").toUrl();

    // The Menu key, then the menu's third row: "Сохранить как...".
    QTest::keyClick(window, Qt::Key_Menu);
    QVERIFY(test::spinUntil([&] { return cell->property("menuOpen").toBool(); }));
    // The menu opens with no row highlighted, so the first Down lands on row one and the third on
    // the row wanted.
    for (int i = 0; i < 3; ++i) QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Return);
    // The helper returns the name the dialog proposed, or nothing if it failed. The empty string
    // put in its place then makes the comparison fail.
    QCOMPARE(test::saveIntoTheSubfolder(window, QStringLiteral("копия")).value_or(QString()), QStringLiteral("image.png"));

    // Only "копия" was typed; the extension is added by the save.
    const QString written = folder.filePath(QStringLiteral("Снимки/копия.png"));
    QVERIFY(test::spinUntil([&] { return QFile::exists(written); }));
    QQuickItem* toast = nullptr;
    QVERIFY(test::spinUntil([&] {
      toast = test::findItem(current, QStringLiteral("saveToast"));
      return toast && toast->isVisible();
    }));
    QCOMPARE(toast->property("text").toString(), QStringLiteral("Сохранено"));
    // The whole picture as the service has it, not the tile's scaled copy.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(link)));
    QVERIFY(test::spinUntil([&] { return reply->isFinished(); }));
    const QImage served = QImage::fromData(reply->readAll()).convertToFormat(QImage::Format_RGB32);
    // Two null images compare as equal, so without this check a failed download and an unreadable
    // file would pass as a match.
    QVERIFY(!served.isNull());
    QCOMPARE(QImage(written).convertToFormat(QImage::Format_RGB32), served);
    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
  }

  // A reload that leaves fewer pictures takes cells away while they are
  // still shown: none of them says a word of warning as it goes.
  void cellsGoQuietly() {
    // Set before the scene is built, and it holds until this test function ends: a warning that
    // mentions a QML file of the application fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Zorva/")));
    ViewerScene scene(*this, false);
    QVERIFY(scene.window && QTest::qWaitForWindowExposed(scene.window));
    QQuickItem* grid = nullptr;
    // Waits for the last of the nine cells, index 8, to be fully opaque, so the cells about to be
    // removed are on screen and not still to be built.
    QVERIFY(test::spinUntil([&] {
      grid = test::findInWindow(scene.window, QStringLiteral("imageGrid"));
      QQuickItem* last = nullptr;
      if (grid) QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, last), Q_ARG(int, 8));
      return last && last->property("cell").value<QQuickItem*>()->opacity() == 1.0;
    }));
    QJsonArray fewer;
    for (int i = 0; i < 3; ++i)
      fewer.append(QJsonObject{{QStringLiteral("imageUrl"), scene.itemUrl(i)}});
    // The account name was made up inside ViewerScene, so it is read back from the defaults. The
    // first three links stay the same and the other six go.
    media_->setItems(QStringLiteral("image_url"), fewer, UserDefaults::standard().value(APIClient::currentOrganizationKey).toString());
    scene.vm->load(true);
    QVERIFY(test::spinUntil([&] { return grid->property("count").toInt() == 3; }));
    // Lets deferred deletions and the updates they cause run now, while a warning still counts as
    // a failure of this test.
    test::deliverQueued();
  }

  // The save sheet of a cell's menu lies over the grid: clicks on its rows
  // (a file picked, a folder entered by a double click) act in the sheet and
  // open no viewer beneath it.
  void saveSheetRowsOverTheGrid() {
    QTemporaryDir folder;
    // The folder needs a file to click as well as a folder to enter, so one is put there
    // beforehand.
    QVERIFY(test::prepareSaveFolder(folder, QStringLiteral("старый.png"), test::pngBytes(Qt::red)));
    ViewerScene scene(*this, false);
    QVERIFY(scene.window && QTest::qWaitForWindowExposed(scene.window));
    QQuickItem* grid = nullptr;
    QVERIFY(test::spinUntil([&] {
      grid = test::findInWindow(scene.window, QStringLiteral("imageGrid"));
      return grid && grid->property("count").toInt() == 9;
    }));
    QQuickItem* box = nullptr;
    QVERIFY(test::spinUntil([&] {
      QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, box), Q_ARG(int, 0));
      return box && box->property("cell").value<QQuickItem*>()->property("hasPicture").toBool();
    }));
    QQuickItem* cell = box->property("cell").value<QQuickItem*>();
    scene.window->requestActivate();
    QVERIFY(QTest::qWaitFor([&] { return scene.window->isActive(); }));
    grid->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(scene.window, Qt::Key_Menu);
    QVERIFY(test::spinUntil([&] { return cell->property("menuOpen").toBool(); }));
    for (int i = 0; i < 3; ++i) QTest::keyClick(scene.window, Qt::Key_Down);
    QTest::keyClick(scene.window, Qt::Key_Return);
    // Also returns where the file's row was clicked, so that the same point can be clicked again
    // once the sheet is gone.
    const std::optional<QPoint> fileRow = test::clickTheSaveDialogsRows(scene.window, QStringLiteral("старый.png"));
    QVERIFY(fileRow);
    // A viewer opened by a stray click might come up a turn later, so queued work is run before
    // the check that it is closed.
    test::deliverQueued();
    QVERIFY(!ImageViewerState::shared().isPresented());
    // The sheet gone, the same click lands on a cell and opens the viewer.
    QTest::keyClick(scene.window, Qt::Key_Escape);
    // The sheet counts as closed whether its file list was destroyed or just hidden.
    QVERIFY(test::spinUntil([&] {
      QQuickItem* files = test::findInWindow(scene.window, QStringLiteral("saveDialogFiles"));
      return !files || !files->isVisible();
    }));
    // The counterpart to the check above: this point does lie over a cell, so a click that had
    // passed through the sheet would have opened the viewer.
    QTest::mouseClick(scene.window, Qt::LeftButton, {}, *fileRow);
    QVERIFY(test::spinUntil([] { return ImageViewerState::shared().isPresented(); }));
  }

  // The viewer opened on the second of nine pictures or videos, its
  // «Сохранить» clicked: the viewer stays on that item, the sheet proposes
  // it, and the file written holds its bytes, not those of the cell that lies
  // under the button.
  void viewerSavesTheItemShown_data() {
    QTest::addColumn<bool>("video");
    QTest::newRow("picture") << false;
    QTest::newRow("video") << true;
  }
  void viewerSavesTheItemShown() {
    QFETCH(bool, video);
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Снимки")));
    FileDialogPlaces::shared().remember(QUrl::fromLocalFile(folder.path()), true);
    ViewerScene scene(*this, video);
    QVERIFY(scene.open(1));
    QQuickItem* save = test::findItem(scene.overlay, QStringLiteral("saveButton"));
    // The button is disabled until the item can be saved, and a click before that would do
    // nothing.
    QVERIFY(test::spinUntil([&] { return !save->property("disabled").toBool(); }));
    test::click(save);
    QObject* dialog = scene.overlay->findChild<QObject*>(video ? QStringLiteral("videoSaveDialog") : QStringLiteral("imageSaveDialog"));
    QVERIFY(test::spinUntil([&] { return dialog->property("opened").toBool(); }));
    // A click that fell through the button to a cell in the grid would have changed the index.
    QCOMPARE(ImageViewerState::shared().currentIndex(), 1);
    const std::optional<QString> proposed = test::saveIntoTheSubfolder(scene.window, QStringLiteral("копия"));
    QVERIFY(proposed);
    if (video) QCOMPARE(*proposed, QStringLiteral("clip-1.avi"));

    QStringList written;
    // The name is read from the folder and not assumed. Waiting for a size above zero and for the
    // controller to finish saving avoids comparing a file that is still being written.
    QVERIFY(test::spinUntil([&] {
      written = QDir(folder.filePath(QStringLiteral("Снимки"))).entryList(QDir::Files);
      return written.size() == 1 && QFileInfo(folder.filePath(QStringLiteral("Снимки/") + written.first())).size() > 0 &&
             !scene.controller()->property("isSaving").toBool();
    }));
    QFile file(folder.filePath(QStringLiteral("Снимки/") + written.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    if (video) {
      // A video must come out byte for byte. Pictures are compared by pixels in one common format,
      // so a difference in how the PNG was encoded does not count.
      QCOMPARE(file.readAll(), scene.videoBytes(1));
    } else {
      QCOMPARE(QImage::fromData(file.readAll()).convertToFormat(QImage::Format_RGB32),
               QImage::fromData(scene.pictureBytes(1)).convertToFormat(QImage::Format_RGB32));
    }
    QCOMPARE(ImageViewerState::shared().currentIndex(), 1);
  }

  // Nothing of the pointer over the viewer reaches the grid beneath: not a
  // click, a wheel turn or a hover over its backdrop, its picture or video,
  // its bar's buttons or its arrows; with the viewer gone, the same reach the
  // counting item put beneath it.
  void viewerTakesThePointer_data() {
    QTest::addColumn<bool>("video");
    QTest::newRow("picture") << false;
    QTest::newRow("video") << true;
  }
  void viewerTakesThePointer() {
    QFETCH(bool, video);
    ViewerScene scene(*this, video);
    QVERIFY(scene.open(1));
    auto probe = test::PointerProbe::beneath(scene.overlay);
    QVERIFY(probe);
    QList<QPointF> points = test::pointsOf(scene.overlay, 10);
    // Parts that are missing or hidden are skipped, so one list serves both rows. The centres are
    // stored in scene coordinates and remain usable after the overlay is destroyed.
    for (const char* name : {"copyButton", "nextArrow", "videoTimeline"}) {
      QQuickItem* part = test::findItem(scene.overlay, QString::fromLatin1(name));
      if (part && part->isVisible()) points << part->mapToScene(QPointF(part->width() / 2, part->height() / 2));
    }
    test::pointAt(scene.window, points);
    QVERIFY2(probe->counts().none(), qPrintable(probe->counts().text()));
    // The clicks on the backdrop and the buttons must not have closed the viewer either, or the
    // later points would have landed on nothing.
    QVERIFY(ImageViewerState::shared().isPresented());

    ImageViewerState::shared().dismiss();
    QVERIFY(test::spinUntil([&] { return !test::findInWindow(scene.window, QStringLiteral("imageViewerOverlay")); }));
    probe->reset();
    test::pointAt(scene.window, points);
    QVERIFY2(probe->counts().everyKind(), qPrintable(probe->counts().text()));
    ImageViewerState::shared().dismiss();
  }

  // This account is given an empty video list and nothing else. The cache is cleared after the
  // switch, or the gallery of an earlier account could still be shown. The images tab is the one
  // open at the start, so its text is the one expected.
  void emptyTabs() {
    media_->setItems(QStringLiteral("video_url"), QJsonArray{}, QStringLiteral("empty"));
    UserDefaults::standard().set(APIClient::currentOrganizationKey, QStringLiteral("empty"));
    cache_->clearAll();
    auto vm = makeViewModel();
    QQmlApplicationEngine engine;
    engine.setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(vm.get())}});
    engine.loadData(kScene);
    QVERIFY(!engine.rootObjects().isEmpty());
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* empty = test::findInWindow(window, QStringLiteral("emptyState"));
    QVERIFY(test::spinUntil([&] { return empty->isVisible(); }));
    QCOMPARE(test::findInWindow(window, QStringLiteral("emptyText"))->property("text").toString(),
             QStringLiteral("Пока нет созданных изображений"));
    QVERIFY(test::saveScreenshot(window, test::screenshotDir(), QStringLiteral("media-empty")));
    UserDefaults::standard().remove(APIClient::currentOrganizationKey);
  }

 private:
  // The viewer over a grid of nine pictures or videos, each with bytes of
  // its own, of an account of its own.
  struct ViewerScene {
    // The order counts: files and lists first, then the account key, then an emptied cache, and
    // the view model after all of them so that it loads this account. A scene that fails to load
    // leaves window null, which callers or open() check, as the test macros cannot report from a
    // constructor.
    ViewerScene(MediaSectionTest& test, bool video) : video(video) {
      static int round = 0;
      const QString account = QStringLiteral("viewer%1").arg(++round);
      QJsonArray items;
      for (int i = 0; i < 9; ++i) {
        const QString path = video ? QStringLiteral("/viewer/%1/clip-%2.avi").arg(round).arg(i)
                                   : QStringLiteral("/viewer/%1/image-%2.png").arg(round).arg(i);
        test.media_->addFile(path, video ? videoBytes(i) : pictureBytes(i), video ? "video/x-msvideo" : "image/png");
        urls.append(test.server_.origin().toString() + path);
        items.append(QJsonObject{{video ? QStringLiteral("videoUrl") : QStringLiteral("imageUrl"), urls.last()}});
      }
      test.media_->setItems(QStringLiteral("image_url"), video ? QJsonArray{} : items, account);
      test.media_->setItems(QStringLiteral("video_url"), video ? items : QJsonArray{}, account);
      test.media_->setItems(QStringLiteral("music_url"), QJsonArray{}, account);
      UserDefaults::standard().set(APIClient::currentOrganizationKey, account);
      test.cache_->clearAll();
      ImageViewerState::shared().dismiss();
      vm = test.makeViewModel();
      // Chosen before the scene is loaded, so the video grid is the first one built.
      if (video) vm->setSelectedTab(MediaViewModel::MediaTab::Videos);
      engine.setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(vm.get())}});
      engine.loadData(kViewerScene);
      if (!engine.rootObjects().isEmpty()) window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    }
    // The body runs while the engine still exists, so the viewer is closed before its window goes.
    // Removing the key gives the next test the default account again.
    ~ViewerScene() {
      ImageViewerState::shared().dismiss();
      UserDefaults::standard().remove(APIClient::currentOrganizationKey);
    }
    // Hues 0, 40 and so on up to 320 for the nine items, so no two pictures share a colour and a
    // mix-up shows in the pixels.
    static QByteArray pictureBytes(int i) { return test::pngBytes(QColor::fromHsv(i * 40, 200, 220), QSize(96, 96)); }
    // Text and no real video: enough to tell the items apart by content, but no frame can be drawn
    // from it, so open() does not wait for a picture on a video cell.
    static QByteArray videoBytes(int i) { return QByteArray("video ") + QByteArray::number(i) + QByteArray(" as the service has it"); }
    // Null until open() has found the overlay. Once the viewer is dismissed the overlay pointer is
    // stale, and neither should be used.
    QObject* controller() const { return overlay ? overlay->property("controller").value<QObject*>() : nullptr; }
    QString itemUrl(int i) const { return urls.at(i); }
    // Clicks the cell of `index` and waits for the viewer on it, come in whole.
    bool open(int index) {
      // Failures are returned as false and not raised with QVERIFY, which returns without a value
      // and so cannot be used in a function that gives a bool. Callers wrap the call in QVERIFY
      // themselves.
      if (!window || !QTest::qWaitForWindowExposed(window)) return false;
      window->requestActivate();
      if (!QTest::qWaitFor([&] { return window->isActive(); })) return false;
      QQuickItem* grid = nullptr;
      if (!test::spinUntil([&] {
            grid = test::findInWindow(window, video ? QStringLiteral("videoGrid") : QStringLiteral("imageGrid"));
            return grid && grid->property("count").toInt() == 9;
          }))
        return false;
      QQuickItem* cell = nullptr;
      if (!test::spinUntil([&] {
            QQuickItem* box = nullptr;
            QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, box), Q_ARG(int, index));
            cell = box ? box->property("cell").value<QQuickItem*>() : nullptr;
            // A cell still popping in may not be where the click is aimed, and a picture not yet
            // loaded would make this a pending open and not a direct one.
            return cell && cell->opacity() == 1.0 && (video || cell->property("hasPicture").toBool());
          }))
        return false;
      test::polishWindow(window);
      test::click(cell);
      // The overlay is looked up afresh on each pass and tested first, since the conditions after
      // it read from it. The viewer counts as open once it shows the right index, its entry
      // animation is over, its picture is there and its controls are opaque.
      return test::spinUntil([&] {
        overlay = test::findInWindow(window, QStringLiteral("imageViewerOverlay"));
        return overlay && ImageViewerState::shared().currentIndex() == index && controller()->property("isAnimatedIn").toBool() &&
               (video || ImageViewerState::shared().hasImage()) &&
               test::findItem(overlay, QStringLiteral("controls"))->opacity() == 1.0;
      });
    }
    const bool video;
    QStringList urls;
    // Members are destroyed from the last to the first, so the engine and its window go before the
    // view model they are bound to. The two raw pointers below belong to the engine's scene and
    // are not deleted here.
    std::unique_ptr<MediaViewModel> vm;
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
    QQuickItem* overlay = nullptr;
  };

  // Leaves the viewer dependency unset, and the view model then works with the shared viewer state
  // that these tests read. The video probe ends at once, so no link is tried over the network.
  std::unique_ptr<MediaViewModel> makeViewModel() {
    MediaViewModel::Dependencies deps;
    deps.service = service_.get();
    deps.cache = cache_.get();
    deps.probeVideo = [](QUrl) -> QCoro::Task<void> { co_return; };
    return std::make_unique<MediaViewModel>(std::move(deps));
  }

  // The order of declaration follows the order of use: destruction runs backwards, so the service
  // goes before the client it was built on, and the server goes last.
  standin::StandInServer server_;
  std::unique_ptr<standin::MediaServiceStandIn> media_;
  std::unique_ptr<APIClient> client_;
  std::unique_ptr<MediaService> service_;
  std::unique_ptr<DataCacheManager> cache_;
};

ZORVA_MEDIA_TEST_MAIN(MediaSectionTest)
#include "tst_media_section.moc"
