// The once-per-sign-in prefetch: its flag, its held task, its log lines and
// its cancellation at sign-out.
#include "api/Cancellation.h"
#include "mediaviewmodel/MediaPrefetchService.h"
#include "platform/Clock.h"
#include "support/TestSupport.h"

#include <QSignalSpy>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

using namespace zorva;

class MediaPrefetchTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void runsOncePerSignIn() {
    MediaPrefetchService prefetch;
    int runs = 0;
    // A gate of its own: a signal with Qt's private tag (objectNameChanged)
    // reaches a coroutine's signal handler as a null reference.
    OneShot gate;
    prefetch.setBody([&](Cancellation&) -> QCoro::Task<void> {
      ++runs;
      if (!gate.done) co_await qCoro(&gate, &OneShot::fired);
    });
    test::LogCapture log;
    prefetch.prefetchIfNeeded();
    QVERIFY(prefetch.hasPrefetched());
    QVERIFY(prefetch.hasPrefetchTask());
    prefetch.prefetchIfNeeded();  // one is running
    QVERIFY(test::spinUntil([&] { return runs == 1; }));
    QVERIFY(log.contains(QStringLiteral("📦 [Prefetch] Starting background prefetch...")));

    QSignalSpy finished(&prefetch, &MediaPrefetchService::prefetchFinished);
    gate.fire();
    QVERIFY(test::spinUntil([&] { return finished.count() == 1; }));
    QVERIFY(log.contains(QStringLiteral("📦 [Prefetch] Background prefetch complete")));
    QVERIFY(!prefetch.hasPrefetchTask());
    prefetch.prefetchIfNeeded();  // already ran since the last sign-out
    test::deliverQueued();
    QCOMPARE(runs, 1);
  }

  void signOutCancelsAndRearms() {
    MediaPrefetchService prefetch;
    int runs = 0;
    bool sawCancel = false;
    prefetch.setBody([&](Cancellation& cancel) -> QCoro::Task<void> {
      ++runs;
      co_await qCoro(&cancel, &Cancellation::cancelled);
      sawCancel = cancel.isCancelled();
    });
    test::LogCapture log;
    prefetch.prefetchIfNeeded();
    QVERIFY(test::spinUntil([&] { return runs == 1; }));
    prefetch.reset();
    QVERIFY(!prefetch.hasPrefetched());
    QVERIFY(!prefetch.hasPrefetchTask());
    QVERIFY(test::spinUntil([&] { return sawCancel; }));
    // A cancelled prefetch still ends with its completion line.
    QVERIFY(test::spinUntil([&] { return log.contains(QStringLiteral("📦 [Prefetch] Background prefetch complete")); }));
    prefetch.prefetchIfNeeded();  // the next sign-in prefetches again
    QVERIFY(test::spinUntil([&] { return runs == 2; }));
    prefetch.reset();
  }

  void failuresStayInside() {
    MediaPrefetchService prefetch;
    prefetch.setBody([](Cancellation&) -> QCoro::Task<void> {
      co_await QCoro::sleepFor(std::chrono::milliseconds(1));
      throw std::runtime_error("offline");
    });
    QSignalSpy finished(&prefetch, &MediaPrefetchService::prefetchFinished);
    prefetch.prefetchIfNeeded();
    QVERIFY(test::spinUntil([&] { return finished.count() == 1; }));
    QVERIFY(prefetch.hasPrefetched());
  }
};

ZORVA_TEST_MAIN(MediaPrefetchTest)
#include "tst_media_prefetch.moc"
