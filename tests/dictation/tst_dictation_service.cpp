#include "DictationTestSupport.h"
#include "dictation/AccessibilityPermissionManager.h"
#include "dictation/AudioRecorderManager.h"
#include "dictation/DictationOverlay.h"
#include "dictation/DictationService.h"
#include "dictation/GlobalHotkeyManager.h"
#include "dictation/TextInjector.h"
#include "dictation/TranscriptionRequest.h"
#include "platform/MicrophoneAccess.h"
#include "platform/NotificationCenter.h"
#include "support/TestSupport.h"

#include "../chat/ChatTestSupport.h"

#include <QFile>

#include <qcoro/qcorosignal.h>

#include <variant>

using namespace zorva;
using Kind = DictationService::StateKind;

namespace {

class FakeOverlay : public DictationOverlay {
 public:
  QStringList calls;
  OverlayDisplayState last;
  static QString text(const OverlayDisplayState& s) {
    switch (s.kind) {
      case OverlayDisplayState::Kind::recording: return QStringLiteral("recording");
      case OverlayDisplayState::Kind::transcribing:
        return s.message.isEmpty() ? QStringLiteral("transcribing") : QStringLiteral("transcribing:") + s.message;
      case OverlayDisplayState::Kind::slowTranscription: return QStringLiteral("slow");
      case OverlayDisplayState::Kind::error: return QStringLiteral("error:") + s.message;
    }
    return {};
  }
  void show(const OverlayDisplayState& s) override {
    calls << QStringLiteral("show ") + text(s);
    last = s;
  }
  void updateState(const OverlayDisplayState& s) override {
    calls << QStringLiteral("update ") + text(s);
    last = s;
  }
  void hide() override { calls << QStringLiteral("hide"); }
};

// Pastes, or reaches no window for as many pastes as `refusals` says.
class FakeInjector : public TextInjector {
 public:
  QStringList texts;
  int refusals = 0;
  QCoro::Task<bool> inject(QString text) override {
    texts << text;
    if (refusals > 0) {
      --refusals;
      co_return false;
    }
    co_return true;
  }
};

// The service's replies, in order: a text, or an error code. With `hold`
// set, a reply waits until the test releases it.
struct FakeTranscriber {
  QStringList paths;
  QList<std::variant<QString, int>> replies;
  OneShot* hold = nullptr;

  static QCoro::Task<QString> run(FakeTranscriber* self, QString path) {
    self->paths << path;
    if (self->hold && !self->hold->done) co_await qCoro(self->hold, &OneShot::fired);
    const auto reply = self->replies.takeFirst();
    if (const int* code = std::get_if<int>(&reply)) throw TranscriptionError(*code, QStringLiteral("сбой"));
    co_return std::get<QString>(reply);
  }
};

constexpr quint64 ctrl = 0x40000;

}  // namespace

class TestDictationService : public QObject {
  Q_OBJECT

  // One fresh world per test.
  struct World : test::DictationRig {
    FakeTranscriber transcriber;
    FakeInjector injector;
    FakeOverlay overlay;
    std::unique_ptr<DictationService> service;
    double t = 100;
    bool speaks = true;  // the microphone sends sound as soon as it starts

