// The agent's audio player over a fake sound backend and a fake clock:
// loading, play and pause, the poller (only while playing), the end of the
// file, seeking, the clock texts, and the copy into Downloads that replaces
// nothing but its own earlier copy and says why where it fails.
#include "agentviewmodel/AgentAudioPlayer.h"
#include "chat/ChatTestSupport.h"
#include "platform/PrivateFiles.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace zorva;

namespace {

// Records the calls in order and changes its state only when told to. It does not emit `loaded` or
// `failed` by itself: a test emits them to choose the duration or the error. Nor does `pos` move
// during play, so tests set it by hand before they advance the clock.
class FakeBackend : public AudioPlaybackBackend {
 public:
  QStringList calls;
  double pos = 0;
  bool playing = false;
  void load(const QString& path) override {
    // Just the file name is recorded, so expected lists do not depend on the temporary directory.
    calls << QStringLiteral("load ") + QFileInfo(path).fileName();
    pos = 0;
    playing = false;
  }
  void play() override {
    calls << QStringLiteral("play");
    playing = true;
  }
  void pause() override {
    calls << QStringLiteral("pause");
    playing = false;
  }
  void stop() override {
    calls << QStringLiteral("stop");
    playing = false;
  }
  void seek(double seconds) override {
    // arg() writes a double in its short form, which is why tests can compare with "seek 20" and
    // "seek 0".
    calls << QStringLiteral("seek %1").arg(seconds);
    pos = seconds;
  }
  double position() const override { return pos; }
  bool isPlaying() const override { return playing; }
};

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A file that cannot be opened reads as empty, so comparing it with non-empty bytes fails as it
// should.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestAgentAudioPlayer : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  test::FakeClock clock;

  // `backend` is a plain pointer to an object that `player` owns, valid only while `player` lives.
  struct Player {
    FakeBackend* backend;
    std::unique_ptr<AgentAudioPlayer> player;
  };
  // The raw pointer is taken before the move empties `backend`. Setting the path does not load
  // anything yet; loading starts with appear(). The default downloads folder is not created here.
  Player make(const QString& path, const QString& downloads = {}) {
    auto backend = std::make_unique<FakeBackend>();
    FakeBackend* raw = backend.get();
    AgentAudioPlayer::Options options;
    options.clock = &clock;
    options.downloadsFolder = downloads.isEmpty() ? dir.filePath(QStringLiteral("Downloads")) : downloads;
    auto player = std::make_unique<AgentAudioPlayer>(std::move(backend), options);
    player->setFilePath(path);
    return {raw, std::move(player)};
  }

