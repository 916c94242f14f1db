#include "DictationTestSupport.h"
#include "dictation/AudioRecorderManager.h"
#include "dictation/WavFile.h"
#include "support/TestSupport.h"

#include "../chat/ChatTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtEndian>

#include <atomic>
#include <cmath>
#include <limits>

using namespace zorva;

namespace {

// `count` samples of a sine at `amplitude` of full scale.
QByteArray tone(int count, double amplitude) {
  QByteArray out(count * 2, Qt::Uninitialized);
  for (int i = 0; i < count; ++i)
    qToLittleEndian<qint16>(qint16(std::lround(amplitude * 32767 * std::sin(2 * M_PI * 440 * i / 16000.0))),
                            out.data() + i * 2);
  return out;
}

// A microphone whose start blocks until the test lets it go, as Qt's
// PulseAudio backend blocks until the sound server has the stream ready.
// The bound only keeps a faulty recorder from hanging the test.
class BlockingAudioInput : public AudioInput {
 public:
  std::shared_ptr<QSemaphore> entered = std::make_shared<QSemaphore>();
  std::shared_ptr<QSemaphore> release = std::make_shared<QSemaphore>();
  std::shared_ptr<std::atomic<bool>> starting = std::make_shared<std::atomic<bool>>(false);
  bool start(QString* error) override {
    *starting = true;
    entered->release();
    const bool released = release->tryAcquire(1, 10000);
    *starting = false;
    if (!released) *error = QStringLiteral("never released");
    return released;
  }
  void stop() override {}
  void say(const QByteArray& pcm) { Q_EMIT samplesReady(pcm); }
};

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestRecorder : public QObject {
  Q_OBJECT

  test::FakeClock clock_;
  QTemporaryDir dir_;
  // The recorder owns its input and deletes it at the stop.
  QPointer<test::FakeAudioInput> input_;
  QString failure_;

  std::unique_ptr<AudioRecorderManager> makeRecorder() {
    return std::make_unique<AudioRecorderManager>(clock_, [this]() -> std::unique_ptr<AudioInput> {
      auto input = std::make_unique<test::FakeAudioInput>();
      input->failure = failure_;
      input_ = input.get();
      return input;
    }, dir_.filePath(QStringLiteral("rec")));
  }

 private Q_SLOTS:
  void init() { failure_ = QString(); }

  void wavHeaderBytes() {
    const QByteArray expected = QByteArray::fromHex(
        "52494646"   // RIFF
        "24000100"   // 36 + 65536
        "57415645"   // WAVE
        "666d7420"   // "fmt "
        "10000000"   // 16
        "0100" "0100"
        "803e0000"   // 16000
        "007d0000"   // 32000
        "0200" "1000"
        "64617461"   // data
        "00000100");  // 65536
    QCOMPARE(wav::header(65536), expected);
  }

  void levels_data() {
    QTest::addColumn<float>("power");
    QTest::addColumn<double>("level");
    QTest::newRow("-60") << -60.0f << 0.0;
    QTest::newRow("-50") << -50.0f << 0.0;
    QTest::newRow("-40") << -40.0f << 0.4714;
    QTest::newRow("-27.5") << -27.5f << 0.7071;
    QTest::newRow("-14") << -14.0f << 0.8944;
    QTest::newRow("-5") << -5.0f << 1.0;
    QTest::newRow("0") << 0.0f << 1.0;
    QTest::newRow("silence") << -std::numeric_limits<float>::infinity() << 0.0;
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 1.0;
  }
  void levels() {
    QFETCH(float, power);
    QFETCH(double, level);
    QVERIFY2(std::abs(wav::level(power) - level) < 1e-4, qPrintable(QString::number(wav::level(power))));
  }

  // A whole recording: a private file named per recording, a level history
  // of at most 50, the samples written whole under a correct header.
  void recordsIntoAPrivateWav() {
    auto recorder = makeRecorder();
    test::LogCapture log;
    recorder->startRecording();
    QVERIFY(recorder->isRecording());
    QVERIFY(recorder->audioLevels().isEmpty());
    QCOMPARE(recorder->recordingDuration(), 0.0);
    QVERIFY(!recorder->hasError());
    const QString path = recorder->currentFile().value();
    QVERIFY(QRegularExpression(QStringLiteral("^voice_[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.wav$"))
                .match(QFileInfo(path).fileName())
                .hasMatch());
    QVERIFY(log.contains(QStringLiteral("🎤 [Recorder] Started recording to ") + QFileInfo(path).fileName()));

    QByteArray spoken;
    for (int i = 0; i < 60; ++i) {
      const QByteArray chunk = tone(800, i < 30 ? 0.5 : 0.0);  // 0.05 s each
      spoken += chunk;
      input_->say(chunk);
      clock_.advance(0.05);
    }
    QCOMPARE(recorder->audioLevels().size(), 50);
    QVERIFY(recorder->audioLevels().first() > 0.8);  // −9 dB of the sine
    QCOMPARE(recorder->audioLevels().last(), 0.0);
    clock_.advance(0.01);
    QCOMPARE(recorder->recordingDuration(), 3.0);

    QCOMPARE(recorder->stopRecording(), std::optional<QString>(path));
    QCOMPARE(recorder->stopRecording(), std::optional<QString>(path));
    QVERIFY(!recorder->isRecording());
    test::wait(recorder->writesDone());
    QCOMPARE(readAll(path), wav::header(quint32(spoken.size())) + spoken);
    QCOMPARE(QFileInfo(path).permissions() & 0x0FFF, QFile::ReadUser | QFile::WriteUser);  // 0600
    QCOMPARE(QFileInfo(QFileInfo(path).path()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
             QFile::Permissions());

    recorder->cancelRecording();
    test::wait(recorder->writesDone());
    QVERIFY(!QFile::exists(path));
    QVERIFY(!recorder->currentFile());
    QVERIFY(recorder->audioLevels().isEmpty());
  }

  // The recording ends by itself at the time limit and when its input goes
  // away; either way it says so once, the microphone is released and the
  // file holds what was said before the end.
  void endsByItself_data() {
    QTest::addColumn<bool>("timeLimit");
    QTest::newRow("120 s") << true;
    QTest::newRow("input gone") << false;
  }
  void endsByItself() {
    QFETCH(bool, timeLimit);
    auto recorder = makeRecorder();
    QSignalSpy ended(recorder.get(), &AudioRecorderManager::endedByItself);
    recorder->startRecording();
    const QByteArray said = tone(800, 0.5);
    input_->say(said);
    clock_.advance(119.9);
    QVERIFY(recorder->isRecording());
    QVERIFY(ended.isEmpty());
    QPointer<test::FakeAudioInput> input = input_;
    const auto listening = input->listening;
    if (timeLimit) {
      clock_.advance(0.2);
      QCOMPARE(recorder->recordingDuration(), 120.0);
    } else {
      input->fail();
      QVERIFY(ended.wait());  // reported after the input's own signal has returned
      QCOMPARE(recorder->errorMessage(), QStringLiteral("Запись остановлена: устройство отключено"));
    }
    QVERIFY(!recorder->isRecording());
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.first().first().value<AudioRecorderManager::EndReason>(),
             timeLimit ? AudioRecorderManager::EndReason::timeLimit : AudioRecorderManager::EndReason::inputFailed);
    QTRY_VERIFY(!*listening);
    QCOMPARE(recorder->audioLevels().size(), 50);
    clock_.advance(5);
    QCOMPARE(recorder->recordingDuration(), timeLimit ? 120.0 : 119.0);
    QCOMPARE(ended.size(), 1);
    const auto path = recorder->stopRecording();
    test::wait(recorder->writesDone());
    QVERIFY(path);
    QCOMPARE(readAll(*path), wav::header(quint32(said.size())) + said);
  }

  void failedStartIsAnErrorWithoutAFile() {
    auto recorder = makeRecorder();
    failure_ = QStringLiteral("не найден микрофон");
    recorder->startRecording();
    QTRY_VERIFY(!recorder->isRecording());
    QCOMPARE(recorder->errorMessage(), QStringLiteral("Не удалось начать запись: не найден микрофон"));
    clock_.advance(2);
    QVERIFY(recorder->audioLevels().isEmpty());
    recorder->cancelRecording();
    QVERIFY(!recorder->currentFile());
    QCOMPARE(recorder->errorMessage(), QStringLiteral("Не удалось начать запись: не найден микрофон"));
    failure_ = QString();
    recorder->startRecording();
    QVERIFY(!recorder->hasError());
    recorder->cancelRecording();
  }

  // The sound input starts on a thread of its own: while its start blocks,
  // the window's event loop keeps turning; a stop meanwhile finishes the
  // file at once; and the end of the process leaves a stuck start behind
  // instead of waiting for it.
  void windowTurnsWhileTheInputStarts_data() {
    QTest::addColumn<QString>("then");
    QTest::newRow("released") << QStringLiteral("released");
    QTest::newRow("stopped while starting") << QStringLiteral("stopped");
    QTest::newRow("quit while starting") << QStringLiteral("quit");
  }
  void windowTurnsWhileTheInputStarts() {
    QFETCH(QString, then);
    BlockingAudioInput* made = nullptr;
    auto recorder = std::make_unique<AudioRecorderManager>(clock_, [&made]() -> std::unique_ptr<AudioInput> {
      auto input = std::make_unique<BlockingAudioInput>();
      made = input.get();
      return input;
    }, dir_.filePath(QStringLiteral("rec")));
    QSignalSpy started(recorder.get(), &AudioRecorderManager::started);
    test::LogCapture log;
    recorder->startRecording();
    QVERIFY(recorder->isRecording());
    const auto entered = made->entered;
    const auto release = made->release;
    const auto starting = made->starting;
    QVERIFY(entered->tryAcquire(1, 10000));  // the start is under way

    bool turnedWhileStarting = false;
    QMetaObject::invokeMethod(recorder.get(), [&] { turnedWhileStarting = *starting; }, Qt::QueuedConnection);
    QTRY_VERIFY(turnedWhileStarting);
    QVERIFY(started.isEmpty());

    const QString path = recorder->currentFile().value();
    if (then == QLatin1String("released")) {
      release->release();
      QVERIFY(started.wait());  // the same event loop hears the start once it returns
      const QByteArray said = tone(1600, 0.5);
      QMetaObject::invokeMethod(made, [made, said] { made->say(said); }, Qt::QueuedConnection);
      QSignalSpy arrived(recorder.get(), &AudioRecorderManager::samplesArrived);
      QVERIFY(arrived.wait());
      recorder->stopRecording();
      test::wait(recorder->writesDone());
      QCOMPARE(readAll(path), wav::header(quint32(said.size())) + said);
    } else if (then == QLatin1String("stopped")) {
      QCOMPARE(recorder->stopRecording(), std::optional<QString>(path));
      test::wait(recorder->writesDone());  // does not wait for the start
      QCOMPARE(readAll(path), wav::header(0));
      release->release();
      QTRY_VERIFY(!*starting);
      test::wait(recorder->writesDone());
      QCOMPARE(readAll(path), wav::header(0));
      QVERIFY(started.isEmpty());
    } else {
      recorder->cancelRecording();
      QVERIFY(!recorder->finishWrites(100));
      QVERIFY(log.contains(QStringLiteral("⚠️ [Recorder] Capture thread left behind: the sound input's start or stop has not returned at quit")));
      recorder.reset();  // does not wait for the stuck start either
      release->release();
    }
  }

  // A launch removes what an earlier run left, but the recordings it kept
  // for the next run: the newest of those is offered, older ones go.
  void staleRecordingsGoAtLaunch() {
    auto recorder = makeRecorder();
    QStringList made;
    for (int i = 0; i < 3; ++i) {
      recorder->startRecording();
      input_->say(tone(160, 0.5));
      made << recorder->stopRecording().value();
      test::wait(recorder->writesDone());
    }
    recorder->keepForNextRun(made.at(0));
    recorder->keepForNextRun(made.at(1));
    test::wait(recorder->writesDone());
    QVERIFY(!QFile::exists(made.at(0)) && !QFile::exists(made.at(1)));
    // The newer of the two kept ones is the newer file.
    const QString newerKept = QFileInfo(made.at(1)).dir().filePath(QFileInfo(made.at(1)).fileName().replace(
        QStringLiteral("voice_"), QStringLiteral("kept_")));
    QFile newer(newerKept);
    QVERIFY(newer.open(QIODevice::ReadWrite));
    QVERIFY(newer.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    newer.close();
    QFile other(dir_.filePath(QStringLiteral("rec/notes.txt")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();

    auto next = makeRecorder();
    next->removeStaleRecordings();
    QCOMPARE(test::wait(next->takeKeptRecording()), std::optional<QString>(newerKept));
    QCOMPARE(readAll(newerKept), wav::header(320) + tone(160, 0.5));
    QCOMPARE(QDir(dir_.filePath(QStringLiteral("rec"))).entryList(QDir::Files),
             (QStringList{QFileInfo(newerKept).fileName(), QStringLiteral("notes.txt")}));
    // Taken, it is a recording like any other: once deleted it is offered no more.
    next->deleteRecording(newerKept);
    QCOMPARE(test::wait(next->takeKeptRecording()), std::nullopt);
  }
};

QTEST_GUILESS_MAIN(TestRecorder)
#include "tst_recorder.moc"