    explicit World(bool granted = true) : DictationRig(granted) {}
    DictationService& make() {
      DictationService::Dependencies deps = serviceParts();
      deps.transcribe = [this](QString path) { return FakeTranscriber::run(&transcriber, std::move(path)); };
      deps.injector = &injector;
      deps.overlay = &overlay;
      service = std::make_unique<DictationService>(deps);
      service->setup();
      return *service;
    }
    void press() {
      t += 0.1;
      watcher.change(ctrl, t);
      t += 0.05;
      watcher.change(0, t);
    }
    void doubleTap() {
      press();
      press();
      QCoreApplication::processEvents();
      QCoreApplication::processEvents();
      // The input starts on the recorder's capture thread.
      if (speaks && !failInput && recorder.isRecording()) QTRY_VERIFY(input && input->started);
      if (speaks && input && input->started) input->say(QByteArray(320, '\0'));
    }
    void settle() {
      for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
      test::wait(recorder.writesDone());
      for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    Kind kind() const { return service->stateKind(); }
    // One dictation whose transcription fails (500): its recording is kept.
    QString failOnce() {
      transcriber.replies << 500;
      doubleTap();
      test::wait(service->stopDictation());
      return service->lastAudioPath().value();
    }
    // Records, stops, and keeps the reply `text` waiting until `reply` fires.
    QCoro::Task<void> stopWithReplyHeld(OneShot& reply, const QString& text) {
      transcriber.hold = &reply;
      transcriber.replies << text;
      doubleTap();
      auto stopping = service->stopDictation();
      settle();
      return stopping;
    }
  };

 private Q_SLOTS:
  void initTestCase() { test::isolateUserFolders(); }

  void enabledAndSetup() {
    {
      World w;
      w.make();
      QVERIFY(w.service->isEnabled());
      QVERIFY(w.hotkey.isRunning());
    }
    {
      World w;
      w.defaults->set(DictationService::enabledKey, false);
      w.make();
      QVERIFY(!w.service->isEnabled());
      QVERIFY(!w.hotkey.isRunning());
      w.service->setIsEnabled(true);
      QVERIFY(w.hotkey.isRunning());
      QCOMPARE(w.defaults->boolean(DictationService::enabledKey), std::optional<bool>(true));
    }
    // Without the grant no watcher runs; the grant in the onboarding starts it.
    World w(/*granted=*/false);
    test::LogCapture log;
    w.make();
    QVERIFY(log.contains(QStringLiteral("⚠️ [Dictation] Accessibility not granted, hotkey not started")));
    QVERIFY(!w.hotkey.isRunning());
    // The grant starts the hot key at once: leaving the page in the same
    // moment (its poll stopped) takes nothing away, and no clock runs.
    w.accessibility.startPolling();
    w.accessibility.requestPermission();
    w.accessibility.stopPolling();
    QVERIFY(w.accessibility.isGranted());
    QVERIFY(w.hotkey.isRunning());
    QVERIFY(log.contains(QStringLiteral("✅ [Accessibility] Permission granted")));
    // Asking again when already trusted announces nothing more.
    const auto announced = log.lines().count(QStringLiteral("✅ [Accessibility] Permission granted"));
    w.accessibility.requestPermission();
    QCOMPARE(log.lines().count(QStringLiteral("✅ [Accessibility] Permission granted")), announced);
  }

  // A session that cannot watch keys (Wayland) is polled, never trusted,
  // and a start says why in the overlay.
  void waylandSessionIsNeverTrusted() {
    World w;
    w.sessionProblem = QStringLiteral("Диктовка недоступна в сеансе Wayland");
    w.make();
    QVERIFY(!w.hotkey.isRunning());
    w.accessibility.requestPermission();
    QVERIFY(w.accessibility.isPolling());
    w.clock.advance(3);
    QVERIFY(!w.accessibility.isGranted());
    test::wait(w.service->startDictation());
    QCOMPARE(w.service->state(), (DictationService::State{Kind::error, "Нет доступа к Универсальному доступу"}));
    QCOMPARE(w.overlay.calls, QStringList{"show error:Диктовка недоступна в сеансе Wayland"});
    w.sessionProblem.clear();
    w.clock.advance(1);
    QVERIFY(w.accessibility.isGranted());
    QVERIFY(!w.accessibility.isPolling());
  }

