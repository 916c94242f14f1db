// One recording through the real sound system: a private PulseAudio daemon
// (scripts/with-pulseaudio) whose default microphone hears a 440 Hz tone.
#include "dictation/AudioRecorderManager.h"
#include "dictation/WavFile.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cmath>

using namespace zorva;

class TestRecorderPulse : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void recordsAToneFromTheSoundServer() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) QSKIP("run through scripts/with-pulseaudio");
    QTemporaryDir dir;
    AudioRecorderManager recorder(Clock::system(), makeSystemAudioInput, dir.path());
    recorder.startRecording();
    QVERIFY2(recorder.isRecording(), qPrintable(recorder.errorMessage()));

    // What is checked is a recording of a while, so the wait is on the amount
    // recorded: a second of sound on the disk (16 kHz, 16-bit mono), and the
    // meter, which reads what reached the window every 50 ms, showing the tone.
    QVERIFY(recorder.currentFile().has_value());
    const QString recording = *recorder.currentFile();
    QVERIFY(test::spinUntil([&] { return QFileInfo(recording).size() > 44 + 32000; }));
    const auto loudest = [&] {
      double most = 0;
      for (double level : recorder.audioLevels()) most = std::max(most, level);
      return most;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(loudest() > 0.6, qPrintable(QString::number(loudest())), 20000);

    const QString path = recorder.stopRecording().value();
    test::wait(recorder.writesDone());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll();
    QVERIFY(wav.size() > 44 + 16000);  // more than half a second
    const QByteArray data = wav.mid(44);
    QCOMPARE(wav.left(44), wav::header(quint32(data.size())));
    QVERIFY2(wav::averagePower(data) > -20.0f, qPrintable(QString::number(wav::averagePower(data))));
  }
};

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  TestRecorderPulse test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_recorder_pulse.moc"
