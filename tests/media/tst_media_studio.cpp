// The media section's records, call and view model against the loopback
// stand-in: the exact request (path, query, organization), strict decoding,
// freshness on a fake clock, account switches, replies of an older load or
// another account dropped, the grid's gallery, and the video still cache.
#include "AuthService.h"
#include "MediaServiceStandIn.h"
#include "StandInServer.h"
#include "api/APIClient.h"
#include "api/Cancellation.h"
#include "app/AuthViewModel.h"
#include "cache/DataCacheManager.h"
#include "media/MediaCaches.h"
#include "media/MediaService.h"
#include "media/MusicTrack.h"
#include "mediaviewmodel/ImageViewer.h"
#include "mediaviewmodel/MediaListModels.h"
#include "mediaviewmodel/MediaPrefetchService.h"
#include "mediaviewmodel/MediaViewModel.h"
#include "mediaviewmodel/MusicPlaybackController.h"
#include "platform/AppInfo.h"
#include "platform/NotificationCenter.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include "../chat/ChatTestSupport.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <qcoro/qcorosignal.h>

using namespace zorva;

namespace {

// The object holds the link alone and no type, because the type travels separately, as the first
// argument of setItems or item.
QJsonObject linkItem(const char* key, const QString& value) { return QJsonObject{{QString::fromLatin1(key), value}}; }

// A real API client, data cache and media call over the stand-in, a fake
// clock, and the image preload and video probe recorded instead of run.
struct Fixture {
  std::unique_ptr<standin::StandInServer> server;
  std::unique_ptr<standin::MediaServiceStandIn> media;
  std::unique_ptr<APIClient> client;
  test::FakeClock clock;
  std::unique_ptr<DataCacheManager> cache;
  std::unique_ptr<MediaService> service;
  QStringList preloaded;
  QList<QUrl> probed;
  // A probe that never ends (a server that never answers a HEAD).
  bool probeHangs = false;
  // Nothing fires this, so a probe that awaits it stays suspended for the rest of the test.
  OneShot never;
  QString origin;
  // The disk's lists as a test hands them over, in place of the database read.
  std::function<QCoro::Task<StoredMediaLists>(QString)> readStored;