  // Double tap, speak, press: the text is pasted as received, the recording
  // deleted, and only the text's length logged.
  void dictationEndToEnd() {
    World w;
    w.make();
    test::LogCapture log;
    w.transcriber.replies << QStringLiteral(" Секретный текст \n");
    w.doubleTap();
    QCOMPARE(w.kind(), Kind::recording);
    QVERIFY(w.hotkey.handler.isRecording && w.hotkey.isRecording);
    QVERIFY(w.recorder.isRecording());
    w.press();
    w.settle();
    QTRY_COMPARE(w.kind(), Kind::idle);
    QCOMPARE(w.injector.texts, QStringList{" Секретный текст \n"});
    QCOMPARE(w.overlay.calls, (QStringList{"show recording", "update transcribing", "hide"}));
    QVERIFY(!w.hotkey.handler.isRecording && !w.hotkey.isRecording);
    QCOMPARE(w.transcriber.paths.size(), 1);
    w.settle();
    QVERIFY(!QFile::exists(w.transcriber.paths.first()));
    QVERIFY(!w.service->lastAudioPath());
    QVERIFY(log.contains(QStringLiteral("✅ [Dictation] Text injected: 18 chars")));
    for (const QString& line : log.lines()) QVERIFY2(!line.contains(QStringLiteral("Секрет")), qPrintable(line));
  }

  // The pill is the user's cue to speak: it shows once the first samples
  // come, not while the sound source is still starting. A source that stays
  // silent shows it after a second (so the recording can be seen and
  // stopped), and after three seconds without a sample the recording ends
  // with a card: the microphone gives no sound (a sound server that stopped
  // answering, whose start may never return). A stop before any sound sends
  // nothing, and a cancel leaves nothing to show later.
  void recordingWaitsForSound_data() {
    QTest::addColumn<QString>("then");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("state");  // the error it ends in; empty: still recording or idle
    const QString noSound = QStringLiteral(
        "error:Микрофон не передаёт звук: звуковая система не отвечает или микрофон выключен. Проверьте микрофон; "
        "если звуковую систему перезапускали, перезапустите и Zorva AI.");
    const QString nothing = QStringLiteral(
        "error:Ничего не записано: звук с микрофона ещё не пришёл. Говорите, когда появится индикатор записи.");
    QTest::newRow("sound comes") << "sound" << QStringList{"show recording"} << "";
    QTest::newRow("silence for a second") << "silence 1" << QStringList{"show recording"} << "";
    QTest::newRow("sound after two seconds") << "silence 2, sound" << QStringList{"show recording"} << "";
    QTest::newRow("silence for three seconds")
        << "silence 3" << QStringList{"show recording", "update " + noSound} << "Нет звука с микрофона";
    QTest::newRow("a start that never returns")
        << "hangs" << QStringList{"show recording", "update " + noSound} << "Нет звука с микрофона";
    QTest::newRow("stopped before any sound") << "stop" << QStringList{"show " + nothing} << "Ничего не записано";
    QTest::newRow("stopped at once, the start still waiting")
        << "hangs, stop" << QStringList{"show " + nothing} << "Ничего не записано";
    QTest::newRow("cancelled before any sound") << "cancel" << QStringList{"hide"} << "";
  }
  void recordingWaitsForSound() {
    QFETCH(QString, then);
    QFETCH(QStringList, calls);
    QFETCH(QString, state);
    World w;
    w.speaks = false;
    w.inputHangs = then.startsWith(QLatin1String("hangs"));
    w.make();
    w.transcriber.replies << QStringLiteral("текст");
    w.doubleTap();
    QCOMPARE(w.kind(), Kind::recording);
    const QString file = w.recorder.currentFile().value();
    w.clock.advance(0.9);
    QVERIFY(w.overlay.calls.isEmpty());

    if (then == QLatin1String("sound")) {
      QTRY_VERIFY(w.input && w.input->started);
      w.input->say(QByteArray(320, '\0'));
    }
    if (then == QLatin1String("silence 1")) w.clock.advance(0.1);
    if (then == QLatin1String("silence 2, sound")) {
      w.clock.advance(1.1);
      w.input->say(QByteArray(320, '\0'));
    }
    if (then == QLatin1String("silence 3") || then == QLatin1String("hangs")) w.clock.advance(2.1);
    if (then.endsWith(QLatin1String("stop"))) test::wait(w.service->stopDictation());
    if (then == QLatin1String("cancel")) w.service->cancelDictation();
    QCOMPARE(w.overlay.calls, calls);
    if (!state.isEmpty()) {
      QCOMPARE(w.service->state(), (DictationService::State{Kind::error, state}));
      QVERIFY(!w.overlay.last.canRetry);  // nothing recorded, nothing to send again
      QVERIFY(!w.recorder.isRecording());
      QVERIFY(!w.hotkey.handler.isRecording && !w.hotkey.isRecording);
      QVERIFY(!w.service->lastAudioPath());
    }
    // Later sound and the passing seconds show nothing more.
    if (w.kind() == Kind::recording) {
      QTRY_VERIFY(w.input && w.input->started);
      w.input->say(QByteArray(320, '\0'));
    }
    w.clock.advance(5);
    QCOMPARE(w.overlay.calls, calls);
    w.settle();
    if (!state.isEmpty() || then == QLatin1String("cancel")) {
      // A recording without samples is never sent and leaves no file.
      QVERIFY(w.transcriber.paths.isEmpty());
      QVERIFY(!QFile::exists(file));
    } else {
      QCOMPARE(w.kind(), Kind::recording);
    }
  }