 private Q_SLOTS:
  void clockTexts_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0.0 << QStringLiteral("0:00");
    // Seconds are cut off, not rounded: 59.9 stays "0:59" and does not become "1:00".
    QTest::newRow("59.9") << 59.9 << QStringLiteral("0:59");
    QTest::newRow("60") << 60.0 << QStringLiteral("1:00");
    // There is no hours field: 3725 = 62 × 60 + 5, so the minutes simply run past 59.
    QTest::newRow("3725") << 3725.0 << QStringLiteral("62:05");
  }
  void clockTexts() {
    QFETCH(double, seconds);
    QFETCH(QString, text);
    const QString path = dir.filePath(QStringLiteral("clock.mp3"));
    writeFile(path, "x");
    Player p = make(path);
    p.player->appear();
    // The duration reaches the player through this signal; until it comes the total reads "0:00".
    Q_EMIT p.backend->loaded(seconds);
    QCOMPARE(p.player->totalText(), text);
    QCOMPARE(p.player->elapsedText(), QStringLiteral("0:00"));
  }

  void aMissingFileDoesNothing() {
    Player p = make(dir.filePath(QStringLiteral("missing.mp3")));
    QVERIFY(!p.player->fileExists());
    p.player->appear();
    p.player->togglePlayback();
    p.player->saveToDownloads();
    // Neither appearing nor pressing play gets as far as the backend when the file is missing.
    QVERIFY(p.backend->calls.isEmpty());
    QCOMPARE(p.player->totalText(), QStringLiteral("0:00"));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("Downloads/missing.mp3"))));
  }

  void anUndecodableFileIsTriedAgainAtEachPress() {
    const QString path = dir.filePath(QStringLiteral("broken.mp3"));
    writeFile(path, "not audio");
    Player p = make(path);
    test::LogCapture log;
    p.player->appear();
    Q_EMIT p.backend->failed(QStringLiteral("bad data"));
    QVERIFY(p.player->fileExists());  // the button stays enabled
    // After a failed load a press loads again instead of playing. The calls below therefore hold
    // two loads and no "play", and the error is logged once per attempt.
    p.player->togglePlayback();
    Q_EMIT p.backend->failed(QStringLiteral("bad data"));
    QCOMPARE(p.backend->calls, (QStringList{"load broken.mp3", "load broken.mp3"}));
    QCOMPARE(log.lines().count(QStringLiteral("[AgentAudioPlayer] Failed to load: bad data")), 2);
    QVERIFY(!p.player->isPlaying());
  }

  void playPollPauseAndEnd() {
    const QString path = dir.filePath(QStringLiteral("song.mp3"));
    writeFile(path, "x");
    Player p = make(path);
    p.player->appear();
    Q_EMIT p.backend->loaded(10.0);
    p.player->togglePlayback();
    QVERIFY(p.player->isPlaying());
    // 2.5 s of 10 s is a progress of 0.25, and the elapsed text cuts 2.5 down to "0:02". Both
    // change only once the clock moves and the poller reads the position.
    p.backend->pos = 2.5;
    clock.advance(0.1);
    QCOMPARE(p.player->progress(), 0.25);
    QCOMPARE(p.player->elapsedText(), QStringLiteral("0:02"));
    // Paused: no poller runs.
    p.player->togglePlayback();
    QVERIFY(!p.player->isPlaying());
    // The position moves while paused, yet a whole second later the progress is still 0.25, which
    // shows that nothing reads it.
    p.backend->pos = 9;
    clock.advance(1.0);
    QCOMPARE(p.player->progress(), 0.25);
    // Played to the end: within a tick the bar empties and play shows again.
    p.player->togglePlayback();
    // The backend stops without a call from the player, as at the end of a file. The poller has to
    // notice this by itself; the seek to 0 that follows makes the next play start from the
    // beginning.
    p.backend->playing = false;
    clock.advance(0.1);
    QVERIFY(!p.player->isPlaying());
    QCOMPARE(p.player->progress(), 0.0);
    QCOMPARE(p.backend->calls.last(), QStringLiteral("seek 0"));
    // Leaving the screen stops the sound.
    p.player->togglePlayback();
    p.player->disappear();
    QVERIFY(!p.player->isPlaying());
    QCOMPARE(p.backend->calls.last(), QStringLiteral("stop"));
  }

  void aClickOnTheBarSeeksWithoutPlaying() {
    const QString path = dir.filePath(QStringLiteral("seek.mp3"));
    writeFile(path, "x");
    Player p = make(path);
    // A seek takes a fraction of the duration, which is unknown before `loaded`, so the call is
    // dropped and not kept for later.
    p.player->seek(0.5);  // not loaded yet: nothing
    QVERIFY(p.backend->calls.isEmpty());
    p.player->appear();
    Q_EMIT p.backend->loaded(80.0);
    // A quarter of 80 s is 20 s. The progress and the text follow at once, without a tick of the
    // clock, as no poller runs here.
    p.player->seek(0.25);
    QCOMPARE(p.backend->calls.last(), QStringLiteral("seek 20"));
    QCOMPARE(p.player->progress(), 0.25);
    QCOMPARE(p.player->elapsedText(), QStringLiteral("0:20"));
    QVERIFY(!p.player->isPlaying());
    // Fractions above 1 are brought down to 1.
    p.player->seek(3);
    QCOMPARE(p.player->progress(), 1.0);
  }

  void zeroDurationReadsZero() {
    const QString path = dir.filePath(QStringLiteral("empty.wav"));
    writeFile(path, "x");
    Player p = make(path);
    p.player->appear();
    Q_EMIT p.backend->loaded(0);
    p.player->togglePlayback();
    // The expected 0.4 is what 0.004 s gives over a least duration of 0.01 s (0.004 / 0.01), so a
    // zero duration does not lead to a division by zero.
    p.backend->pos = 0.004;
    clock.advance(0.1);
    QCOMPARE(p.player->progress(), 0.4);
    QCOMPARE(p.player->elapsedText(), QStringLiteral("0:00"));
    QCOMPARE(p.player->totalText(), QStringLiteral("0:00"));
  }

  // Saving twice keeps the mark up for each save's whole time, and the
  // same file saved again replaces its own copy.
  void savingTwiceReplacesItsOwnCopy() {
    const QString downloads = dir.filePath(QStringLiteral("dl"));
    const QString source = dir.filePath(QStringLiteral("speech.mp3"));
    writeFile(source, "first");
    Player p = make(source, downloads);
    // The spy is set up before the save, so the signal cannot be missed. Waiting for it runs the
    // real event loop while the fake clock stands still, which keeps the times below exact.
    QSignalSpy finished(p.player.get(), &AgentAudioPlayer::saveFinished);
    p.player->saveToDownloads();
    QVERIFY(finished.wait());
    QCOMPARE(finished.takeFirst().at(0).toBool(), true);
    QCOMPARE(readFile(downloads + QStringLiteral("/speech.mp3")), QByteArray("first"));
    QVERIFY(p.player->showSaved());
    // The second save comes 1.5 s after the first. At 2.5 s the first save's mark would have run
    // out, but the second is just 1.0 s old, so the mark must still show; at 3.6 s, 2.1 s after
    // the second save, it must be gone. A timer left over from the first save would hide it too
    // early.
    clock.advance(1.5);
    p.player->saveToDownloads();
    QVERIFY(finished.wait());
    clock.advance(1.0);
    QVERIFY(p.player->showSaved());
    clock.advance(1.1);
    QVERIFY(!p.player->showSaved());
    // Hidden files are listed too, so this rules out both a numbered second copy and a leftover
    // temporary file.
    QCOMPARE(QDir(downloads).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("speech.mp3")});

    // The file already in Downloads, saved again: it stays as it was.
    Player inPlace = make(downloads + QStringLiteral("/speech.mp3"), downloads);
    QSignalSpy again(inPlace.player.get(), &AgentAudioPlayer::saveFinished);
    inPlace.player->saveToDownloads();
    QVERIFY(again.wait());
    QCOMPARE(again.takeFirst().at(0).toBool(), true);
    // Source and target are the same file here. Opening the target for writing before the source
    // was read would have emptied it.
    QCOMPARE(readFile(downloads + QStringLiteral("/speech.mp3")), QByteArray("first"));
    QCOMPARE(QDir(downloads).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("speech.mp3")});
  }

  // Where a copy goes, by what Downloads holds already and by the name the
  // agent's path gives: nothing that is not a copy of these bytes is ever
  // replaced, and the name is a name from outside.
  void whereTheCopyGoes_data() {
    QTest::addColumn<QString>("source");  // the file's name
    QTest::addColumn<QStringList>("before");  // "name=bytes", "name/" a folder, "name>" a dangling link
    QTest::addColumn<QString>("saved");
    QTest::newRow("a free name") << "speech.mp3" << QStringList{} << "speech.mp3";
    QTest::newRow("its own earlier copy") << "speech.mp3" << QStringList{"speech.mp3=new"} << "speech.mp3";
    // "old" and "new" have the same length, so comparing sizes is not enough to recognise an
    // earlier copy; the bytes must be compared.
    QTest::newRow("another file of the name, as long") << "speech.mp3" << QStringList{"speech.mp3=old"}
                                                       << "speech (1).mp3";
    // The search goes on through the numbered names and stops at one that already holds these
    // bytes, so repeated saves do not pile up copies.
    QTest::newRow("another file, then its own copy")
        << "speech.mp3" << QStringList{"speech.mp3=the user's", "speech (1).mp3=new"} << "speech (1).mp3";
    // "newer" begins with "new", so a comparison that ends with the source's last byte would
    // wrongly take it for a copy.
    QTest::newRow("a longer file of the name") << "speech.mp3" << QStringList{"speech.mp3=newer"} << "speech (1).mp3";
    QTest::newRow("a folder of the name") << "speech.mp3" << QStringList{"speech.mp3/"} << "speech (1).mp3";
    // An existence check that follows links calls this name free, and writing there could create
    // the link's target. The link itself has to count as taken.
    QTest::newRow("a dangling link of the name") << "speech.mp3" << QStringList{"speech.mp3>"} << "speech (1).mp3";
    // The leading dot, the line break and U+202E, which reverses the direction of the text after
    // it, are removed from the name.
    QTest::newRow("hidden, a line break and an override")
        << QStringLiteral(".spe\nech\u202E.mp3") << QStringList{} << "speech.mp3";
    // The number goes before the extension where there is one, and at the end of the name where
    // there is none.
    QTest::newRow("no extension") << "voice" << QStringList{"voice=old"} << "voice (1)";
  }
  void whereTheCopyGoes() {
    QFETCH(QString, source);
    QFETCH(QStringList, before);
    QFETCH(QString, saved);
    QTemporaryDir here;
    const QString downloads = here.filePath(QStringLiteral("Downloads"));
    QVERIFY(QDir().mkpath(downloads));
    QVERIFY(QDir().mkpath(here.filePath(QStringLiteral("agent"))));
    const QString from = here.filePath(QStringLiteral("agent/") + source);
    writeFile(from, "new");
    QMap<QString, QByteArray> others;
    for (const QString& entry : before) {
      if (entry.endsWith(u'/')) {
        // Makes the folder with a child inside, so the name is taken by a folder that is not
        // empty.
        QVERIFY(QDir().mkpath(downloads + u'/' + entry + QStringLiteral("inside")));
      } else if (entry.endsWith(u'>')) {
        QVERIFY(QFile::link(here.filePath(QStringLiteral("nowhere")), downloads + u'/' + entry.chopped(1)));
      } else {
        // The name ends at the first "="; everything after it is content, further "=" signs
        // included.
        const QString name = entry.section(u'=', 0, 0);
        writeFile(downloads + u'/' + name, entry.section(u'=', 1).toUtf8());
        others.insert(name, entry.section(u'=', 1).toUtf8());
      }
    }
    // The file at the saved name may be rewritten, so it is left out of the check that the other
    // files keep their bytes.
    others.remove(saved);
    QString copied;
    try {
      copied = AgentAudioPlayer::copyInto(from, downloads);
    } catch (const FileError& e) {
      QFAIL(qPrintable(e.description()));
    }
    QCOMPARE(copied, downloads + u'/' + saved);
    QCOMPARE(readFile(downloads + u'/' + saved), QByteArray("new"));
    for (auto it = others.cbegin(); it != others.cend(); ++it) QCOMPARE(readFile(downloads + u'/' + it.key()), it.value());
    // A name with a leading dot would be a temporary file left behind, or a copy that kept the dot
    // of a hidden source.
    QVERIFY(QDir(downloads).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(
                QRegularExpression(QStringLiteral("^\\."))).isEmpty());
  }

  void aPathFromTheTranscriptOnlyLendsItsName() {
    const QString downloads = dir.filePath(QStringLiteral("names"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("deep/inner"))));
    const QString source = dir.filePath(QStringLiteral("deep/inner/../inner/voice.ogg"));
    writeFile(dir.filePath(QStringLiteral("deep/inner/voice.ogg")), "v");
    // The ".." in the middle of the path does not affect the copy, which takes its name from the
    // last part. The downloads folder does not exist yet, so copyInto() has to create it.
    QCOMPARE(AgentAudioPlayer::copyInto(source, downloads), downloads + QStringLiteral("/voice.ogg"));
    QCOMPARE(readFile(downloads + QStringLiteral("/voice.ogg")), QByteArray("v"));
    // A path that ends in ".." names a folder and offers no file name, so it must throw and not
    // write anything under a made-up name.
    QVERIFY_THROWS_EXCEPTION(FileError, AgentAudioPlayer::copyInto(dir.filePath(QStringLiteral("deep/..")), downloads));
  }

  // A save that writes nothing says why, in the player, until the next save
  // (which here works); the log has the reason too, and the mark of an
  // earlier save does not stay beside the failure.
  void aFailedSaveSaysWhyUntilTheNextOne() {
    const QString downloads = dir.filePath(QStringLiteral("blocked"));
    // A plain file at the folder's path keeps the folder from being created, which makes the save
    // fail without relying on permissions.
    writeFile(downloads, "a file where Downloads should be");
    const QString source = dir.filePath(QStringLiteral("a.mp3"));
    writeFile(source, "new");
    Player p = make(source, downloads);
    test::LogCapture log;
    QSignalSpy finished(p.player.get(), &AgentAudioPlayer::saveFinished);
    QSignalSpy errorChanged(p.player.get(), &AgentAudioPlayer::saveErrorChanged);
    p.player->saveToDownloads();
    QVERIFY(finished.wait());
    QCOMPARE(finished.takeFirst().at(0).toBool(), false);
    QVERIFY(!p.player->showSaved());
    QCOMPARE(p.player->saveError(), QStringLiteral("Не удалось сохранить файл: папка не найдена"));
    QVERIFY(log.lines().join('\n').contains(QStringLiteral("[AgentAudioPlayer] Save failed: ")));
    QVERIFY(!log.lines().join('\n').contains(QStringLiteral("a.mp3")));  // the name is the user's
    // The failed save must leave the file that is in its way untouched.
    QCOMPARE(readFile(downloads), QByteArray("a file where Downloads should be"));

    // With the obstacle gone, the same player saves successfully and clears the error; no new
    // player is needed.
    QVERIFY(QFile::remove(downloads));
    p.player->saveToDownloads();
    QVERIFY(finished.wait());
    QCOMPARE(finished.takeFirst().at(0).toBool(), true);
    QCOMPARE(p.player->saveError(), QString());
    QVERIFY(p.player->showSaved());
    QCOMPARE(readFile(downloads + QStringLiteral("/a.mp3")), QByteArray("new"));
    QCOMPARE(errorChanged.size(), 2);  // told, then cleared

    // A failure right after a save: the mark goes with it.
    QVERIFY(QDir(downloads).removeRecursively());
    writeFile(downloads, "blocked again");
    p.player->saveToDownloads();
    QVERIFY(finished.wait());
    // The clock has not moved since the successful save, so its mark cannot have run out. Only the
    // failure can have taken it down.
    QVERIFY(!p.player->showSaved());
    QVERIFY(!p.player->saveError().isEmpty());
  }
};

ZORVA_TEST_MAIN(TestAgentAudioPlayer)
#include "tst_agent_audio_player.moc"
