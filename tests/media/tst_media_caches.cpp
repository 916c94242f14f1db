// The chat's image stores, the media file cache and the prefetch after
// sign-in, against the loopback stand-in: hits, misses, evictions, one fetch
// per link, names that never collide, web links only, and the prefetch's calls.
#include "ChatServiceStandIn.h"
#include "MediaServiceStandIn.h"
#include "StandInServer.h"
#include "api/APIClient.h"
#include "api/Cancellation.h"
#include "cache/DataCacheManager.h"
#include "chat/ChatService.h"
#include "chat/ChatTransport.h"
#include "media/CachedImage.h"
#include "media/ImageStore.h"
#include "media/MediaCaches.h"
#include "media/MediaService.h"
#include "media/MediaStream.h"
#include "mediaviewmodel/MediaPrefetchService.h"
#include "platform/AppInfo.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include "../chat/ChatTestSupport.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

using namespace zorva;

namespace {

// Each pixel gets the same colour and no alpha channel, so the picture can also be kept as JPEG.
// The eviction rows use it at 1 × 1 and pass their costs by hand, so its real size plays no part
// there.
QImage solid(int w, int h) {
  QImage i(w, h, QImage::Format_RGB32);
  i.fill(Qt::blue);
  return i;
}

// Only the folder differs from test to test, so each store keeps its disk copies apart, and two
// stores given the same folder share them. The file names come from the chat store's own diskKey,
// which lets a test work out a name beforehand.
ImageStore::Options storeOptions(const QString& folder) {
  ImageStore::Options o;
  o.folderName = folder;
  o.fileName = &ImageCache::diskKey;
  o.logName = QStringLiteral("ImageCache");
  return o;
}

// Goes through every request the server has recorded so far and compares the exact path. A count
// taken while a fetch is still on its way can therefore be one short, so callers wait for the load
// first.
int requestsTo(const standin::StandInServer& server, const QString& path) {
  int n = 0;
  for (const auto& r : server.requests())
    if (r.path == path) ++n;
  return n;
}

// One image part is made for each link in the order given, and a link given twice stays twice.
// With no links the content is an empty array, a message that asks for no pictures.
QJsonObject imageMessage(qint64 id, qint64 chatId, const QStringList& urls) {
  QJsonArray content;
  for (const QString& u : urls)
    content.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("image_url")}, {QStringLiteral("image_url"), u}});
  return {{QStringLiteral("id"), id},         {QStringLiteral("createdAt"), QStringLiteral("2025-01-01T00:00:00Z")},
          {QStringLiteral("chatId"), chatId}, {QStringLiteral("role"), QStringLiteral("assistant")},
          {QStringLiteral("content"), content}, {QStringLiteral("usageTokens"), 0}};
}

// The prefetch against the stand-in: a real API client and chat service, a
// data cache on a fake clock, the gallery stand-in.
struct PrefetchFixture {
  // Members are destroyed in reverse order, so the services go first, then the clocks and the
  // client they were built with, and the server last. Keep each member below the ones its
  // constructor is given.
  std::unique_ptr<standin::StandInServer> server;
  std::unique_ptr<standin::MediaServiceStandIn> media;
  std::unique_ptr<APIClient> client;
  SystemClock serviceClock{0.01};
  // Drives the data cache alone. A test adds seconds to nowValue to age what is cached without
  // waiting, while the chat service runs on its own clock above.
  test::FakeClock clock;
  std::unique_ptr<ChatService> chats;
  std::unique_ptr<DataCacheManager> cache;
  std::unique_ptr<MediaService> mediaService;