  void failuresKeepTheRecordingForRetry_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("429") << 429 << "Ошибка распознавания. Аудио сохранено для повторной попытки.";
    QTest::newRow("500") << 500 << "Ошибка распознавания. Аудио сохранено для повторной попытки.";
    QTest::newRow("time-out") << -1001 << "Ошибка распознавания. Аудио сохранено для повторной попытки.";
    QTest::newRow("401") << 401 << "Требуется авторизация. Войдите в аккаунт.";
    QTest::newRow("offline") << -1009 << "Нет подключения к интернету. Аудио сохранено.";
    QTest::newRow("host unreachable") << -1004 << "Нет подключения к интернету. Аудио сохранено.";
  }
  void failuresKeepTheRecordingForRetry() {
    QFETCH(int, code);
    QFETCH(QString, message);
    World w;
    w.make();
    w.transcriber.replies << code << QStringLiteral("текст");
    w.doubleTap();
    test::wait(w.service->stopDictation());
    QCOMPARE(w.service->state(), (DictationService::State{Kind::error, message}));
    QCOMPARE(w.overlay.calls.last(), QStringLiteral("update error:") + message);
    QVERIFY(w.overlay.last.canRetry);
    const QString kept = w.service->lastAudioPath().value();
    w.settle();
    QVERIFY(QFile::exists(kept));

    test::wait(w.service->retryTranscription());
    QCOMPARE(w.transcriber.paths, (QStringList{kept, kept}));
    QCOMPARE(w.kind(), Kind::idle);
    QCOMPARE(w.injector.texts, QStringList{"текст"});
    w.settle();
    QVERIFY(!QFile::exists(kept));
  }

  // Blanks, or controls and blanks, are no speech; the controls of a text
  // are never handed to the paste.
  void emptyTranscriptIsAnError() {
    for (const QString& reply : {QStringLiteral(" \n\t "), QStringLiteral("\u001b\u0007 \u202e\u009b")}) {
      World w;
      w.make();
      w.transcriber.replies << reply;
      w.doubleTap();
      test::wait(w.service->stopDictation());
      QCOMPARE(w.service->state(), (DictationService::State{Kind::error, "Речь не распознана"}));
      QCOMPARE(w.overlay.calls.last(), QStringLiteral("update error:Речь не распознана. Попробуйте говорить громче."));
      QVERIFY(w.service->lastAudioPath());
      QVERIFY(w.injector.texts.isEmpty());
    }
    World w;
    w.make();
    w.transcriber.replies << QStringLiteral("строка1\nстрока2\u001b[31m\u0007\tконец");
    w.doubleTap();
    test::wait(w.service->stopDictation());
    QCOMPARE(w.injector.texts, QStringList{"строка1\nстрока2[31m\tконец"});

    // A file the request finds without samples: no retry mends it.
    w.transcriber.replies << int(TranscriptionError::emptyRecording);
    w.doubleTap();
    test::wait(w.service->stopDictation());
    QCOMPARE(w.service->state(), (DictationService::State{Kind::error, "Ничего не записано"}));
    QVERIFY(!w.overlay.last.canRetry);
    QVERIFY(!w.service->lastAudioPath());
  }