  // Has to run, and return true, before anything else is used, since the pointers are null until
  // then. The organization key is removed first because the defaults are shared between tests, and
  // a check that failed midway in an earlier test may have left one set. False means the server
  // could not listen.
  bool start() {
    UserDefaults::standard().remove(APIClient::currentOrganizationKey);
    server = std::make_unique<standin::StandInServer>();
    if (!server->listen()) return false;
    origin = server->origin().toString();
    media = std::make_unique<standin::MediaServiceStandIn>(*server);
    client = std::make_unique<APIClient>(AppInfo(QJsonObject{{QStringLiteral("ZorvaAPIBaseURL"), server->apiBaseURL()}}),
                                         SecretStore::system(), UserDefaults::standard());
    client->setAuthToken(QStringLiteral("token-A"));
    cache = std::make_unique<DataCacheManager>(UserDefaults::standard(), clock);
    // Lists stored by an earlier test would otherwise be shown before the service's and upset the
    // signal and call counts.
    cache->clearAll();
    service = std::make_unique<MediaService>(*client);
    return true;
  }
  // The view model gets raw pointers into this fixture and callbacks that capture it, so it must
  // be destroyed first; tests do this by declaring it after the fixture. readStored is copied here
  // and must be set before this call, while probeHangs is read at each probe and may be set later.
  std::unique_ptr<MediaViewModel> makeViewModel() {
    MediaViewModel::Dependencies deps;
    deps.service = service.get();
    deps.cache = cache.get();
    deps.defaults = &UserDefaults::standard();
    deps.clock = &clock;
    deps.readStoredLists = readStored;
    deps.preloadImages = [this](const QStringList& urls) { preloaded += urls; };
    deps.probeVideo = [this](QUrl url) -> QCoro::Task<void> {
      // Recorded before the possible suspension, so a probe that hangs is counted as well.
      probed.append(url);
      if (probeHangs) co_await qCoro(&never, &OneShot::fired);
    };
    return std::make_unique<MediaViewModel>(std::move(deps));
  }
  // Sets all three lists of one account; a count of 0 sets an empty list. The organization is part
  // of each link, so a link shows whose list it came from: fill("org7", 1, 0, 0) gives
  // origin/org7/img0.png, while an empty org gives origin/img0.png.
  void fill(const QString& org, int images, int videos, int tracks) {
    QJsonArray i, v, m;
    const QString base = org.isEmpty() ? origin : origin + QLatin1Char('/') + org;
    for (int n = 0; n < images; ++n) i.append(linkItem("imageUrl", base + QStringLiteral("/img%1.png").arg(n)));
    for (int n = 0; n < videos; ++n) v.append(linkItem("videoUrl", base + QStringLiteral("/v%1.mp4").arg(n)));
    for (int n = 0; n < tracks; ++n)
      m.append(QJsonObject{{"audioUrl", base + QStringLiteral("/a%1.mp3").arg(n)},
                           {"audioId", QStringLiteral("%1-a%2").arg(org).arg(n)},
                           {"title", QStringLiteral("Трек %1").arg(n)}});
    media->setItems(QStringLiteral("image_url"), i, org);
    media->setItems(QStringLiteral("video_url"), v, org);
    media->setItems(QStringLiteral("music_url"), m, org);
  }
  // One image and one video (img0.png, v0.mp4) and no music, each type's
  // reply held back by its own delay.
  void serveOneEach(int imagesDelayMs, int videosDelayMs) {
    // The handler outlives this call, so the delays are captured by value. It does not look at the
    // organization, so every account gets the same lists. A music request matches neither branch
    // and gets an empty list with count 0, at once.
    server->route("GET", QStringLiteral("/chats/media"), [=, this](const standin::RecordedRequest& r) {
      const QString type = r.query.queryItemValue(QStringLiteral("type"));
      QJsonArray data;
      int delay = 0;
      if (type == QLatin1String("image_url")) {
        data.append(standin::MediaServiceStandIn::item(type, linkItem("imageUrl", origin + "/img0.png")));
        delay = imagesDelayMs;
      }
      if (type == QLatin1String("video_url")) {
        data.append(standin::MediaServiceStandIn::item(type, linkItem("videoUrl", origin + "/v0.mp4")));
        delay = videosDelayMs;
      }
      standin::Reply reply = standin::Reply::json(
          QJsonDocument(QJsonObject{{"data", data}, {"count", data.size()}}).toJson(QJsonDocument::Compact));
      reply.delayMs = delay;
      return reply;
    });
  }
  // Counts the requests of all accounts and types since the server started and is never reset.
  // Tests that load more than once therefore compare with a count taken earlier.
  int mediaCalls() const {
    int n = 0;
    for (const auto& r : server->requests())
      if (r.endpoint == QLatin1String("/chats/media")) ++n;
    return n;
  }
};

// A player that only says whether it was told to play.
class SilentPlayer : public MusicPlayer {
 public:
  void play() override { playing = true; }
  void pause() override { playing = false; }
  void seek(double) override {}
  bool playing = false;
};

// Writes the stored setting only and posts no notification. A test that wants the view model to
// react at once posts organizationDidChange itself; without it the change is noticed at the next
// load.
void setOrganization(const std::optional<QString>& id) {
  if (id)
    UserDefaults::standard().set(APIClient::currentOrganizationKey, *id);
  else
    UserDefaults::standard().remove(APIClient::currentOrganizationKey);
}

// Turns an exception out of the load into false, so that QVERIFY can report it. A failed service
// call does not end up here: failureKeepsWhatItHad expects true after a 500, because the view
// model handles that failure itself.
bool loadDone(MediaViewModel& vm, bool force = false) {
  try {
    test::wait(vm.loadUserMedia(force));
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

// Qt Test runs each slot once per row of its _data slot, so the fixture, a local, is built anew
// for every row. What lives outside it, such as the user defaults and the shared controllers,
// carries over and has to be reset by hand. A failing QVERIFY or QCOMPARE returns from the slot at
// once and skips the lines after it.
class MediaStudioTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // ---- records and the call ----

  void formattedDuration_data() {
    QTest::addColumn<QVariant>("seconds");
    QTest::addColumn<QString>("text");
    // An invalid QVariant stands for a track without a duration. That differs from zero: no
    // duration gives an empty text, zero gives 0:00.
    QTest::newRow("none") << QVariant() << QString();
    QTest::newRow("zero") << QVariant(0.0) << "0:00";
    QTest::newRow("59.9 truncates") << QVariant(59.9) << "0:59";
    QTest::newRow("61") << QVariant(61.0) << "1:01";
    QTest::newRow("an hour has no hour field") << QVariant(3600.0) << "60:00";
    // 3725 s is 62 whole minutes (3720 s) and 5 s; the minutes run past 59 instead of turning into
    // hours.
    QTest::newRow("3725") << QVariant(3725.0) << "62:05";
  }
  void formattedDuration() {
    QFETCH(QVariant, seconds);
    QFETCH(QString, text);
    MusicTrack t{QStringLiteral("id"), QStringLiteral("https://x/a.mp3"), QStringLiteral("T"), {}, {}, {}};
    if (seconds.isValid()) t.duration = seconds.toDouble();
    QCOMPARE(t.formattedDuration(), text);
    // Without a duration the subtitle loses its separator too, so it never begins with a bullet.
    QCOMPARE(MusicTrackListModel::subtitle(t), text.isEmpty() ? QStringLiteral("ZorvaNet") : text + QStringLiteral(" • ZorvaNet"));
  }

  void trackRoundTrip() {
    const MusicTrack bare{QStringLiteral("a1"), QStringLiteral("https://x/a.mp3"), QStringLiteral("Песня"), {}, {}, {}};
    const QJsonObject json = bare.toJson();
    // QJsonObject returns its keys sorted, hence this order. The three optional fields must leave
    // no key at all when unset, not a null value.
    QCOMPARE(json.keys(), (QStringList{"audioUrl", "id", "title"}));
    QCOMPARE(MusicTrack::fromJson(json::Object(json)), bare);
    MusicTrack full = bare;
    full.coverImageUrl = QStringLiteral("https://x/c.png");
    full.duration = 200;
    full.style = QStringLiteral("jazz");
    QCOMPARE(MusicTrack::fromJson(json::Object(full.toJson())), full);
    // Guards the comparisons above: an equality that overlooked the optional fields would let a
    // round trip that loses them pass.
    QVERIFY(!(full == bare));
  }

  void replyDecoding_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("firstLink");  // "-" for none
    // The shared beginning stops right after the content key, so each row supplies the content
    // object and then closes the item, the array and the reply.
    const QByteArray head = R"({"count":1,"data":[{"messageId":1,"chatId":2,"createdAt":"t","content":)";
    QTest::newRow("video: plain link wins") << head + R"({"type":"video_url","videoUrl":"https://a/sd.mp4","hdVideoUrl":"https://a/hd.mp4"}}]})" << true << "https://a/sd.mp4";
    QTest::newRow("video: HD alone") << head + R"({"type":"video_url","hdVideoUrl":"https://a/hd.mp4"}}]})" << true << "https://a/hd.mp4";
    QTest::newRow("music without audio") << head + R"({"type":"music_url","title":"x"}}]})" << true << "-";
    // The declared type decides which link is read; an image link under a type that is not handled
    // counts as no link.
    QTest::newRow("other type") << head + R"({"type":"file_url","imageUrl":"https://a/i.png"}}]})" << true << "-";
    QTest::newRow("only a type") << head + R"({"type":"image_url"}}]})" << true << "-";
    // In the rows that expect failure the decoding throws before any link is looked at, so their
    // firstLink is never compared.
    QTest::newRow("no chatId") << QByteArray(R"({"count":1,"data":[{"messageId":1,"createdAt":"t","content":{"type":"image_url"}}]})") << false << "";
    QTest::newRow("count as text") << QByteArray(R"({"count":"1","data":[]})") << false << "";
    QTest::newRow("duration as text") << head + R"({"type":"music_url","audioUrl":"https://a/a.mp3","duration":"12"}}]})" << false << "";
    QTest::newRow("no data") << QByteArray(R"({"count":0})") << false << "";
  }
  void replyDecoding() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, ok);
    QFETCH(QString, firstLink);
    try {
      // Both wrong outcomes are caught: a bad reply that decodes fails on the next line, and a
      // good one that throws fails in the handler. Only DecodeError is handled, so an exception of
      // another type is not taken for a strict refusal.
      const auto decoded = json::decodeBytes<MediaService::MediaResponse>(reply);
      QVERIFY(ok);
      const auto link = decoded.data.first().content.mediaLink();
      QCOMPARE(link.value_or(QStringLiteral("-")), firstLink);
    } catch (const json::DecodeError&) {
      QVERIFY(!ok);
    }
  }

  // The same service object serves both calls, which shows that the organization is read anew for
  // each call and not kept from construction.
  void callAgainstStandIn() {
    Fixture f;
    QVERIFY(f.start());
    f.fill(QString(), 2, 0, 0);
    f.fill(QStringLiteral("org7"), 1, 0, 0);
    auto personal = test::wait(f.service->getUserMedia(QStringLiteral("image_url"), 50, 0));
    QCOMPARE(personal.data.size(), 2);
    setOrganization(QStringLiteral("org7"));
    auto org = test::wait(f.service->getUserMedia(QStringLiteral("image_url"), 50, 0));
    // Reset before the checks, not at the end: a failing check returns at once and would leave
    // org7 set in the shared defaults.
    setOrganization(std::nullopt);
    QCOMPARE(org.data.size(), 1);
    QCOMPARE(org.data.first().content.mediaLink(), f.origin + QStringLiteral("/org7/img0.png"));
    const auto& requests = f.server->requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).endpoint, QStringLiteral("/chats/media"));
    // The raw text pins the order of the parameters as well as their values, and shows that a
    // personal request carries no org parameter at all, not an empty one.
    QCOMPARE(requests.at(0).rawQuery, QStringLiteral("type=image_url&limit=50&offset=0"));
    QCOMPARE(requests.at(1).rawQuery, QStringLiteral("type=image_url&limit=50&offset=0&org=org7"));
    QCOMPARE(requests.at(0).header("Authorization"), QByteArray("Bearer token-A"));
  }

  // ---- the view model ----

  void firstLoadAndMapping() {
    Fixture f;
    QVERIFY(f.start());
    // The middle item has a type but no link and must be skipped without disturbing the order of
    // the other two.
    f.media->setItems(QStringLiteral("image_url"),
                      QJsonArray{linkItem("imageUrl", f.origin + "/i1.png"), QJsonObject{{"type", "image_url"}},
                                 linkItem("imageUrl", f.origin + "/i2.png")});
    f.media->setItems(QStringLiteral("video_url"), QJsonArray{linkItem("hdVideoUrl", f.origin + "/hd.mp4")});
    // Four items make three tracks. The first has every field; the second has only audio and gets
    // the fallback title and a generated UUID as its id; the third keeps its audio but not its
    // picture; the last has no audio and is dropped.
    f.media->setItems(QStringLiteral("music_url"),
                      QJsonArray{QJsonObject{{"audioUrl", f.origin + "/a.mp3"}, {"imageUrl", f.origin + "/c.png"},
                                             {"audioId", "A1"}, {"title", "Первый"}, {"duration", 61.5}, {"style", "pop"}},
                                 QJsonObject{{"audioUrl", f.origin + "/b.mp3"}},
                                 QJsonObject{{"type", "image_url"}, {"audioUrl", f.origin + "/c.mp3"}, {"imageUrl", f.origin + "/x.png"}},
                                 QJsonObject{{"title", "без звука"}}});
    auto vm = f.makeViewModel();
    QSignalSpy loading(vm.get(), &MediaViewModel::isLoadingChanged);
    test::LogCapture log;
    QVERIFY(loadDone(*vm));
    QCOMPARE(loading.count(), 2);  // on (nothing to show), then off
    QVERIFY(!vm->isLoading());
    QCOMPARE(vm->userImages(), (QStringList{f.origin + "/i1.png", f.origin + "/i2.png"}));
    QCOMPARE(f.preloaded, vm->userImages());
    QCOMPARE(vm->userVideos(), QStringList{f.origin + "/hd.mp4"});
    QCOMPARE(f.probed, QList<QUrl>{QUrl(f.origin + "/hd.mp4")});
    const auto tracks = vm->userMusicTracks();
    QCOMPARE(tracks.size(), 3);
    QCOMPARE(tracks.at(0), (MusicTrack{"A1", f.origin + "/a.mp3", "Первый", f.origin + "/c.png", 61.5, QStringLiteral("pop")}));
    QCOMPARE(tracks.at(1).title, QStringLiteral("Музыкальный трек"));
    QVERIFY(!QUuid::fromString(tracks.at(1).id).isNull());
    QVERIFY(!tracks.at(2).coverImageUrl);  // another type's picture is no cover
    // Stored for the personal account, in this order.
    QCOMPARE(f.cache->getCachedMediaImages(), vm->userImages());
    QCOMPARE(f.cache->getCachedMusicTracks()->size(), 3);
    // The log must hold this exact line. The duration of 61.5 s appears as 1:01, since the
    // fraction is cut off and not rounded.
    QVERIFY(log.lines().contains(QStringLiteral("🎵 First track: title=Первый, cover=%1/c.png, duration=1:01").arg(f.origin)));
    // Three calls one after another, nothing more.
    QCOMPARE(f.mediaCalls(), 3);
  }

  void probeNeverHoldsTheMusic() {
    Fixture f;
    QVERIFY(f.start());
    f.fill(QString(), 1, 2, 2);
    f.probeHangs = true;
    auto vm = f.makeViewModel();
    // If the load awaited the probe, this wait could not end, as the probe never does. The music
    // is fetched after the videos, so finding both tracks shows that the load went past them.
    QVERIFY(loadDone(*vm));
    QCOMPARE(f.probed.size(), 1);
    QCOMPARE(vm->userMusicTracks().size(), 2);
    QVERIFY(!vm->isLoading());
  }

  void freshness_data() {
    QTest::addColumn<double>("after");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("emptyLists");
    QTest::addColumn<bool>("asksService");
    // Age is measured on the fake clock, so no row really waits. Lists 299 s old are still used
    // and 300.5 s is too old. Ten seconds would be fresh, but force overrides that, and so does
    // having nothing to show.
    QTest::newRow("within 300 s") << 299.0 << false << false << false;
    QTest::newRow("after 300 s") << 300.5 << false << false << true;
    QTest::newRow("forced") << 10.0 << true << false << true;
    QTest::newRow("nothing on screen") << 10.0 << false << true << true;
  }
  void freshness() {
    QFETCH(double, after);
    QFETCH(bool, force);
    QFETCH(bool, emptyLists);
    QFETCH(bool, asksService);
    Fixture f;
    QVERIFY(f.start());
    // The videos are empty in every row, so the emptyLists row leaves all three lists empty, while
    // the other rows still have images and a track on screen.
    f.fill(QString(), emptyLists ? 0 : 2, 0, emptyLists ? 0 : 1);
    auto vm = f.makeViewModel();
    QVERIFY(loadDone(*vm));
    // The first load has already made its own calls; only those beyond this count belong to the
    // second.
    const int before = f.mediaCalls();
    f.clock.nowValue += after;
    test::LogCapture log;
    QVERIFY(loadDone(*vm, force));
    QCOMPARE(f.mediaCalls() > before, asksService);
    // The age can be written out because only the 299 s row is served without asking.
    if (!asksService) QVERIFY(log.lines().contains(QStringLiteral("⚡ [MediaViewModel] Using cached media (299s old)")));
  }

  void diskCacheShowsFirst() {
    Fixture f;
    QVERIFY(f.start());
    // Stored before the view model exists, as if by an earlier run. readStored is left unset here,
    // so the lists come from the data cache itself.
    f.cache->cacheMediaImages({f.origin + "/old.png"});
    f.cache->cacheMusicTracks({MusicTrack{"t", f.origin + "/t.mp3", "Старый", {}, {}, {}}});
    // The service answers well after the disk's read has ended.
    f.serveOneEach(300, 0);
    auto vm = f.makeViewModel();
    QStringList seen;
    // Takes a snapshot of the images at every change, so that the cached list is seen even though
    // the service's replaces it moments later.
    connect(vm.get(), &MediaViewModel::listsChanged, vm.get(), [&] { seen.append(vm->userImages().join(',')); });
    QList<bool> loading;
    connect(vm.get(), &MediaViewModel::isLoadingChanged, vm.get(), [&] { loading.append(vm->isLoading()); });
    QVERIFY(loadDone(*vm));
    QCOMPARE(seen.first(), f.origin + "/old.png");  // the cache first
    QCOMPARE(seen.last(), f.origin + "/img0.png");
    QCOMPARE(loading, (QList<bool>{true, false}));   // the skeleton only until the disk's lists came
    QCOMPARE(vm->userImages(), QStringList{f.origin + "/img0.png"});
    QCOMPARE(vm->userVideos(), QStringList{f.origin + "/v0.mp4"});
    QVERIFY(vm->userMusicTracks().isEmpty());       // replaced by the service's empty list
    // The next start finds the service's lists on disk.
    QCOMPARE(f.cache->getCachedMediaImages(), QStringList{f.origin + "/img0.png"});
    // Expects an entry that holds an empty list, not a missing entry: the service's empty answer
    // is stored too, so the old track does not return at the next start.
    QCOMPARE(f.cache->getCachedMusicTracks(), QList<MusicTrack>{});
  }

  // The disk read runs beside the service's calls; whichever of a list's
  // two sources ends last, the service's list is the one left on screen.
  void diskReadAndServiceOrder_data() {
    QTest::addColumn<int>("releaseAfter");  // the service's replies done when the disk read ends
    QTest::addColumn<QStringList>("imagesSeen");
    QTest::addColumn<QStringList>("videosSeen");
    QTest::newRow("disk first, then the service") << 0 << QStringList{"old.png", "img0.png"}
                                                  << QStringList{"old.mp4", "v0.mp4"};
    // Each list is decided on its own: the images already came from the service, so the disk's are
    // dropped, while the disk's videos may still show until the service's arrive.
    QTest::newRow("after the images: those dropped") << 1 << QStringList{"img0.png"}
                                                     << QStringList{"old.mp4", "v0.mp4"};
    QTest::newRow("after all: the late read dropped") << 3 << QStringList{"img0.png"} << QStringList{"v0.mp4"};
  }
  void diskReadAndServiceOrder() {
    QFETCH(int, releaseAfter);
    QFETCH(QStringList, imagesSeen);
    QFETCH(QStringList, videosSeen);
    Fixture f;
    QVERIFY(f.start());
    OneShot release;
    QString askedFor;
    // Stands in for the disk read and stays suspended until release fires, which lets the test
    // choose the moment it ends. It refers to locals of this slot; they are declared before the
    // view model and so outlive it.
    f.readStored = [&](QString account) -> QCoro::Task<StoredMediaLists> {
      askedFor = account;
      QPointer<OneShot> gate(&release);
      co_await qCoro(gate.data(), &OneShot::fired);
      StoredMediaLists stored;
      stored.images = QStringList{f.origin + "/old.png"};
      stored.videos = QStringList{f.origin + "/old.mp4"};
      stored.tracks = QList<MusicTrack>{MusicTrack{"t", f.origin + "/t.mp3", "Старый", {}, {}, {}}};
      co_return stored;
    };
    auto vm = f.makeViewModel();
    QStringList images, videos;
    // Keeps only the last part of the link, so origin/old.png becomes old.png. listsChanged does
    // not say which list changed, so both are noted every time; repeats and empty lists are
    // skipped to leave just the sequence of distinct pictures.
    auto note = [](QStringList& seen, const QStringList& links) {
      const QString now = links.isEmpty() ? QString() : links.first().section(QLatin1Char('/'), -1);
      if (!now.isEmpty() && (seen.isEmpty() || seen.last() != now)) seen.append(now);
    };
    connect(vm.get(), &MediaViewModel::listsChanged, vm.get(), [&] {
      note(images, vm->userImages());
      note(videos, vm->userVideos());
    });
    // With the disk read ended after the images, the videos wait until it has.
    f.serveOneEach(0, releaseAfter == 1 ? 300 : 0);
    test::LogCapture log;
    auto load = vm->loadUserMedia(false);
    // Checked with no event loop run in between: the disk read has to start inside the call
    // itself. An account without an organization is named "personal".
    QCOMPARE(askedFor, QStringLiteral("personal"));
    QVERIFY(vm->isLoading());
    QVERIFY(!vm->currentTabEmpty());  // the skeleton, never the empty state, while the disk is read
    // Fired before the event loop has handled any reply, so the disk's lists are sure to come
    // first.
    if (releaseAfter == 0) release.fire();
    if (releaseAfter == 1) {
      QVERIFY(test::spinUntil([&] { return !vm->userImages().isEmpty(); }));
      release.fire();
    }
    test::wait(std::move(load));
    // The load above has ended with the read still pending, so the load does not wait for the
    // disk. The events are then processed so that the late result really arrives before the lists
    // are compared.
    if (releaseAfter == 3) release.fire();
    QCoreApplication::processEvents();
    QCOMPARE(images, imagesSeen);
    QCOMPARE(videos, videosSeen);
    QCOMPARE(vm->userImages(), QStringList{f.origin + "/img0.png"});
    QCOMPARE(vm->userVideos(), QStringList{f.origin + "/v0.mp4"});
    QVERIFY(vm->userMusicTracks().isEmpty());
    QVERIFY(!vm->isLoading());
    QCOMPARE(log.contains(QStringLiteral("came after the service's reply, dropped")), releaseAfter > 0);
  }

  void lateDiskReadOfAnotherAccountIsDropped() {
    Fixture f;
    QVERIFY(f.start());
    // Both accounts get empty lists from the service, so a picture seen in this test can only have
    // come from a disk read.
    f.fill(QString(), 0, 0, 0);
    f.fill(QStringLiteral("org3"), 0, 0, 0);
    OneShot release;
    QStringList askedFor;
    f.readStored = [&](QString account) -> QCoro::Task<StoredMediaLists> {
      askedFor.append(account);
      QPointer<OneShot> gate(&release);
      co_await qCoro(gate.data(), &OneShot::fired);
      StoredMediaLists stored;
      // The file name carries the account that was asked for, personal.png or org3.png, so a list
      // shown under the wrong account can be told apart.
      stored.images = QStringList{f.origin + "/" + account + ".png"};
      co_return stored;
    };
    auto vm = f.makeViewModel();
    QStringList seen;
    // Collects every image ever shown, not just the final list; otherwise a personal picture that
    // appeared for a moment would go unnoticed.
    connect(vm.get(), &MediaViewModel::listsChanged, vm.get(), [&] { seen += vm->userImages(); });
    auto first = vm->loadUserMedia(false);
    setOrganization(QStringLiteral("org3"));
    NotificationCenter::defaultCenter().post(notifications::organizationDidChange);
    // The notification alone must start the second load. Both reads are then waiting on the same
    // release, and the personal one is already out of date.
    QVERIFY(test::spinUntil([&] { return askedFor.size() == 2; }));
    QCOMPARE(askedFor, (QStringList{"personal", "org3"}));
    release.fire();  // both reads end now, the personal one first
    test::wait(std::move(first));
    // The personal load's one call, and the organization's three.
    QVERIFY(test::spinUntil([&] { return f.mediaCalls() == 4 && !vm->isLoading(); }));
    QVERIFY(!seen.contains(f.origin + "/personal.png"));  // never shown under the organization
    QVERIFY(vm->userImages().isEmpty());                   // the service's empty list wins in the end
    setOrganization(std::nullopt);
  }


  void failureKeepsWhatItHad() {
    Fixture f;
    QVERIFY(f.start());
    f.fill(QString(), 2, 1, 1);
    auto vm = f.makeViewModel();
    QVERIFY(loadDone(*vm));
    const QStringList images = vm->userImages();
    // The images are the first of the three calls, so failing them shows that the load stops
    // there.
    f.media->failType(QStringLiteral("image_url"), 500);
    // Past the 300 s limit; otherwise the next load would use the lists it has and never meet the
    // failure.
    f.clock.nowValue += 400;
    const int before = f.mediaCalls();
    test::LogCapture log;
    QVERIFY(loadDone(*vm));
    QCOMPARE(f.mediaCalls(), before + 1);  // videos and music are not asked
    QVERIFY(log.contains(QStringLiteral("❌ [MediaViewModel] Failed to load media: ")));
    QVERIFY(!vm->isLoading());
    QCOMPARE(vm->userImages(), images);
    // The timestamp stayed: the next load asks the service again.
    f.media->failType(QStringLiteral("image_url"), 0);
  }

  void accountSwitch_data() {
    QTest::addColumn<bool>("byNotification");
    QTest::newRow("the organization notification") << true;
    QTest::newRow("noticed at the next load") << false;
  }
  void accountSwitch() {
    QFETCH(bool, byNotification);
    Fixture f;
    QVERIFY(f.start());
    f.fill(QString(), 2, 1, 1);
    // Every count differs from the personal account's (1, 0, 2 against 2, 1, 1), so each list
    // shows by its size which account it belongs to.
    f.fill(QStringLiteral("org1"), 1, 0, 2);
    auto vm = f.makeViewModel();
    QVERIFY(loadDone(*vm));
    QCOMPARE(vm->userImages().size(), 2);
    setOrganization(QStringLiteral("org1"));
    if (byNotification) {
      NotificationCenter::defaultCenter().post(notifications::organizationDidChange);
      // Music is the last list fetched and only org1 has two tracks, so this condition holds only
      // once the images and videos have been replaced as well.
      QVERIFY(test::spinUntil([&] { return vm->userMusicTracks().size() == 2 && !vm->isLoading(); }));
    } else {
      QVERIFY(loadDone(*vm));  // well within 300 s: the account decides
    }
    QCOMPARE(vm->userImages(), QStringList{f.origin + "/org1/img0.png"});
    QVERIFY(vm->userVideos().isEmpty());
    QCOMPARE(f.cache->getCachedMediaImages(), vm->userImages());
    setOrganization(std::nullopt);
    // The cache picks its entry by the current organization, so switching back is enough to find
    // the personal lists again, before any load.
    QCOMPARE(f.cache->getCachedMediaImages()->size(), 2);  // the personal account's own entry
    QVERIFY(loadDone(*vm));
    QCOMPARE(vm->userImages().size(), 2);
  }

  void staleRepliesAreDropped() {
    Fixture f;
    QVERIFY(f.start());
    f.fill(QString(), 2, 0, 0);
    f.fill(QStringLiteral("org2"), 1, 0, 0);
    // The personal account's image list answers when the test lets it.
    standin::ReplyGate personalImages;
    // Replaces the lists set by fill with one image per account, named after it. Videos and music
    // are empty for both.
    f.server->route("GET", QStringLiteral("/chats/media"), [&](const standin::RecordedRequest& r) {
      const bool personal = !r.query.hasQueryItem(QStringLiteral("org"));
      const QString type = r.query.queryItemValue(QStringLiteral("type"));
      QJsonArray data;
      if (type == QLatin1String("image_url"))
        data.append(standin::MediaServiceStandIn::item(
            type, linkItem("imageUrl", f.origin + (personal ? QStringLiteral("/personal.png") : QStringLiteral("/org2.png")))));
      standin::Reply reply = standin::Reply::json(
          QJsonDocument(QJsonObject{{"data", data}, {"count", data.size()}}).toJson(QJsonDocument::Compact));
      // Only this one reply is held back; the organization's replies pass freely and overtake it.
      if (personal && type == QLatin1String("image_url")) reply.gate = &personalImages;
      return reply;
    });
    auto vm = f.makeViewModel();
    auto first = vm->loadUserMedia(false);
    // The personal request must have reached the server before the switch; otherwise there would
    // be no late reply to drop.
    QVERIFY(test::spinUntil([&] { return f.mediaCalls() == 1; }));
    // The user switches to an organization while the personal list is on its way.
    setOrganization(QStringLiteral("org2"));
    NotificationCenter::defaultCenter().post(notifications::organizationDidChange);
    // The organization's load has to finish while the personal reply is still held, so that the
    // stale list arrives after the good one and could overwrite it.
    QVERIFY(test::spinUntil([&] { return !vm->isLoading() && vm->userImages() == QStringList{f.origin + "/org2.png"}; }));
    // The personal list comes last; the first load has dealt with it when it ends.
    personalImages.open();
    test::wait(std::move(first));
    QCOMPARE(vm->userImages(), QStringList{f.origin + "/org2.png"});
    QCOMPARE(f.cache->getCachedMediaImages(), QStringList{f.origin + "/org2.png"});
    setOrganization(std::nullopt);
    QVERIFY(!f.cache->getCachedMediaImages());  // nothing stored under the personal account
  }

  void tabsAndEmptiness() {
    Fixture f;
    QVERIFY(f.start());
    f.fill(QString(), 2, 0, 0);
    auto vm = f.makeViewModel();
    QCOMPARE(vm->selectedTab(), MediaViewModel::MediaTab::Images);
    // Before the first load nothing is loading and there are no images, so the tab counts as
    // empty; once a load starts, the same empty list no longer does.
    QVERIFY(vm->currentTabEmpty());
    auto load = vm->loadUserMedia(false);
    QVERIFY(vm->isLoading());
    QVERIFY(!vm->currentTabEmpty());  // loading: the header and spinner, not the empty state
    test::wait(std::move(load));
    QVERIFY(!vm->currentTabEmpty());
    vm->setSelectedTab(MediaViewModel::MediaTab::Videos);
    QVERIFY(vm->currentTabEmpty());
    QCOMPARE(vm->emptyText(), QStringLiteral("Пока нет созданных видео"));
    QCOMPARE(vm->emptyIcon(), QStringLiteral("video"));
    QCOMPARE(vm->sectionTitle(), QStringLiteral("Мои видео"));
    QCOMPARE(MediaViewModel::tabFromTitle(QStringLiteral("Музыка")), MediaViewModel::MediaTab::Music);
    // Titles are matched by exact case; a title that does not match gives no tab rather than a
    // default one.
    QVERIFY(!MediaViewModel::tabFromTitle(QStringLiteral("музыка")));
  }

  void galleryOfAGrid_data() {
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("count");
    QTest::newRow("all web links") << QStringList{"https://a/1.png", "https://a/2.png", "https://a/3.png"} << 1 << 1 << 3;
    // The position refers to the filtered gallery, not to the grid. The unusable link before it is
    // left out, so the link clicked at 1 is found at 0 in a gallery of one.
    QTest::newRow("an unusable link before") << QStringList{"not a link ::", "https://a/2.png"} << 1 << 0 << 1;
    // The clicked link itself is filtered out, so the position is -1 although the gallery still
    // holds the other link. A click out of range gives -1 in the same way.
    QTest::newRow("a local file is never opened") << QStringList{"file:///etc/passwd", "https://a/2.png"} << 0 << -1 << 1;
    QTest::newRow("out of range") << QStringList{"https://a/1.png"} << 4 << -1 << 1;
  }
  void galleryOfAGrid() {
    QFETCH(QStringList, links);
    QFETCH(int, clicked);
    QFETCH(int, position);
    QFETCH(int, count);
    const auto [urls, at] = MediaViewModel::galleryFor(links, clicked);
    QCOMPARE(at, position);
    QCOMPARE(urls.size(), count);
  }

  void clickOpensTheViewer() {
    Fixture f;
    QVERIFY(f.start());
    f.media->setItems(QStringLiteral("image_url"),
                      QJsonArray{linkItem("imageUrl", QStringLiteral("file:///etc/hosts")), linkItem("imageUrl", f.origin + "/a.png"),
                                 linkItem("imageUrl", f.origin + "/missing.png")});
    test::FakeClock viewerClock;
    ImageViewerState viewer(viewerClock);
    // Built by hand because makeViewModel sets neither a viewer nor an image loader.
    MediaViewModel::Dependencies deps;
    deps.service = f.service.get();
    deps.cache = f.cache.get();
    deps.clock = &f.clock;
    deps.preloadImages = [](const QStringList&) {};
    deps.viewer = &viewer;
    QList<QUrl> asked;
    // Gives a picture for /a.png only; any other address yields a null image, which stands for a
    // failed load.
    deps.loadImage = [&](QUrl url) -> QCoro::Task<QImage> {
      asked.append(url);
      QImage image;
      if (url.path() == QLatin1String("/a.png")) {
        image = QImage(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
      }
      co_return image;
    };
    MediaViewModel vm(std::move(deps));
    QVERIFY(loadDone(vm));
    // The grid keeps all three links, the local file included; filtering happens only when one is
    // opened.
    QCOMPARE(vm.userImages().size(), 3);
    // The two clicks that must open nothing come before the one that works, since the viewer would
    // already be presented afterwards.
    test::wait(vm.openImageAt(0));  // the local file: nothing loads, nothing opens
    QVERIFY(asked.isEmpty());
    test::wait(vm.openImageAt(2));  // no picture: nothing opens
    QVERIFY(!viewer.isPresented());
    test::wait(vm.openImageAt(1));
    QVERIFY(viewer.isPresented());
    // Grid position 1 becomes gallery position 0 because the local file is left out. The picture
    // that cannot be loaded stays in the gallery, since its link is a proper web link.
    QCOMPARE(viewer.currentIndex(), 0);
    QCOMPARE(viewer.galleryURLs(), (QList<QUrl>{QUrl(f.origin + "/a.png"), QUrl(f.origin + "/missing.png")}));
    QVERIFY(viewer.hasImage());
  }

  // One account's music never plays on for the next: signing out and
  // deleting the account (which signs out) stop the app's one player and
  // empty its playlist; a deletion the service refuses keeps the session
  // and the music.
  void signOutEndsTheMusic_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("ends");
    QTest::newRow("sign-out") << "sign-out" << true;
    QTest::newRow("account deleted") << "delete" << true;
    QTest::newRow("deletion refused") << "refused" << false;
  }
  void signOutEndsTheMusic() {
    QFETCH(QString, how);
    QFETCH(bool, ends);
    Fixture f;
    QVERIFY(f.start());
    standin::AuthService& accounts = standin::installAuthService(*f.server);
    f.client->setAuthToken(accounts.openSession());
    if (how == QLatin1String("refused")) f.server->setReply("DELETE", QStringLiteral("/user"), standin::Reply::json("{}", 500));
    // What the prefetch after sign-in fetches is not what this checks.
    MediaPrefetchService::shared().setBody([](Cancellation&) -> QCoro::Task<void> { co_return; });
    // The factory is handed to a controller shared by the whole process and may outlive this slot,
    // so the list is owned jointly and not captured by reference. The QPointers turn null when the
    // controller destroys a player.
    auto players = std::make_shared<QList<QPointer<SilentPlayer>>>();
    MusicPlaybackController& music = MusicPlaybackController::shared();
    music.setPlayerFactory([players](const MusicPlayer::Source&) -> std::unique_ptr<MusicPlayer> {
      auto player = std::make_unique<SilentPlayer>();
      players->append(player.get());
      return player;
    });
    AuthViewModel::Dependencies d;
    d.client = f.client.get();
    d.cache = f.cache.get();
    d.disconnectChat = [] {};
    d.startLaunchCheck = false;
    AuthViewModel auth(std::move(d));
    test::wait(auth.checkAuth(false));
    QVERIFY(auth.isAuthenticated());

    QList<MusicTrack> tracks;
    for (int i = 0; i < 3; ++i)
      tracks.append(MusicTrack{QStringLiteral("t%1").arg(i), f.origin + QStringLiteral("/a%1.mp3").arg(i),
                               QStringLiteral("Трек %1").arg(i), {}, 60.0, {}});
    music.play(tracks, 0);
    QVERIFY(music.isPlaying() && music.isVisible());
    QCOMPARE(music.playlistButtonText(), QStringLiteral("1 / 3"));
    // Taken before the session ends, so that the very player that was running can be examined
    // afterwards.
    QPointer<SilentPlayer> player = players->last();
    QVERIFY(player && player->playing);

    if (how == QLatin1String("sign-out")) {
      auth.logout();
    } else {
      // A refused deletion comes back as an exception, which is expected in that row only. The
      // checks below then show that the session, the player and all three tracks are still there.
      try {
        test::wait(auth.deleteAccount());
      } catch (const std::exception&) {
        QVERIFY(!ends);  // only the refused deletion fails
      }
    }
    QCOMPARE(auth.isAuthenticated(), !ends);
    QCOMPARE(music.isPlaying(), !ends);
    QCOMPARE(music.isVisible(), !ends);
    QCOMPARE(music.trackCount(), ends ? 0 : 3);
    QCOMPARE(music.hasPlayer(), !ends);
    // A destroyed player leaves the pointer null, which counts as not playing.
    QCOMPARE(bool(player && player->playing), !ends);
    if (ends) QCOMPARE(music.playlistButtonText(), QStringLiteral("1 / 1"));
    // The refused row leaves the music running, so the shared controller is emptied here. Its
    // factory is then replaced with one that keeps nothing of this slot but still makes silent
    // players.
    music.endSession();
    music.setPlayerFactory([](const MusicPlayer::Source&) -> std::unique_ptr<MusicPlayer> {
      return std::make_unique<SilentPlayer>();
    });
  }

  void listModelsChangeOnlyWhatChanged() {
    MediaLinkListModel model;
    // The tester watches the model through every change below and reports a broken row signal or
    // index as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setLinks({"a", "b", "c"});
    // Attached after the first fill, so its insertion is not counted. The spies are never cleared,
    // so each later count is a running total.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setLinks({"a", "b", "c"});
    QCOMPARE(inserted.count() + removed.count() + changed.count(), 0);
    model.setLinks({"n", "a", "b", "c"});
    QCOMPARE(inserted.count(), 1);
    // rowsInserted carries the parent, the first row and the last row; arguments 1 and 2 both
    // being 0 means a single row at the top.
    QCOMPARE(inserted.first().at(1).toInt(), 0);
    QCOMPARE(inserted.first().at(2).toInt(), 0);
    model.setLinks({"n", "a", "x", "c"});
    QCOMPARE(changed.count(), 1);
    // The two rows that go, "a" and "x", are neighbours, so they must leave in one removal and not
    // two.
    model.setLinks({"n", "c"});
    QCOMPARE(removed.count(), 1);
    QCOMPARE(model.links(), (QStringList{"n", "c"}));
    // A reset would make a view rebuild all its rows and lose its place, so none of the changes
    // may cause one.
    QCOMPARE(reset.count(), 0);
    model.setLinks({});
    QCOMPARE(model.rowCount(), 0);
    // index(0) of an empty model is invalid, and the model has to answer it with an empty value
    // rather than read past its list.
    QCOMPARE(model.data(model.index(0), MediaLinkListModel::UrlRole), QVariant());
    model.setLinks({"file:///etc/passwd"});
    QCOMPARE(model.data(model.index(0), MediaLinkListModel::UrlRole).toUrl(), QUrl());  // only web links load

    MusicTrackListModel tracks;
    QAbstractItemModelTester trackTester(&tracks, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // 200 s is shown as 3:20. The cover is not a web link, so the cover role gives an empty URL,
    // just as the link model does for a local file.
    tracks.setTracks({MusicTrack{"1", "https://a/1.mp3", "Один", QStringLiteral("javascript:alert(1)"), 200, {}}});
    QCOMPARE(tracks.data(tracks.index(0), MusicTrackListModel::SubtitleRole).toString(), QStringLiteral("3:20 • ZorvaNet"));
    QCOMPARE(tracks.data(tracks.index(0), MusicTrackListModel::CoverUrlRole).toUrl(), QUrl());
  }

  // ---- the still cache ----

  void stillNames_data() {
    QTest::addColumn<QString>("key");
    QTest::newRow("empty") << QString();
    QTest::newRow("short") << QStringLiteral("https://a/v.mp4");
    QTest::newRow("long") << QStringLiteral("https://cdn.example.com/very/long/path/that/goes/on/and/on/for/sixty/bytes/video-1.mp4");
  }
  void stillNames() {
    QFETCH(QString, key);
    const QString name = VideoThumbnailCache::fileName(key);
    // The name has a fixed length of 64 characters plus the four of ".jpg", for an empty key as
    // for a long one, so no link can make it too long for the file system. Without a slash it also
    // stays inside the one folder.
    QCOMPARE(name.size(), 64 + 4);
    QVERIFY(name.endsWith(QStringLiteral(".jpg")));
    QVERIFY(!name.contains(QLatin1Char('/')));
    // Links that share a long beginning never share a still.
    QVERIFY(VideoThumbnailCache::fileName(key + QStringLiteral("?v=2")) != name);
  }

  void stillHitsAndMisses() {
    VideoThumbnailCache cache(QStringLiteral("TestStills"));
    // The folder is on disk and may still hold stills from an earlier run, which would turn the
    // first misses into hits.
    cache.clearAll();
    // The two links differ only near their end, so a name or key cut from their beginning would
    // mix up the two stills.
    const QString a = QStringLiteral("https://cdn.example.com/a-very-long-common-prefix-of-more-than-sixty-bytes/clip-1.mp4");
    const QString b = QStringLiteral("https://cdn.example.com/a-very-long-common-prefix-of-more-than-sixty-bytes/clip-2.mp4");
    QVERIFY(cache.memoryImage(a).isNull());
    QVERIFY(test::wait(cache.load(a)).isNull());  // miss on both tiers
    QImage still(300, 169, QImage::Format_RGB32);
    still.fill(Qt::darkCyan);
    cache.set(still, a);
    QVERIFY(!cache.memoryImage(a).isNull());  // at once, before the file is written
    QVERIFY(cache.memoryImage(b).isNull());
    // The file is written after set returns, so the disk checks have to wait until no write is
    // pending.
    QVERIFY(test::spinUntil([&] { return cache.pendingWrites() == 0; }));
    QVERIFY(QFile::exists(cache.diskPath(a)));
    QVERIFY(cache.diskCacheSize() > 0);
    // A second cache over the same folder finds it on disk.
    VideoThumbnailCache again(QStringLiteral("TestStills"));
    QVERIFY(again.memoryImage(a).isNull());
    // A hit on disk also fills the memory tier, which was empty a line before. Only the size is
    // compared, because JPEG does not keep the exact pixels.
    const QImage fromDisk = test::wait(again.load(a));
    QCOMPARE(fromDisk.size(), still.size());
    QVERIFY(!again.memoryImage(a).isNull());
    QVERIFY(test::wait(again.load(b)).isNull());
    // The memory tier keeps at most 50 stills.
    for (int i = 0; i < 60; ++i) again.set(still, QStringLiteral("k%1").arg(i));
    QCOMPARE(again.memoryCount(), VideoThumbnailCache::countLimit);
    // Writes still under way could put files back after the folder is cleared, so they are waited
    // for first.
    QVERIFY(test::spinUntil([&] { return again.pendingWrites() == 0; }));
    again.clearAll();
    QVERIFY(test::wait(again.load(a)).isNull());
    QCOMPARE(again.diskCacheSize(), 0);
  }
};

ZORVA_GUI_TEST_MAIN(MediaStudioTest)
#include "tst_media_studio.moc"
