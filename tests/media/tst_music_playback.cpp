// The playlist player of generated music: its rules with a fake player
// (advance, seek clamp, previous within 3 s, next wraps, the end of the last
// track, a late length of an earlier track), and once the media backend's
// player with a short WAV file the stand-in serves.
#include "MediaServiceStandIn.h"
#include "MusicPlayback.h"
#include "StandInServer.h"
#include "media/MediaCaches.h"
#include "mediaviewmodel/MusicPlaybackController.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QSignalSpy>

#include <cmath>
#include <limits>

using namespace zorva;

namespace {

// Tests the playlist controller in two setups: against fakes that record commands and let a test
// emit player signals by hand, and once against the real backend with short WAV files. A
// fake-based test builds a Rig, calls the controller as its interface would, feeds positions,
// lengths or ends through the newest fake, and then reads the controller's state. The number of
// players made is the main evidence, because a restarted or changed track gets a new player while
// a resume or a seek keeps the old one.
class FakePlayer : public MusicPlayer {
 public:
  explicit FakePlayer(Source s) : source(std::move(s)) {}
  void play() override { playing = true; }
  void pause() override { playing = false; }
  // Only records the target and emits no position back, so the time a test reads after a seek
  // comes from the controller itself.
  void seek(double seconds) override { seeks.append(seconds); }
  Source source;
  bool playing = false;
  QList<double> seeks;
};

// Id, link and title all derive from n, so two calls with the same arguments give equal tracks.
// The resume test depends on that.
MusicTrack track(int n, std::optional<double> duration = 180) {
  return MusicTrack{QStringLiteral("t%1").arg(n), QStringLiteral("https://music.example/%1.mp3").arg(n),
                    QStringLiteral("Трек %1").arg(n), {}, duration, {}};
}

QList<MusicTrack> tracks(int count) {
  QList<MusicTrack> list;
  for (int i = 0; i < count; ++i) list.append(track(i));
  return list;
}

// A controller whose players are fakes it keeps a hand on.
struct Rig {
  MusicPlaybackController controller;
  // A QPointer turns null when its player is deleted, but the entry stays. The size therefore
  // counts the players made so far, and an entry tells whether that player still lives.
  QList<QPointer<FakePlayer>> made;
  Rig() {
    // The lambda captures this, so a Rig must stay where it was built.
    controller.setPlayerFactory([this](const MusicPlayer::Source& s) {
      auto player = std::make_unique<FakePlayer>(s);
      // Noted before the return, because ownership then leaves with the unique_ptr and only the
      // weak pointer stays here.
      made.append(player.get());
      return player;
    });
  }
  // Null before the first player and also once the newest one is deleted. at() dereferences the
  // result unchecked, so it needs a live player.
  FakePlayer* current() { return made.isEmpty() ? nullptr : made.last().data(); }
  void at(double seconds) { Q_EMIT current()->positionChanged(seconds); }
};

}  // namespace

class MusicPlaybackTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void startPosition_data() {
    QTest::addColumn<int>("initial");
    QTest::addColumn<int>("index");
    QTest::newRow("negative: the first") << -3 << 0;
    QTest::newRow("inside") << 2 << 2;
    QTest::newRow("too large: the last") << 99 << 4;
  }
  void startPosition() {
    QFETCH(int, initial);
    QFETCH(int, index);
    Rig rig;
    rig.controller.play(tracks(5), initial);
    QCOMPARE(rig.controller.currentIndex(), index);
    QVERIFY(rig.controller.isPlaying());
    QVERIFY(rig.controller.isVisible());
    QVERIFY(rig.current()->playing);
    // The link shows that the clamped index also chose the track that plays: 99 in a list of five
    // must load 4.mp3.
    QCOMPARE(rig.current()->source.webUrl, QUrl(QStringLiteral("https://music.example/%1.mp3").arg(index)));
    QCOMPARE(rig.controller.duration(), 180.0);  // the stored length until the player knows
  }

  void playResumesOnlyTheSameList() {
    Rig rig;
    rig.controller.play(tracks(3), 1);
    rig.at(42);
    rig.controller.togglePlayback();
    QVERIFY(!rig.controller.isPlaying());
    rig.controller.play(tracks(3), 1);  // same list and position: resume
    // Still one player, and the time is kept at 42: the paused player went on instead of a new one
    // starting.
    QCOMPARE(rig.made.size(), 1);
    QCOMPARE(rig.controller.currentTime(), 42.0);
    QVERIFY(rig.controller.isPlaying());
    QList<MusicTrack> changed = tracks(3);
    // The edited track is number 2 while number 1 plays, so the comparison has to cover the whole
    // list and not just the current track.
    changed[2].title = QStringLiteral("другое");
    rig.controller.play(changed, 1);  // any field of any track differs: restart
    QCOMPARE(rig.made.size(), 2);
    QCOMPARE(rig.controller.currentTime(), 0.0);
    rig.controller.play({}, 0);  // ignored
    QCOMPARE(rig.controller.trackCount(), 3);
  }

  void seekClamps_data() {
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("target");
    QTest::addColumn<double>("lands");
    QTest::newRow("past the end") << 200.0 << 500.0 << 200.0;
    QTest::newRow("before the start") << 200.0 << -5.0 << 0.0;
    // With a length of 0 both bounds are 0, so a seek to 30 lands at 0.
    QTest::newRow("no length yet") << 0.0 << 30.0 << 0.0;
    QTest::newRow("inside") << 200.0 << 75.5 << 75.5;
    // NaN fails every ordering comparison and could slip through a plain min/max clamp, so it
    // needs its own row.
    QTest::newRow("not a number") << 200.0 << std::nan("") << 0.0;
  }
  void seekClamps() {
    QFETCH(double, duration);
    QFETCH(double, target);
    QFETCH(double, lands);
    Rig rig;
    rig.controller.play({track(0, duration)}, 0);
    rig.controller.seek(target);
    QCOMPARE(rig.controller.currentTime(), lands);
    // The player must receive the clamped value too, otherwise the sound and the shown time would
    // part.
    QCOMPARE(rig.current()->seeks.last(), lands);
  }

  void skipFifteen() {
    Rig rig;
    rig.controller.play({track(0, 100)}, 0);
    // From 10 the step back would go below zero, and from 90 the step forward would pass 100, so
    // both land on the bounds.
    rig.at(10);
    rig.controller.skipBack();
    QCOMPARE(rig.controller.currentTime(), 0.0);
    rig.at(90);
    rig.controller.skipForward();
    QCOMPARE(rig.controller.currentTime(), 100.0);
  }

  void previous_data() {
    QTest::addColumn<double>("position");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");  // after "previous" from the first track
    QTest::addColumn<bool>("newPlayer");
    QTest::newRow("2.9 s: the last track") << 2.9 << 3 << 2 << true;
    // The limit belongs to the track change: 3.0 still goes back, and only a larger position such
    // as 3.1 restarts.
    QTest::newRow("exactly 3.0 s: still changes") << 3.0 << 3 << 2 << true;
    QTest::newRow("3.1 s: restarts") << 3.1 << 3 << 0 << false;
    QTest::newRow("one track: restarts") << 1.0 << 1 << 0 << false;
  }
  void previous() {
    QFETCH(double, position);
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(bool, newPlayer);
    Rig rig;
    rig.controller.play(tracks(count), 0);
    rig.controller.togglePlayback();  // paused: a restart keeps it paused
    rig.at(position);
    rig.controller.previousTrack();
    QCOMPARE(rig.controller.currentIndex(), index);
    QCOMPARE(rig.made.size(), newPlayer ? 2 : 1);
    QCOMPARE(rig.controller.currentTime(), 0.0);
    // The test paused first, so playing now means a new track was started. A restart in place
    // leaves the pause alone.
    QCOMPARE(rig.controller.isPlaying(), newPlayer);
  }

  void nextAndEnd() {
    Rig rig;
    rig.controller.play(tracks(3), 2);
    rig.controller.nextTrack();  // wraps to the first
    QCOMPARE(rig.controller.currentIndex(), 0);
    QVERIFY(rig.controller.isPlaying());
    // The end of a track that is not the last starts the next one.
    Q_EMIT rig.current()->ended();
    // Awaited through the event loop, so the controller is free to handle the end after the signal
    // has returned.
    QVERIFY(test::spinUntil([&] { return rig.controller.currentIndex() == 1; }));
    // One player each for play, the wrap to the first track and the automatic advance. selectTrack
    // below makes the fourth, and the end of the last track adds none.
    QCOMPARE(rig.made.size(), 3);
    rig.controller.selectTrack(2);
    rig.at(170);
    Q_EMIT rig.current()->ended();  // the last: it stops at 0, nothing wraps
    QVERIFY(test::spinUntil([&] { return !rig.controller.isPlaying(); }));
    QCOMPARE(rig.controller.currentIndex(), 2);
    QCOMPARE(rig.controller.currentTime(), 0.0);
    QVERIFY(rig.controller.isVisible());
    QVERIFY(rig.controller.hasPlayer());
    QCOMPARE(rig.made.size(), 4);

    Rig single;
    single.controller.play(tracks(1), 0);
    single.at(50);
    single.controller.nextTrack();  // a single track: back to 0, paused
    QCOMPARE(single.controller.currentTime(), 0.0);
    QVERIFY(!single.controller.isPlaying());
    QVERIFY(!single.current()->playing);
    QVERIFY(!single.controller.canSkip());
  }

  void selectAndStop() {
    Rig rig;
    rig.controller.play(tracks(3), 1);
    rig.at(60);
    rig.controller.selectTrack(1);  // the current one starts again
    // Unlike play() with an equal list, selecting the current track does not resume it: a second
    // player starts from 0.
    QCOMPARE(rig.made.size(), 2);
    QCOMPARE(rig.controller.currentTime(), 0.0);
    // Indexes outside the list are ignored here, not clamped as the start position of play() is.
    rig.controller.selectTrack(7);
    rig.controller.selectTrack(-1);
    QCOMPARE(rig.made.size(), 2);
    rig.controller.stop();
    QVERIFY(!rig.controller.isVisible());
    QVERIFY(!rig.controller.isPlaying());
    QVERIFY(!rig.controller.hasPlayer());
    // The length is cleared, but the list and the index survive the stop. They are what
    // togglePlayback() starts from below.
    QCOMPARE(rig.controller.duration(), 0.0);
    QCOMPARE(rig.controller.trackCount(), 3);
    QCOMPARE(rig.controller.currentIndex(), 1);
    QVERIFY(rig.made.last().isNull());  // the player went with its signals
    rig.controller.togglePlayback();    // plays the kept track again
    QVERIFY(rig.controller.isPlaying());
    QCOMPARE(rig.made.size(), 3);
  }

  void lateSignalsOfAnEarlierTrack() {
    Rig rig;
    rig.controller.play(tracks(2), 0);
    QPointer<FakePlayer> first = rig.current();
    rig.controller.nextTrack();
    // A dropped player is gone; one still alive elsewhere would be ignored too.
    QVERIFY(first.isNull());
    FakePlayer* second = rig.current();
    Q_EMIT second->durationLoaded(245.5);
    QCOMPARE(rig.controller.duration(), 245.5);
    // A length that is not finite is dropped and the last good one stays. The NaN position below
    // is refused in the same way.
    Q_EMIT second->durationLoaded(std::numeric_limits<double>::infinity());
    QCOMPARE(rig.controller.duration(), 245.5);
    Q_EMIT second->positionChanged(std::nan(""));
    QCOMPARE(rig.controller.currentTime(), 0.0);
    test::LogCapture log;
    Q_EMIT second->durationFailed(QStringLiteral("boom"));
    QVERIFY(log.lines().contains(QStringLiteral("❌ [MusicPlayback] Failed to load duration: boom")));
    QCOMPARE(rig.controller.duration(), 245.5);
  }

  void unusableLinks_data() {
    QTest::addColumn<QString>("audio");
    QTest::newRow("empty") << QString();
    QTest::newRow("a local file") << QStringLiteral("file:///etc/passwd");
    QTest::newRow("another scheme") << QStringLiteral("ftp://music.example/a.mp3");
  }
  void unusableLinks() {
    QFETCH(QString, audio);
    Rig rig;
    // A track that is usable apart from its link, so the refusal can only come from the link.
    MusicTrack t = track(0, 95);
    t.audioUrl = audio;
    test::LogCapture log;
    rig.controller.play({t}, 0);
    QVERIFY(rig.made.isEmpty());
    QVERIFY(!rig.controller.hasPlayer());
    // Exactly one line: a refused link must not be reported twice for one play().
    QCOMPARE(log.lines().count(QStringLiteral("❌ [MusicPlayback] Invalid track or URL")), 1);
    // The panel still opens with the stored length even though no player exists.
    QCOMPARE(rig.controller.duration(), 95.0);
    QVERIFY(rig.controller.isVisible());
  }

  void texts() {
    QCOMPARE(MusicPlaybackController::formatTime(75.9), QStringLiteral("1:15"));
    // Minutes do not roll over into hours: 3725 is 62 * 60 + 5. Fractions are cut off, so 75.9
    // above reads as 75 seconds.
    QCOMPARE(MusicPlaybackController::formatTime(3725), QStringLiteral("62:05"));
    QCOMPARE(MusicPlaybackController::formatTime(std::nan("")), QStringLiteral("0:00"));
    // Finite, but far beyond the range of any integer type, so it has to be caught before a
    // conversion.
    QCOMPARE(MusicPlaybackController::formatTime(1e300), QStringLiteral("0:00"));
    Rig rig;
    QCOMPARE(rig.controller.playlistButtonText(), QStringLiteral("1 / 1"));
    QCOMPARE(rig.controller.currentTitle(), QStringLiteral("Музыкальный трек"));
    QCOMPARE(rig.controller.playlistHeight(), 86.0);
    QCOMPARE(rig.controller.sliderMaximum(), 1.0);
    rig.controller.play(tracks(3), 1);
    QCOMPARE(rig.controller.playlistButtonText(), QStringLiteral("2 / 3"));
    QCOMPARE(rig.controller.playlistHeight(), 202.0);
    rig.controller.play(tracks(7), 0);
    // The heights fit 28 plus 58 a row: 86 for one row, which the empty list also gets, and 202
    // for three. Seven rows would need 434, so 420 is a cap.
    QCOMPARE(rig.controller.playlistHeight(), 420.0);
  }

  // The media backend's player, with sound, on a WAV the stand-in serves:
  // the stream plays, its length arrives, and its end moves on.
  void realPlayerOnAShortWav() {
    standin::StandInServer server;
    QVERIFY(server.listen());
    standin::MediaServiceStandIn media(server);
    // The two lengths differ so that the duration tells which file is loaded: with a tolerance of
    // 0.1 the ranges 0.9 to 1.1 and 0.5 to 0.7 cannot be confused.
    media.addFile(QStringLiteral("/a/one.wav"), standin::MediaServiceStandIn::toneWav(1.0, 440), "audio/wav");
    media.addFile(QStringLiteral("/a/two.wav"), standin::MediaServiceStandIn::toneWav(0.6, 660), "audio/wav");
    // The cache is shared by the process. A copy left from earlier would let the last check pass
    // without a download.
    MediaFileCache::shared().clearAll();
    MusicPlaybackController controller;
    controller.setPlayerFactory(&mediaviews::MusicPlayback::makePlayer);
    const QString origin = server.origin().toString();
    // No stored lengths are given, so the durations awaited below can only come from the player.
    controller.play({MusicTrack{"1", origin + "/a/one.wav", "Один", {}, {}, {}},
                     MusicTrack{"2", origin + "/a/two.wav", "Два", {}, {}, {}}},
                    0);
    QVERIFY(test::spinUntil([&] { return std::abs(controller.duration() - 1.0) < 0.1; }, 10000));
    // No call asks for the next track; only the real end of the first file can move the index.
    QVERIFY(test::spinUntil([&] { return controller.currentIndex() == 1; }, 15000));
    QVERIFY(test::spinUntil([&] { return std::abs(controller.duration() - 0.6) < 0.1; }, 10000));
    QVERIFY(test::spinUntil([&] { return !controller.isPlaying(); }, 15000));
    QCOMPARE(controller.currentIndex(), 1);
    // The first file was fetched whole through the app's own download and kept.
    QVERIFY(test::spinUntil([&] { return !MediaFileCache::shared().cachedFilePath(QUrl(origin + "/a/one.wav")).isEmpty(); }));
    controller.stop();
  }
};

ZORVA_MEDIA_TEST_MAIN(MusicPlaybackTest)
#include "tst_music_playback.moc"