  // A text that reached no window stays with its recording: «Повторить»
  // pastes that text again (the recording is not sent a second time), and
  // the end of the app keeps the recording, which the next start offers
  // again with its retry. Once the card is closed, or the text pasted, the
  // recording goes at the end as any other.
  void textThatReachedNoWindowIsKept() {
    const QString notPasted =
        QStringLiteral("error:Не удалось вставить текст. Он в буфере обмена: вставьте его сами (Ctrl+V).");
    {
      World w;
      w.make();
      w.injector.refusals = 2;
      w.transcriber.replies << QStringLiteral("сказанное");
      w.doubleTap();
      test::wait(w.service->stopDictation());
      QCOMPARE(w.service->state(), (DictationService::State{Kind::error, "Текст не вставлен"}));
      QCOMPARE(w.overlay.calls.last(), QStringLiteral("show ") + notPasted);
      QVERIFY(w.overlay.last.canRetry);
      const QString kept = w.service->lastAudioPath().value();
      test::wait(w.service->retryTranscription());  // refused again
      QCOMPARE(w.overlay.calls.last(), QStringLiteral("show ") + notPasted);
      test::wait(w.service->retryTranscription());
      QCOMPARE(w.kind(), Kind::idle);
      QCOMPARE(w.injector.texts, (QStringList{"сказанное", "сказанное", "сказанное"}));
      QCOMPARE(w.transcriber.paths, QStringList{kept});
      w.settle();
      QVERIFY(!QFile::exists(kept));
    }

    World w;
    w.make();
    w.injector.refusals = 1;
    w.transcriber.replies << QStringLiteral("сказанное");
    w.doubleTap();
    test::wait(w.service->stopDictation());
    QCOMPARE(w.kind(), Kind::error);
    const QString recording = w.service->lastAudioPath().value();
    test::LogCapture log;
    w.service->prepareForQuit();
    QVERIFY(log.contains(QStringLiteral("🎤 [Dictation] The recording whose text was not pasted is kept for the next start")));
    QVERIFY(!QFile::exists(recording));
    QCOMPARE(QDir(w.dir.path()).entryList(QDir::Files).size(), 1);

    // The next start: the recordings a run left are removed, not this one,
    // which the card offers.
    w.overlay.calls.clear();
    w.transcriber.paths.clear();
    w.make();
    QTRY_COMPARE(w.kind(), Kind::error);
    QCOMPARE(w.service->state(), (DictationService::State{Kind::error, "Текст не вставлен"}));
    QCOMPARE(w.overlay.calls,
             QStringList{"show error:Текст прошлой диктовки не был вставлен. Запись сохранена: нажмите «Повторить», "
                         "чтобы распознать и вставить её."});
    QVERIFY(w.overlay.last.canRetry);
    const QString offered = w.service->lastAudioPath().value();
    QVERIFY(QFile::exists(offered));
    // Not retried and the app ends again: offered again next time.
    w.service->prepareForQuit();
    w.make();
    QTRY_COMPARE(w.service->lastAudioPath(), std::optional<QString>(offered));
    w.transcriber.replies << QStringLiteral("сказанное");
    test::wait(w.service->retryTranscription());
    QCOMPARE(w.transcriber.paths, QStringList{offered});
    QCOMPARE(w.kind(), Kind::idle);
    QCOMPARE(w.injector.texts.last(), QStringLiteral("сказанное"));
    w.settle();
    QVERIFY(!QFile::exists(offered));

    // Closed by the user: the recording goes at the end.
    w.injector.refusals = 1;
    w.transcriber.replies << QStringLiteral("ещё");
    w.doubleTap();
    test::wait(w.service->stopDictation());
    QCOMPARE(w.kind(), Kind::error);
    w.service->dismissError();
    w.service->prepareForQuit();
    QVERIFY(QDir(w.dir.path()).entryList(QDir::Files).isEmpty());
    w.make();
    w.settle();
    QCOMPARE(w.kind(), Kind::idle);
    QVERIFY(!w.service->lastAudioPath());
  }

