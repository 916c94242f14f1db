// The sound server goes away while the app runs and comes back later, as a
// desktop session restarts it. Qt 6.4's sound backend tries to reach it once,
// three seconds after losing it, and never again: the microphone stays out of
// reach until the app restarts, and the message says so rather than "no
// microphone". The test runs a sound server of its own (a private PulseAudio
// daemon in a temporary folder), so it can stop and start it.
#include "dictation/AudioRecorderManager.h"
#include "PrivateSoundServer.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include <unistd.h>

#include <csignal>

using namespace zorva;

namespace {

bool backendGaveUp = false;
QtMessageHandler previousHandler = nullptr;
void noteBackendWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QLatin1String("pa_context_connect() failed"))) backendGaveUp = true;
  if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

class TestSoundServerRestart : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void startsAgainOnlyWithTheApp() {
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()) QSKIP("needs pulseaudio");
    previousHandler = qInstallMessageHandler(noteBackendWarnings);
    auto restoreHandler = qScopeGuard([] { qInstallMessageHandler(previousHandler); });
    QProcess first;
    test::startSoundServer(first);
    QVERIFY(first.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(test::soundServerPid(), pid_t(first.processId()), 20000);
    QCOMPARE(QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), QStringLiteral("zorva_mic")}), 0);

    QTemporaryDir dir;
    AudioRecorderManager recorder(Clock::system(), makeSystemAudioInput, dir.path());
    recorder.startRecording();
    QVERIFY2(recorder.isRecording(), qPrintable(recorder.errorMessage()));
    QTRY_VERIFY(recorder.hasSamples());
    recorder.stopRecording();

    first.terminate();
    QVERIFY(first.waitForFinished(20000));
    // Qt's one attempt to reach the server again has failed. (A start
    // before Qt has seen the server go can wait for ever inside Qt.)
    QTRY_VERIFY_WITH_TIMEOUT(backendGaveUp, 20000);
    const QString message = QStringLiteral(
        "Не удалось начать запись: звуковая система не отвечает. Если её перезапускали, перезапустите и Zorva AI");
    recorder.startRecording();
    QTRY_VERIFY(!recorder.isRecording());
    QCOMPARE(recorder.errorMessage(), message);

    QProcess second;
    test::startSoundServer(second);
    QVERIFY(second.waitForStarted());
    auto stopSecond = qScopeGuard([&second] {
      second.terminate();
      second.waitForFinished(20000);
    });
    QTRY_COMPARE_WITH_TIMEOUT(test::soundServerPid(), pid_t(second.processId()), 20000);
    QCOMPARE(QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), QStringLiteral("zorva_mic")}), 0);
    recorder.startRecording();
    QTRY_VERIFY(!recorder.isRecording());
    QCOMPARE(recorder.errorMessage(), message);
  }
};

int main(int argc, char** argv) {
  // A sound server of the test's own, set before Qt first looks for one.
  QTemporaryDir home;
  test::useSoundServerIn(home);
  QGuiApplication app(argc, argv);
  TestSoundServerRestart test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_sound_server_restart.moc"