  // Listening comes first because the client's base address is read from the running server. False
  // means only that the server could not listen; the other members are then still null, and body()
  // must not be called.
  bool start() {
    server = std::make_unique<standin::StandInServer>();
    if (!server->listen()) return false;
    media = std::make_unique<standin::MediaServiceStandIn>(*server);
    client = std::make_unique<APIClient>(AppInfo(QJsonObject{{QStringLiteral("ZorvaAPIBaseURL"), server->apiBaseURL()}}),
                                         SecretStore::system(), UserDefaults::standard());
    client->setAuthToken(QStringLiteral("token-A"));
    chats = std::make_unique<ChatService>(*client, std::make_unique<WebSocketChatTransportFactory>(), serviceClock);
    cache = std::make_unique<DataCacheManager>(UserDefaults::standard(), clock);
    // The cache sits on the process's standard defaults, which outlive this fixture. Without the
    // clear, chats cached by an earlier test could count as fresh and take calls out of the next
    // prefetch.
    cache->clearAll();
    mediaService = std::make_unique<MediaService>(*client);
    return true;
  }
  // Mixes the fixture's own services with the process-wide image stores and media file cache. The
  // services are dereferenced here, so start() must have succeeded, and a test that counts fetches
  // has to clear the shared stores itself.
  MediaPrefetchService::Body body() {
    return MediaPrefetchService::stepsBody({*chats, *cache, *mediaService, ImageCache::shared(),
                                            ImageCacheManager::shared(), MediaFileCache::shared()});
  }
};

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot whose name ends in
// _data supplies the rows for the slot of the same name. The shared caches live through the whole
// run, so a test either clears them or uses links and folders of its own.
class MediaCachesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // ---- memory tier ----
  void memoryEviction_data() {
    // In each row the last insert is the one that may push others out. The position of a cost in
    // the list is also its key, so the kept keys lead back to their costs.
    QTest::addColumn<int>("countLimit");
    QTest::addColumn<qint64>("costLimit");
    QTest::addColumn<QList<qint64>>("costs");  // one insert per cost, keys "0", "1", …
    QTest::addColumn<QString>("touch");         // read before the last insert
    QTest::addColumn<QStringList>("kept");      // oldest first
    QTest::newRow("under both limits") << 3 << qint64(100) << QList<qint64>{10, 10, 10} << QString() << QStringList{"0", "1", "2"};
    QTest::newRow("count limit drops the oldest") << 2 << qint64(100) << QList<qint64>{1, 1, 1} << QString() << QStringList{"1", "2"};
    // Keys 0 and 1 fill the cache, then 0 is read and becomes the youngest. Inserting 2 goes over
    // the count of two, and the entry to go is 1, not 0. Eviction by insertion order alone would
    // keep 1 and 2.
    QTest::newRow("a read keeps an entry young") << 2 << qint64(100) << QList<qint64>{1, 1, 1} << QStringLiteral("0") << QStringList{"0", "2"};
    // 40 + 40 fits under 100, and adding 50 makes 130. Dropping key 0 brings it to 90, which fits,
    // so key 1 stays: eviction stops as soon as the limit holds.
    QTest::newRow("cost limit drops until it fits") << 10 << qint64(100) << QList<qint64>{40, 40, 50} << QString() << QStringList{"1", "2"};
    // The total stays 0 and can never pass the cost limit, so entries without a cost would pile up
    // if the count were not checked on its own.
    QTest::newRow("zero cost: count alone bounds") << 2 << qint64(100) << QList<qint64>{0, 0, 0} << QString() << QStringList{"1", "2"};
  }
  void memoryEviction() {
    QFETCH(int, countLimit);
    QFETCH(qint64, costLimit);
    QFETCH(QList<qint64>, costs);
    QFETCH(QString, touch);
    QFETCH(QStringList, kept);
    ImageMemoryCache cache(countLimit, costLimit);
    for (int i = 0; i < costs.size(); ++i) {
      // The read happens between the last two inserts, when every earlier key is still held. A
      // null here would mean the entry was dropped too soon, and the row would then prove nothing
      // about age.
      if (i == costs.size() - 1 && !touch.isEmpty()) QVERIFY(!cache.object(touch).isNull());
      cache.insert(QString::number(i), solid(1, 1), costs.at(i));
    }
    // The list is compared in order, so this checks the ages as well as which entries survived.
    QCOMPARE(QStringList(cache.keysByAge()), kept);
    qint64 total = 0;
    // Each kept key is turned back into its index. For kept 1 and 2 of the costs 40, 40, 50 the
    // total must be 90, which fails if an evicted entry's cost is not taken off.
    for (const QString& k : kept) total += costs.at(k.toInt());
    QCOMPARE(cache.totalCost(), total);
  }

  // ---- decoding and the stores' bounds ----
  void decodeBounded_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("expected");
    // The bound is a limit and not a target: 300 × 200 lies inside 2048 × 2048 and must not be
    // enlarged.
    QTest::newRow("small PNG stays as it is") << QSize(300, 200) << QByteArray("PNG") << QSize(300, 200);
    // Width is the tighter side: 2048 / 5000 = 0.4096, and 1250 × 0.4096 = 512. The JPEG row below
    // is held by its height instead, where 2048 / 4096 halves both sides to 500 × 2048.
    QTest::newRow("wide PNG fits the width") << QSize(5000, 1250) << QByteArray("PNG") << QSize(2048, 512);
    QTest::newRow("tall JPEG fits the height") << QSize(1000, 4096) << QByteArray("JPEG") << QSize(500, 2048);
  }
  void decodeBounded() {
    QFETCH(QSize, size);
    QFETCH(QByteArray, format);
    QFETCH(QSize, expected);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The picture is encoded first so that decodeImage starts from file bytes, as it does with a
    // server's reply. The buffer writes straight into bytes, which is complete once save returns.
    QVERIFY(picture.save(&buffer, format.constData()));
    const QImage decoded = decodeImage(bytes, QSize(2048, 2048));
    QCOMPARE(decoded.size(), expected);
    // The stores' cost limit counts decoded memory, not file size. A plain PNG of a few kilobytes
    // at 2048 × 512 still weighs 4 MB at four bytes a pixel.
    QCOMPARE(imageCost(decoded), decoded.sizeInBytes());
    // Bytes that are no picture give a null image, which callers take as a failed load. An error
    // page sent in place of a picture ends this way.
    QVERIFY(decodeImage("<html>no picture</html>", QSize(2048, 2048)).isNull());
  }

  // Site icons and search thumbnails go through their own small store: the
  // chat's pictures neither hold them nor get pushed out by them.
  void webPicturesKeepApart() {
    standin::StandInServer server;
    QVERIFY(server.listen());
    server.page("GET", QStringLiteral("/favicon.png"), [](const standin::RecordedRequest&) {
      // A square source lets the result match the bound exactly on both sides. At 1200 pixels it
      // is larger than a thumbnail needs, so keeping it unscaled would fail the size check below.
      return standin::Reply::text(test::pngBytes(Qt::green, QSize(1200, 1200)), 200, "image/png");
    });
    const QUrl url(server.origin().toString() + QStringLiteral("/favicon.png"));
    CachedImage icon;
    // The store is chosen before the link is set and the load begins, so that the fetch goes to
    // the web store from the start.
    icon.setStore(CachedImage::Store::Web);
    icon.setUrl(url);
    icon.load();
    QVERIFY(test::spinUntil([&] { return icon.hasImage(); }));
    QVERIFY(ImageCache::shared().memoryImage(url).isNull());
    const QImage held = WebImageCache::shared().store().memoryImage(url);
    QCOMPARE(held.size(), WebImageCache::maxPixelSize);  // kept no larger than a thumbnail needs
    // The total equals this one picture only while nothing else has been put into the shared web
    // store. Another test that loads web pictures in this process would have to clear it.
    QCOMPARE(WebImageCache::shared().store().memory().totalCost(), held.sizeInBytes());
    QVERIFY(!QFileInfo::exists(ImageCache::shared().diskPath(url)));
  }

  // Media transfers give up when nothing moves for the idle time, never
  // because the whole takes long; error pages and oversized files are
  // refused; a poster's transfer asks for the first part only.
  void mediaDownloads_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<bool>("prefixOnly");
    QTest::addColumn<int>("state");  // StreamBuffer::State
    QTest::addColumn<qint64>("received");
    QTest::newRow("slow but moving: had") << "/trickle" << qint64(0) << false << int(StreamBuffer::State::complete) << qint64(24000);
    // For failed rows the received column is not compared, so its 0 is only a filler. What these
    // rows check is the state and the -1 that a reader gets.
    QTest::newRow("never answers: idle time-out") << "/hang" << qint64(0) << false << int(StreamBuffer::State::failed) << qint64(0);
    QTest::newRow("error page: refused") << "/missing" << qint64(0) << false << int(StreamBuffer::State::failed) << qint64(0);
    QTest::newRow("larger than the cap: refused") << "/trickle" << qint64(10000) << false << int(StreamBuffer::State::failed) << qint64(0);
    // The same cap of 10000 bytes that refuses the file in the row above now marks where to stop,
    // and reaching it counts as complete.
    QTest::newRow("first part only") << "/trickle" << qint64(10000) << true << int(StreamBuffer::State::complete) << qint64(10000);
  }
  void mediaDownloads() {
    QFETCH(QString, path);
    QFETCH(qint64, maxBytes);
    QFETCH(bool, prefixOnly);
    QFETCH(int, state);
    QFETCH(qint64, received);
    standin::StandInServer server;
    QVERIFY(server.listen());
    QByteArray body(24000, 'v');
    server.page("GET", QStringLiteral("/trickle"), [body](const standin::RecordedRequest&) {
      // Twelve pieces 100 ms apart: far longer in all than the idle limit.
      standin::Reply r = standin::Reply::text(body, 200, "video/mp4");
      // 24000 bytes in pieces of 2000 take about 1.2 seconds, three times the idle limit of 400
      // ms, while each gap is only 100 ms. A limit on the whole transfer would fail this row; one
      // on silence does not.
      r.trickleBytes = 2000;
      r.trickleIntervalMs = 100;
      return r;
    });
    server.page("GET", QStringLiteral("/hang"), [](const standin::RecordedRequest&) {
      standin::Reply r;
      r.hang = true;
      return r;
    });
    QNetworkAccessManager network;
    MediaDownload::Options options;
    options.idle = std::chrono::milliseconds(400);
    options.maxBytes = maxBytes;
    options.prefixOnly = prefixOnly;
    MediaDownload download(network, QUrl(server.origin().toString() + path), options);
    QSignalSpy finished(&download, &MediaDownload::finished);
    // Five seconds leave room for the slowest row. Success and failure both end in the same
    // signal, so the buffer's state has to tell them apart.
    QVERIFY(finished.wait(5000));
    const auto buffer = download.buffer();
    QCOMPARE(int(buffer->state()), state);
    if (state == int(StreamBuffer::State::complete)) {
      QCOMPARE(buffer->received(), received);
      QCOMPARE(buffer->size(), received);
    }
    // HTTP byte ranges include their last byte, so 10000 bytes are asked for as 0 to 9999.
    if (prefixOnly) QCOMPARE(server.requests().first().header("Range"), QByteArray("bytes=0-9999"));
    // A reader past the end learns it at once, whichever way it ended.
    char byte = 0;
    // The position is one past the last byte held. Zero means the end of a whole file and -1 a
    // transfer that broke off, so a player can tell the two apart. The read is allowed to wait,
    // and it would hang here if the ended state did not release it.
    QCOMPARE(buffer->readAt(buffer->received(), &byte, 1, true), state == int(StreamBuffer::State::complete) ? 0 : -1);
  }

  // A reader that waits for bytes on its way gets them as they come, and a
  // cancelled reader stops waiting while other readers go on.
  void streamBufferReaders() {
    auto buffer = std::make_shared<StreamBuffer>();
    // With the size known in advance the device can report 6 bytes before any have come, and atEnd
    // stays false although nothing can be read yet.
    buffer->setExpectedSize(6);
    StreamBufferDevice device(buffer);
    // Unbuffered keeps QIODevice from reading ahead into a buffer of its own, which would ask for
    // bytes that have not arrived.
    QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    QCOMPARE(device.size(), 6);
    QVERIFY(!device.atEnd());
    // -2 is a value readAt is not expected to return: it gives a count, 0 at the end or -1 on
    // failure. As long as it is there, the reader has not come back.
    std::atomic<qint64> got{-2};
    QThread* reader = QThread::create([&] {
      char out[4];
      got = buffer->readAt(2, out, 4, true);
    });
    reader->start();
    // The bytes are added only once the reader is known to be waiting. Added earlier, they would
    // be found at once and the wake-up would go untested.
    QVERIFY(test::spinUntil([&] { return buffer->waitingReaders() == 1; }));
    QCOMPARE(got.load(), -2);
    // Four bytes arrive and the reader wanted four from position 2, so only two are there for it.
    // It returns with those two instead of waiting for the rest.
    buffer->append("abcd");
    QVERIFY(reader->wait(2000));
    QCOMPARE(got.load(), 2);  // "cd"
    delete reader;
    std::atomic_bool cancelled{false};
    reader = QThread::create([&] {
      char out[4];
      // Position 5 lies past the four bytes held, so this read has to wait. The flag belongs to
      // this reader alone, and cancelling leaves the buffer itself usable.
      got = buffer->readAt(5, out, 1, true, &cancelled);
    });
    reader->start();
    QVERIFY(test::spinUntil([&] { return buffer->waitingReaders() == 1; }));
    // The flag is set before the wake-up. The other way round, the reader could wake, find neither
    // bytes nor a cancel, and go back to waiting with nobody left to wake it.
    cancelled = true;
    buffer->wakeReaders();
    QVERIFY(reader->wait(2000));
    QCOMPARE(got.load(), -1);
    delete reader;
    // The buffer goes on filling after the cancelled read. Two more bytes make six, so asking for
    // eight from position 4 gives the last two and does not fail.
    buffer->append("ef");
    buffer->finish(true);
    char out[8];
    QCOMPARE(buffer->readAt(4, out, 8, true), 2);
    QVERIFY(device.seek(6));
    QVERIFY(device.atEnd());
  }

  // ---- the chat's image store ----
  void oneFetchPerLinkThenMemoryThenDisk() {
    standin::StandInServer server;
    QVERIFY(server.listen());
    server.page("GET", QStringLiteral("/img/a.png"), [](const standin::RecordedRequest&) {
      standin::Reply r = standin::Reply::text(test::pngBytes(Qt::red), 200, "image/png");
      // The delay keeps the first fetch open while the second load is asked for. With an instant
      // reply the second could be answered from memory, and sharing a fetch would not be tested.
      r.delayMs = 40;
      return r;
    });
    const QUrl url(server.origin().toString() + QStringLiteral("/img/a.png"));
    // No page is registered for this link. The picture can only come from what set() stored, and
    // the request count of 0 at the end confirms it.
    const QUrl handed(server.origin().toString() + QStringLiteral("/img/handed.png"));
    const QString folder = QStringLiteral("StoreA");
    QString path;
    {
      ImageStore store(storeOptions(folder));
      auto first = store.load(url);
      auto second = store.load(url);  // joins the fetch in flight
      QVERIFY(store.isLoading(url));
      const QImage a = test::wait(std::move(first));
      const QImage b = test::wait(std::move(second));
      QCOMPARE(a.size(), QSize(4, 4));
      QCOMPARE(a, b);
      QCOMPARE(requestsTo(server, url.path()), 1);
      QCOMPARE(store.loadsInFlight(), 0);
      // A load answers before its disk copy is written, so the file is looked at only after the
      // pending writes have drained.
      QVERIFY(test::spinUntil([&] { return store.pendingWrites() == 0; }));
      // The disk copy is the file as served (what a save writes), named by
      // the SHA-256 of exactly the link, without extension.
      path = store.diskPath(url);
      QCOMPARE(QFileInfo(path).fileName(),
               QString::fromLatin1(QCryptographicHash::hash(url.toString().toUtf8(), QCryptographicHash::Sha256).toHex()));
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadOnly));
      // Comparing with the served bytes shows that the file was not encoded again, which would
      // lose quality and change what a save writes.
      QCOMPARE(file.readAll(), test::pngBytes(Qt::red));
      // The cost is what the decoded picture holds in memory.
      QCOMPARE(store.memory().totalCost(), a.sizeInBytes());
      // A second load is a memory hit: no request.
      QCOMPARE(test::wait(store.load(url)).size(), QSize(4, 4));
      QCOMPARE(requestsTo(server, url.path()), 1);
      // A picture handed over decoded has no file of its own: it is kept as JPEG.
      store.set(solid(6, 2), handed);
      QVERIFY(test::spinUntil([&] { return store.pendingWrites() == 0; }));
      QFile jpegFile(store.diskPath(handed));
      QVERIFY(jpegFile.open(QIODevice::ReadOnly));
      // Every JPEG file starts with the bytes FF D8 FF, so three bytes are enough to tell the
      // format although the name has no extension.
      QVERIFY(jpegFile.read(3).startsWith("\xFF\xD8\xFF"));
    }
    // "After a restart": a new store answers from disk, counted as decoded too.
    ImageStore restarted(storeOptions(folder));
    // The first store is gone with its memory, so an unchanged request count leaves the disk as
    // the only source.
    const QImage fromDisk = test::wait(restarted.load(url));
    QCOMPARE(fromDisk.size(), QSize(4, 4));
    QCOMPARE(requestsTo(server, url.path()), 1);
    QCOMPARE(restarted.memory().totalCost(), fromDisk.sizeInBytes());
    // A JPEG copy (as earlier versions kept every picture) reads back as well.
    QCOMPARE(test::wait(restarted.load(handed)).size(), QSize(6, 2));
    QCOMPARE(requestsTo(server, handed.path()), 0);
    // Clearing empties the folder but leaves it in place, so later writes do not have to make it
    // again.
    restarted.clearAll();
    QVERIFY(QDir(restarted.folder().path()).exists());
    QCOMPARE(restarted.folder().diskCacheSize(), 0);
  }

  // A view's picture whose link changes in place (its row updated, not
  // rebuilt) loads the new link by itself; the first link's late answer
  // never lands on it.
  void viewPictureFollowsItsLink() {
    standin::StandInServer server;
    QVERIFY(server.listen());
    standin::ReplyGate firstAnswer;
    server.page("GET", QStringLiteral("/img/before.png"), [&](const standin::RecordedRequest&) {
      standin::Reply r = standin::Reply::text(test::pngBytes(Qt::red), 200, "image/png");
      // The gate holds the first answer back until the test opens it, so the order of the two
      // answers is fixed and does not hang on timing.
      r.gate = &firstAnswer;
      return r;
    });
    server.page("GET", QStringLiteral("/img/after.png"), [](const standin::RecordedRequest&) {
      return standin::Reply::text(test::pngBytes(Qt::blue), 200, "image/png");
    });
    const QUrl before(server.origin().toString() + QStringLiteral("/img/before.png"));
    CachedImage picture;
    picture.setUrl(before);
    QVERIFY(!picture.isLoading());  // nothing loads until the view asks
    picture.load();
    QVERIFY(picture.isLoading());
    // No second load() is called. Having been asked once, the picture follows a new link by
    // itself, whereas setting the first link above started nothing.
    picture.setUrl(QUrl(server.origin().toString() + QStringLiteral("/img/after.png")));
    QTRY_VERIFY(picture.hasImage());
    QCOMPARE(picture.image().pixelColor(0, 0), QColor(Qt::blue));
    // Makes sure the first request has reached the server before its gate is opened. Otherwise the
    // late answer this test is about might not exist yet.
    QTRY_COMPARE(requestsTo(server, QStringLiteral("/img/before.png")), 1);
    // The first link's answer comes now. Once the store keeps it, the view's
    // old load has resumed with it in the same turn.
    firstAnswer.open();
    // The overtaken fetch is not wasted: the store still keeps its picture under the first link.
    // Only the view must ignore it and stay blue.
    QTRY_VERIFY(!picture.pictureStore().memoryImage(before).isNull());
    QCOMPARE(picture.image().pixelColor(0, 0), QColor(Qt::blue));
    QVERIFY(!picture.isLoading());
  }

  void namesNeverCollide() {
    // The links differ in letter case, in the query, or only in the last character after 95 equal
    // ones. A name that folds case, drops the query or cuts the link short would make two of them
    // collide.
    const QStringList links{QStringLiteral("https://x.test/a/photo.png"), QStringLiteral("https://x.test/a/PHOTO.png"),
                            QStringLiteral("https://x.test/a/photo.png?v=2"),
                            QStringLiteral("https://x.test/") + QString(80, QLatin1Char('a')) + QStringLiteral("1"),
                            QStringLiteral("https://x.test/") + QString(80, QLatin1Char('a')) + QStringLiteral("2")};
    // Sets swallow duplicates, so a size equal to the number of links means that no two names are
    // the same.
    QSet<QString> chat, gallery;
    for (const QString& l : links) {
      chat.insert(ImageCache::diskKey(QUrl(l)));
      gallery.insert(ImageCacheManager::fileName(QUrl(l)));
      QVERIFY(ImageCacheManager::fileName(QUrl(l)).endsWith(QStringLiteral(".jpg")));
      // A SHA-256 digest has 32 bytes, which is 64 hex digits whatever the length of the link, so
      // long links cannot exceed the limit on file names.
      QCOMPARE(ImageCache::diskKey(QUrl(l)).size(), 64);
    }
    QCOMPARE(chat.size(), links.size());
    QCOMPARE(gallery.size(), links.size());  // also links that agree in their first 75 bytes
  }

  void failuresAndSchemes() {
    standin::StandInServer server;
    QVERIFY(server.listen());
    server.page("GET", QStringLiteral("/err.png"), [](const standin::RecordedRequest&) {
      return standin::Reply::text("<html>Not found</html>", 404, "text/html");
    });
    server.page("GET", QStringLiteral("/404image.png"), [](const standin::RecordedRequest&) {
      // A picture that decodes, sent with an error status, separates the two rules: a store that
      // looks only at the bytes takes it, and one that requires success does not.
      return standin::Reply::text(test::pngBytes(Qt::green), 404, "image/png");
    });
    ImageStore chat(storeOptions(QStringLiteral("StoreB")));
    ImageStore::Options go = storeOptions(QStringLiteral("StoreC"));
    go.requireSuccessStatus = true;
    ImageStore gallery(std::move(go));
    test::LogCapture log;
    const QUrl errorPage(server.origin().toString() + QStringLiteral("/err.png"));
    QVERIFY(test::wait(chat.load(errorPage)).isNull());
    QVERIFY(test::wait(chat.load(errorPage)).isNull());  // tried again
    // Two requests show that a failure is not remembered. A link that was down for a moment can
    // load the next time it is asked for.
    QCOMPARE(requestsTo(server, QStringLiteral("/err.png")), 2);
    QVERIFY(log.lines().isEmpty());
    QCOMPARE(chat.folder().diskCacheSize(), 0);
    // The gallery store takes only 2xx replies; the chat store takes any picture.
    const QUrl picture404(server.origin().toString() + QStringLiteral("/404image.png"));
    QVERIFY(test::wait(gallery.load(picture404)).isNull());
    QVERIFY(!test::wait(chat.load(picture404)).isNull());

    // Local files: only when the caller says the file is the user's own.
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("mine.png"));
    QFile f(local);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(test::pngBytes(Qt::yellow, QSize(3, 2)));
    // Closing writes out what QFile still buffers. The store opens the file by its path and could
    // otherwise find it empty or cut short.
    f.close();
    const QUrl fileUrl = QUrl::fromLocalFile(local);
    // The refusal is checked first, while the store holds no copy of this file. After the
    // permitted load below, a copy in memory could answer and hide a missing check.
    QVERIFY(test::wait(chat.load(fileUrl)).isNull());
    QCOMPARE(test::wait(chat.load(fileUrl, true)).size(), QSize(3, 2));
    QVERIFY(test::spinUntil([&] { return chat.pendingWrites() == 0; }));
    QVERIFY(QFile::exists(chat.diskPath(fileUrl)));  // the JPEG copy
    QVERIFY(test::wait(chat.load(QUrl(QStringLiteral("ftp://x.test/a.png")))).isNull());
    QVERIFY(test::wait(chat.load(QUrl(QStringLiteral("data:image/png;base64,AAAA")))).isNull());
  }

  void prefetchOfMessages() {
    standin::StandInServer server;
    QVERIFY(server.listen());
    server.page("GET", QStringLiteral("/p/1.png"), [](const standin::RecordedRequest&) {
      return standin::Reply::text(test::pngBytes(Qt::red), 200, "image/png");
    });
    const QString url = server.origin().toString() + QStringLiteral("/p/1.png");
    ChatMessage m;
    // Four of the five parts are images: the same link twice, a local file and a string that is no
    // link. The log counts three, yet the web link is fetched only once.
    m.content = QList<MessageContent>{MessageContent::image(url), MessageContent::text(QStringLiteral("x")),
                                      MessageContent::image(url), MessageContent::image(QStringLiteral("file:///etc/passwd")),
                                      MessageContent::image(QStringLiteral("::not a url"))};
    test::LogCapture log;
    ImageCache::shared().prefetchImages(imageLinks({m}));
    QVERIFY(log.contains(QStringLiteral("📦 [ImageCache] Prefetching 3 images")));
    // The prefetch gives nothing to wait on, so the test watches the memory tier until the picture
    // appears and only then counts requests.
    QVERIFY(test::spinUntil([&] { return !ImageCache::shared().memoryImage(QUrl(url)).isNull(); }));
    QCOMPARE(requestsTo(server, QStringLiteral("/p/1.png")), 1);
  }

  // ---- media file cache ----
  void mediaFileNames_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("extension");
    // The extension is taken from the path without the query and keeps its capitals. The hash in
    // the name covers the whole link, query included, so two signatures of one clip are two files.
    QTest::newRow("capital MOV with a query") << QStringLiteral("https://cdn.test/v/clip.MOV?sig=1") << QStringLiteral("MOV");
    QTest::newRow("no extension") << QStringLiteral("https://cdn.test/v/clip") << QStringLiteral("mp3");
    QTest::newRow("mp4") << QStringLiteral("https://cdn.test/v/a.mp4") << QStringLiteral("mp4");
    // A path of dots must not reach the file name, where it could lead out of the folder. It falls
    // back to mp3, like a link without an extension.
    QTest::newRow("dots only") << QStringLiteral("https://cdn.test/v/..") << QStringLiteral("mp3");
  }
  void mediaFileNames() {
    QFETCH(QString, link);
    QFETCH(QString, extension);
    const QFileInfo info(MediaFileCache::shared().diskPath(QUrl(link)));
    QCOMPARE(info.absolutePath(), QFileInfo(MediaFileCache::shared().folder().path()).absoluteFilePath());
    QCOMPARE(info.fileName(), ImageCache::diskKey(QUrl(link)) + QLatin1Char('.') + extension);
  }

  void mediaFileDownloads() {
    standin::StandInServer server;
    QVERIFY(server.listen());
    int served = 0;
    server.page("GET", QStringLiteral("/v/a.mp4"), [&](const standin::RecordedRequest&) {
      // The number at the end tells which reply a file came from. A second download would write
      // video-bytes-2 and show in the content as well as in the count.
      standin::Reply r = standin::Reply::text(QByteArray("video-bytes-") + QByteArray::number(++served), 200, "video/mp4");
      r.delayMs = 40;
      return r;
    });
    server.page("GET", QStringLiteral("/v/gone.mp4"), [](const standin::RecordedRequest&) {
      return standin::Reply::text("<html>gone</html>", 404, "text/html");
    });
    MediaFileCache& cache = MediaFileCache::shared();
    cache.clearAll();
    const QUrl url(server.origin().toString() + QStringLiteral("/v/a.mp4"));
    QVERIFY(cache.cachedFilePath(url).isEmpty());
    auto first = cache.cacheFile(url);
    auto second = cache.cacheFile(url);  // shares the registered download
    const QString a = test::wait(std::move(first));
    const QString b = test::wait(std::move(second));
    QCOMPARE(a, cache.diskPath(url));
    QCOMPARE(b, a);
    QCOMPARE(served, 1);
    QCOMPARE(cache.cachedFilePath(url), a);
    QFile file(a);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("video-bytes-1"));
    // Once on disk, never fetched again.
    QCOMPARE(test::wait(cache.cacheFile(url)), a);
    QCOMPARE(served, 1);
    // The text before the number has 12 characters, and with the digit 1 the only file holds 13
    // bytes. This works because the shared cache was cleared at the start.
    QCOMPARE(cache.diskCacheSize(), 13);

    test::LogCapture log;
    const QUrl gone(server.origin().toString() + QStringLiteral("/v/gone.mp4"));
    // An empty path is the sign of failure. A refused reply leaves nothing on disk, so the error
    // page can never be played as a video later.
    QVERIFY(test::wait(cache.cacheFile(gone)).isEmpty());
    QVERIFY(!QFile::exists(cache.diskPath(gone)));
    QVERIFY(log.lines().isEmpty());
    // Not a web link: nothing is fetched or copied.
    QVERIFY(test::wait(cache.cacheFile(QUrl(QStringLiteral("file:///etc/hostname")))).isEmpty());
    // An unreachable host logs its line.
    QVERIFY(test::wait(cache.cacheFile(QUrl(QStringLiteral("http://127.0.0.1:1/x.mp3")))).isEmpty());
    // A host that cannot be reached is logged with the last part of the link, while the 404 above
    // stays silent. The reason after the colon is left open because its wording comes from the
    // system.
    QVERIFY(log.contains(QStringLiteral("⚠️ [MediaFileCache] Failed to cache x.mp3: ")));

    cache.clearAll();
    QVERIFY(cache.cachedFilePath(url).isEmpty());
    QCOMPARE(cache.diskCacheSize(), 0);
  }

  // Other users of the computer can read neither the folders nor the files:
  // folders 0700 (also one an older version left 0755, and after a clear),
  // files 0600.
  void cacheFoldersAndFilesArePrivate() {
    const auto mode = [](const QString& path) {
      // The mask keeps the owner, group and other bits. Qt also reports what the current user may
      // do in separate flags, and those would make a comparison with a plain mode fail.
      return QFileInfo(path).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                              QFile::WriteOther | QFile::ExeOther);
    };
    const QFile::Permissions folderMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFile::Permissions fileMode = QFile::ReadOwner | QFile::WriteOwner;
    for (const CacheFolder* folder : {&ImageCache::shared().folder(), &ImageCacheManager::shared().folder(),
                                      &MediaFileCache::shared().folder(), &VideoThumbnailCache::shared().folder()})
      QCOMPARE(mode(folder->path()), folderMode);

    standin::StandInServer server;
    QVERIFY(server.listen());
    server.page("GET", QStringLiteral("/img/private.png"), [](const standin::RecordedRequest&) {
      return standin::Reply::text(test::pngBytes(Qt::green), 200, "image/png");
    });
    server.page("GET", QStringLiteral("/v/private.mp4"), [](const standin::RecordedRequest&) {
      return standin::Reply::text("video", 200, "video/mp4");
    });
    const QString old = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/StoreOld");
    QVERIFY(QDir().mkpath(old));
    // The mode is set outright, since what mkpath gives depends on the umask. This makes the
    // folder 0755 before the store sees it, so the next check proves that an existing folder is
    // tightened too.
    QVERIFY(QFile::setPermissions(old, folderMode | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    ImageStore store(storeOptions(QStringLiteral("StoreOld")));
    QCOMPARE(mode(store.folder().path()), folderMode);
    const QUrl picture(server.origin().toString() + QStringLiteral("/img/private.png"));
    QVERIFY(!test::wait(store.load(picture)).isNull());
    QVERIFY(test::spinUntil([&] { return store.pendingWrites() == 0; }));
    QVERIFY(QFile::exists(store.diskPath(picture)));
    QCOMPARE(mode(store.diskPath(picture)), fileMode);
    store.clearAll();
    QCOMPARE(mode(store.folder().path()), folderMode);

    const QString video = test::wait(MediaFileCache::shared().cacheFile(QUrl(server.origin().toString() + "/v/private.mp4")));
    QVERIFY(!video.isEmpty());
    QCOMPARE(mode(video), fileMode);
    MediaFileCache::shared().clearAll();
    QCOMPARE(mode(MediaFileCache::shared().folder().path()), folderMode);
  }

  // ---- the prefetch after sign-in ----
  void prefetchCallLog() {
    PrefetchFixture f;
    QVERIFY(f.start());
    standin::StandInServer& server = *f.server;
    standin::ChatServiceStandIn chatStandIn(server);
    standin::MediaServiceStandIn& media = *f.media;
    test::FakeClock& clock = f.clock;
    DataCacheManager& cache = *f.cache;
    // All three shared stores are emptied, because a picture or file left by an earlier test would
    // be a hit and its request would be missing from the log.
    ImageCache::shared().clearAll();
    ImageCacheManager::shared().clearAll();
    MediaFileCache::shared().clearAll();

    const QString origin = server.origin().toString();
    // More chats than the prefetch reads messages for, so the limit of 20 shows: all 25 are cached
    // as a list, and the last five must have no message call.
    for (int i = 0; i < 25; ++i) chatStandIn.addChat(QStringLiteral("Беседа %1").arg(i));
    // The ids are taken in the order the server lists them, since the prefetch walks that list and
    // the calls are compared one by one.
    const QJsonArray listed = chatStandIn.chats();
    auto idAt = [&](int i) { return listed.at(i).toObject().value(QStringLiteral("id")).toInteger(); };
    for (int i = 0; i < 25; ++i)
      chatStandIn.setMessages(idAt(i), QJsonArray{imageMessage(i + 1, idAt(i), i == 0 ? QStringList{origin + "/img/chat.png", origin + "/img/chat.png"} : QStringList{})});
    // Chat 1 was fetched 100 s ago (fresh), chat 2 400 s ago (stale).
    cache.cacheMessages({}, idAt(1));
    cache.cacheMessages({}, idAt(2));
    // Both chats start at the same time. After 300 s chat 1 is cached again and 100 s more pass,
    // so their ages are 100 s and 400 s and only chat 2 is fetched again.
    clock.nowValue += 300;
    cache.cacheMessages({}, idAt(1));
    clock.nowValue += 100;
    // Chat 3's messages fail.
    server.route("GET", QStringLiteral("/chats/%1/messages").arg(idAt(3)), [](const standin::RecordedRequest&) {
      return standin::Reply::json(R"({"message":"boom"})", 400);
    });

    media.setItems(QStringLiteral("image_url"), QJsonArray{QJsonObject{{"imageUrl", origin + "/img/g1.png"}},
                                                           QJsonObject{{"imageUrl", origin + "/img/g2.png"}}});
    // The first video has only the HD link, which is then used. The second has both, and its plain
    // videoUrl wins, so the file called unused must not appear among the requests.
    media.setItems(QStringLiteral("video_url"), QJsonArray{QJsonObject{{"hdVideoUrl", origin + "/v/hd.mp4"}},
                                                           QJsonObject{{"videoUrl", origin + "/v/sd.mp4"}, {"hdVideoUrl", origin + "/v/unused.mp4"}}});
    media.setItems(QStringLiteral("music_url"), QJsonArray{QJsonObject{{"audioUrl", origin + "/a/song.mp3"}, {"imageUrl", origin + "/img/cover.png"}},
                                                           QJsonObject{{"audioUrl", origin + "/a/bare"}}});
    for (const QString p : {"/img/chat.png", "/img/g1.png", "/img/g2.png", "/img/cover.png"})
      media.addFile(p, test::pngBytes(Qt::red), "image/png");
    for (const QString p : {"/v/hd.mp4", "/v/sd.mp4", "/a/song.mp3", "/a/bare"}) media.addFile(p, "bytes", "video/mp4");

    MediaPrefetchService prefetch;
    prefetch.setBody(f.body());
    QSignalSpy finished(&prefetch, &MediaPrefetchService::prefetchFinished);
    test::LogCapture log;
    // Drops whatever was recorded during setup, so the log starts with the prefetch's own first
    // call.
    server.clearRequests();
    prefetch.prefetchIfNeeded();
    QVERIFY(finished.wait(15000));

    QStringList calls;
    for (const auto& r : server.requests()) {
      QString line = r.endpoint;
      // Only the media calls carry a type, and they are compared with their whole query, page size
      // and offset included. Other calls are reduced to the endpoint.
      if (r.query.hasQueryItem(QStringLiteral("type"))) line += QLatin1Char('?') + r.rawQuery;
      calls.append(line);
    }
    QStringList expected{QStringLiteral("/chats")};
    // Twenty chats less the fresh one make 19 calls, and the failed read's second try makes 20.
    // With the chat list before them and the image list after, the fixed part of the log is 22
    // calls long.
    for (int i = 0; i < 20; ++i) {
      if (i == 1) continue;  // fresh: fetched 100 s ago
      expected.append(QStringLiteral("/chats/%1/messages").arg(idAt(i)));
      if (i == 3) expected.append(expected.last());  // the chat service's own second try of a failed read
    }
    expected << QStringLiteral("/chats/media?type=image_url&limit=50&offset=0");
    // The gallery store's preload and the chat store's loads run side by side.
    QStringList rest = calls.mid(expected.size());
    QCOMPARE(calls.mid(0, expected.size()), expected);
    // The gallery store and the chat store each keep their own copy, so each picture is asked for
    // twice. Their order varies, so they are counted and taken out before the strict comparison of
    // the rest.
    QCOMPARE(rest.count(QStringLiteral("/img/g1.png")), 2);  // once per image store
    QCOMPARE(rest.count(QStringLiteral("/img/g2.png")), 2);
    rest.removeAll(QStringLiteral("/img/g1.png"));
    rest.removeAll(QStringLiteral("/img/g2.png"));
    // The remaining steps run one after another: videos, then music covers, then audio, then
    // pictures from cached messages. The chat picture comes once although its message links it
    // twice.
    QCOMPARE(rest, (QStringList{QStringLiteral("/chats/media?type=video_url&limit=50&offset=0"), QStringLiteral("/v/hd.mp4"),
                               QStringLiteral("/v/sd.mp4"), QStringLiteral("/chats/media?type=music_url&limit=50&offset=0"),
                               QStringLiteral("/img/cover.png"), QStringLiteral("/a/song.mp3"), QStringLiteral("/a/bare"),
                               QStringLiteral("/img/chat.png")}));
    for (const QString line : {"📦 [Prefetch] Starting background prefetch...", "📦 [Prefetch] Cached 25 chats",
                               "📦 [Prefetch] Prefetched messages for up to 20 chats",
                               "📦 [MediaPrefetch] Prefetching 2 gallery images", "📦 [Prefetch] Prefetching 2 video files",
                               "📦 [Prefetch] Video prefetch complete", "📦 [Prefetch] Prefetching 1 music covers",
                               "📦 [Prefetch] Prefetching 2 audio files", "📦 [Prefetch] Audio prefetch complete",
                               "📦 [Prefetch] Background prefetch complete"})
      QVERIFY2(log.lines().contains(line), qPrintable(line));
    QVERIFY(log.contains(QStringLiteral("⚠️ [Prefetch] Messages for chat %1 failed: ").arg(idAt(3))));
    // This count is of links and not of fetches: the message names one picture twice, so the line
    // says 2 where the server saw a single request.
    QVERIFY(log.lines().contains(QStringLiteral("📦 [MediaPrefetch] Prefetching 2 chat images from cache")));
    QVERIFY(!MediaFileCache::shared().cachedFilePath(QUrl(origin + "/v/hd.mp4")).isEmpty());
    QVERIFY(!MediaFileCache::shared().cachedFilePath(QUrl(origin + "/a/bare")).isEmpty());

    // Failing lists: each step logs its line, the next still runs.
    media.failType(QStringLiteral("image_url"), 400);
    media.setItems(QStringLiteral("video_url"), {});
    server.route("GET", QStringLiteral("/chats"), [](const standin::RecordedRequest&) {
      return standin::Reply::json(R"({"message":"down"})", 400);
    });
    // The first run has already logged lines about video files and finished audio. Without the
    // clear, the check for a missing line would fail and the one for audio would pass for the
    // wrong reason.
    log.clear();
    prefetch.reset();
    prefetch.prefetchIfNeeded();
    QVERIFY(finished.wait(15000));
    QVERIFY(log.contains(QStringLiteral("⚠️ [Prefetch] Chat data prefetch failed: ")));
    QVERIFY(log.contains(QStringLiteral("⚠️ [MediaPrefetch] Images prefetch failed: ")));
    QVERIFY(!log.contains(QStringLiteral("video files")));  // an empty kind logs nothing
    // Audio comes after the failed chat list, the failed image list and the empty video list, so
    // this line proves that none of them ended the run.
    QVERIFY(log.contains(QStringLiteral("📦 [Prefetch] Audio prefetch complete")));
  }

  void cancelledPrefetchStopsItsLoops() {
    PrefetchFixture f;
    QVERIFY(f.start());
    standin::StandInServer& server = *f.server;
    standin::MediaServiceStandIn& media = *f.media;
    MediaFileCache::shared().clearAll();
    const QString origin = server.origin().toString();
    QJsonArray videos;
    for (int i = 0; i < 5; ++i) {
      videos.append(QJsonObject{{"videoUrl", origin + QStringLiteral("/slow/%1.mp4").arg(i)}});
      server.page("GET", QStringLiteral("/slow/%1.mp4").arg(i), [](const standin::RecordedRequest&) {
        standin::Reply r = standin::Reply::text("v", 200, "video/mp4");
        // The delay leaves time to cancel while the first file is still on its way, before the
        // loop can move on to the second.
        r.delayMs = 100;
        return r;
      });
    }
    media.setItems(QStringLiteral("video_url"), videos);
    MediaPrefetchService prefetch;
    prefetch.setBody(f.body());
    QSignalSpy finished(&prefetch, &MediaPrefetchService::prefetchFinished);
    test::LogCapture log;
    prefetch.prefetchIfNeeded();
    // Cancelling waits until the loop is inside its first download. A reset before that could stop
    // the prefetch in an earlier step, and the loop would never be tried.
    QVERIFY(test::spinUntil([&] { return requestsTo(server, QStringLiteral("/slow/0.mp4")) == 1; }));
    prefetch.reset();
    QVERIFY(finished.wait(5000));
    // The prefetch ends only after its loop: a loop that went on would have
    // asked for the next file (and waited for it) before.
    QCOMPARE(requestsTo(server, QStringLiteral("/slow/1.mp4")), 0);
    QVERIFY(!log.contains(QStringLiteral("Video prefetch complete")));
    // A cancelled run still comes to its end, logs this line and sends the finished signal. The
    // line therefore says that the run is over, not that everything was fetched.
    QVERIFY(log.contains(QStringLiteral("📦 [Prefetch] Background prefetch complete")));
  }

  // The chat list's reply arrives after the sign-out: that account's chats
  // must not land in the cache the next account reads, nor their messages be
  // fetched. The same late reply without a sign-out is cached (the control).
  void lateChatListAfterSignOut_data() {
    QTest::addColumn<bool>("signedOut");
    QTest::newRow("signed out meanwhile") << true;
    QTest::newRow("still signed in") << false;
  }
  void lateChatListAfterSignOut() {
    QFETCH(bool, signedOut);
    PrefetchFixture f;
    QVERIFY(f.start());
    standin::StandInServer& server = *f.server;
    standin::ChatServiceStandIn chatStandIn(server);
    const qint64 id = chatStandIn.addChat(QStringLiteral("Беседа прежнего входа")).value(QStringLiteral("id")).toInteger();
    standin::ReplyGate gate;
    const QJsonArray listed = chatStandIn.chats();
    server.route("GET", QStringLiteral("/chats"), [&](const standin::RecordedRequest&) {
      standin::Reply r = standin::Reply::json(QJsonDocument(QJsonObject{{QStringLiteral("data"), listed}}).toJson());
      r.gate = &gate;
      return r;
    });
    MediaPrefetchService prefetch;
    prefetch.setBody(f.body());
    QSignalSpy finished(&prefetch, &MediaPrefetchService::prefetchFinished);
    prefetch.prefetchIfNeeded();
    // The request must be waiting at the gate before the sign-out. Otherwise the prefetch might be
    // stopped before it asks, and no late reply would arrive.
    QVERIFY(test::spinUntil([&] { return server.requestsTo(QStringLiteral("/chats")).size() == 1; }));
    if (signedOut) {
      // The run is cancelled first and the cache cleared after it, so what the run had stored is
      // gone and the late reply finds it already cancelled.
      prefetch.reset();
      f.cache->clearForSignOut();
    }
    gate.open();
    QVERIFY(finished.wait(15000));
    const auto cached = f.cache->getCachedChats();
    // No cached list and an empty one both count as 0 here, since either way the next account sees
    // no foreign chats. The control row expects 1, which shows that the same reply is cached
    // without a sign-out.
    QCOMPARE(cached.value_or(QList<Chat>()).size(), signedOut ? 0 : 1);
    QCOMPARE(server.requestsTo(QStringLiteral("/chats/%1/messages").arg(id)).size(), signedOut ? 0 : 1);
    // Disk writes may still be queued when the prefetch has finished. They are flushed before the
    // size is read, so a late write cannot slip past the signed-out row or be missed in the
    // control row.
    QVERIFY(f.cache->flushWrites(15000));
    QCOMPARE(f.cache->diskCacheSize() > 0, !signedOut);
  }
};

ZORVA_TEST_MAIN(MediaCachesTest)
#include "tst_media_caches.moc"