  void slowNotice() {
    for (const bool suppressed : {false, true}) {
      World w;
      if (suppressed) w.defaults->set(DictationService::hideSlowWarningKey, true);
      w.make();
      OneShot reply;
      auto stopping = w.stopWithReplyHeld(reply, QStringLiteral("текст"));
      w.clock.advance(4.9);
      QCOMPARE(w.overlay.calls.last(), QStringLiteral("update transcribing"));
      w.clock.advance(0.2);
      QCOMPARE(w.overlay.calls.last(), suppressed ? QStringLiteral("update transcribing") : QStringLiteral("update slow"));
      QCOMPARE(w.kind(), Kind::transcribing);
      reply.fire();
      test::wait(std::move(stopping));
      QCOMPARE(w.kind(), Kind::idle);
    }
    // A reply within 5 s cancels the notice.
    World w;
    w.make();
    w.transcriber.replies << QStringLiteral("текст");
    w.doubleTap();
    test::wait(w.service->stopDictation());
    w.clock.advance(10);
    QVERIFY(!w.overlay.calls.contains(QStringLiteral("update slow")));
  }

  void cancelDeletesEverything() {
    World w;
    w.make();
    // A failed transcription keeps one recording…
    const QString kept = w.failOnce();
    // …a dismissed error leaves it; the next recording deletes it.
    w.service->dismissError();
    w.doubleTap();
    QCOMPARE(w.kind(), Kind::recording);
    w.settle();
    QVERIFY(!QFile::exists(kept));
    const QString current = w.recorder.currentFile().value();

    test::LogCapture log;
    w.service->cancelDictation();
    QCOMPARE(w.kind(), Kind::idle);
    QVERIFY(!w.hotkey.handler.isRecording);
    QCOMPARE(w.overlay.calls.last(), QStringLiteral("hide"));
    QVERIFY(log.contains(QStringLiteral("🛑 [Dictation] Cancelled")));
    w.settle();
    QVERIFY(!QFile::exists(current));
  }

  void quitLeavesNoRecordings() {
    World w;
    w.make();
    const QString kept = w.failOnce();
    w.settle();
    QVERIFY(QFile::exists(kept));
    w.service->prepareForQuit();  // finishes on disk before it returns
    QVERIFY(!QFile::exists(kept));
    QVERIFY(!w.hotkey.isRunning());

    World recording;
    recording.make();
    recording.doubleTap();
    const QString current = recording.recorder.currentFile().value();
    recording.service->prepareForQuit();
    QVERIFY(!QFile::exists(current));
  }

  // A reply that arrives after the user cancelled is not pasted.
  void cancelDuringTranscriptionPastesNothing() {
    World w;
    w.make();
    OneShot reply;
    auto stopping = w.stopWithReplyHeld(reply, QStringLiteral("поздно"));
    w.service->cancelDictation();
    reply.fire();
    test::wait(std::move(stopping));
    QVERIFY(w.injector.texts.isEmpty());
    QCOMPARE(w.kind(), Kind::idle);
  }

  void retryWithTheFileGone() {
    World w;
    w.make();
    const QString kept = w.failOnce();
    w.settle();
    QVERIFY(QFile::remove(kept));
    test::wait(w.service->retryTranscription());
    QCOMPARE(w.service->state(), (DictationService::State{Kind::error, "Аудиофайл не найден"}));
    QCOMPARE(w.overlay.calls.last(), QStringLiteral("update error:Аудиофайл удалён. Запишите заново."));
    QVERIFY(!w.overlay.last.canRetry);
    w.clock.advance(2.9);
    QCOMPARE(w.kind(), Kind::error);
    w.clock.advance(0.2);
    QCOMPARE(w.kind(), Kind::idle);
    QCOMPARE(w.overlay.calls.last(), QStringLiteral("hide"));

    // Without any recording a retry only hides.
    World fresh;
    fresh.make();
    test::wait(fresh.service->retryTranscription());
    QCOMPARE(fresh.overlay.calls, QStringList{"hide"});
  }

  // No sound server or no microphone: an error with the recorder's reason,
  // the hot key no longer "recording", nothing kept for a retry.
  void recorderThatCannotStart() {
    World w;
    w.failInput = true;
    w.make();
    w.doubleTap();
    QTRY_COMPARE(w.service->state(), (DictationService::State{Kind::error, "Не удалось начать запись: не найден микрофон"}));
    QCOMPARE(w.overlay.calls, QStringList{"show error:Не удалось начать запись: не найден микрофон"});
    QVERIFY(!w.overlay.last.canRetry);  // nothing recorded: the card offers only closing
    QVERIFY(!w.hotkey.handler.isRecording && !w.hotkey.isRecording);
    QVERIFY(!w.service->lastAudioPath());
    // A double tap clears the error, and the very next double tap records.
    w.failInput = false;
    w.t += 1;
    w.doubleTap();
    QCOMPARE(w.kind(), Kind::idle);
    QCOMPARE(w.overlay.calls.last(), QStringLiteral("hide"));
    w.t += 1;
    w.doubleTap();
    QCOMPARE(w.kind(), Kind::recording);
  }

  void microphone() {
    {
      World w;
      w.microphone.current = MicrophoneAccess::Status::denied;
      w.make();
      test::wait(w.service->startDictation());
      QCOMPARE(w.service->state(), (DictationService::State{Kind::error, "Нет доступа к микрофону"}));
      QCOMPARE(w.overlay.calls, QStringList{"show error:Откройте Настройки → Конфиденциальность → Микрофон"});
      QVERIFY(!w.overlay.last.canRetry);
    }
    World w;
    w.microphone.current = MicrophoneAccess::Status::notDetermined;
    w.microphone.answer = false;
    w.make();
    test::wait(w.service->startDictation());
    QCOMPARE(w.microphone.asked, 1);
    QCOMPARE(w.service->state(), (DictationService::State{Kind::error, "Доступ к микрофону отклонён"}));
    QVERIFY(w.overlay.calls.isEmpty());
  }

  void tapsWhileBusy() {
    World w;
    w.make();
    OneShot reply;
    w.transcriber.hold = &reply;
    w.transcriber.replies << QStringLiteral("текст");
    w.doubleTap();
    w.press();  // the stop, by the hot key this time
    w.settle();
    QCOMPARE(w.kind(), Kind::transcribing);
    w.doubleTap();
    QCOMPARE(w.kind(), Kind::transcribing);
    QVERIFY(!w.recorder.isRecording());
    reply.fire();
    QTRY_COMPARE(w.kind(), Kind::idle);
    w.t += 1;

    // Switching dictation off mid-recording stops only the hot key.
    w.doubleTap();
    QCOMPARE(w.kind(), Kind::recording);
    w.service->setIsEnabled(false);
    QVERIFY(!w.hotkey.isRunning());
    QCOMPARE(w.kind(), Kind::recording);
    w.transcriber.replies << QStringLiteral("ещё");
    test::wait(w.service->stopDictation());
    QCOMPARE(w.injector.texts.last(), QStringLiteral("ещё"));
  }
};

QTEST_GUILESS_MAIN(TestDictationService)
#include "tst_dictation_service.moc"
