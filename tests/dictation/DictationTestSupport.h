#pragma once

#include "dictation/AccessibilityPermissionManager.h"
#include "dictation/AudioRecorderManager.h"
#include "dictation/DictationService.h"
#include "dictation/GlobalHotkeyManager.h"
#include "platform/AudioInput.h"
#include "platform/MicrophoneAccess.h"
#include "platform/ModifierWatcher.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QPointer>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QUuid>

#include <atomic>
#include <memory>

#include "../chat/ChatTestSupport.h"

namespace zorva::test {

// A keyboard the test plays: it reports what the test tells it to.
class FakeModifierWatcher : public ModifierWatcher {
 public:
  using ModifierWatcher::ModifierWatcher;
  bool startSucceeds = true;
  bool running = false;
  int starts = 0;
  bool start() override {
    ++starts;
    running = startSucceeds;
    return running;
  }
  void stop() override { running = false; }
  bool isRunning() const override { return running; }
  void change(quint64 flags, double seconds, bool own = false) { Q_EMIT modifiersChanged(flags, seconds, own); }
  void otherKey(bool own = false) { Q_EMIT otherKeyPressed(own); }
};

// A microphone the test speaks into; with `failure` set it does not start,
// and with a `gate` its start waits until the test opens it (as a sound
// server that stopped answering keeps it waiting; the bound only keeps a
// faulty test from hanging). It starts on the recorder's capture thread; the
// test speaks on its own.
class FakeAudioInput : public AudioInput {
 public:
  QString failure;
  std::shared_ptr<QSemaphore> gate;
  std::atomic<bool> started = false;
  // Whether it still listens, for a test to keep past the input's deletion
  // on the capture thread (a pointer to the input read then would race it).
  std::shared_ptr<std::atomic<bool>> listening = std::make_shared<std::atomic<bool>>(false);
  ~FakeAudioInput() override { *listening = false; }
  bool start(QString* error) override {
    if (gate && !gate->tryAcquire(1, 10000)) {
      *error = QStringLiteral("never released");
      return false;
    }
    if (!failure.isNull()) {
      *error = failure;
      return false;
    }
    started = true;
    *listening = true;
    return true;
  }
  void stop() override {
    started = false;
    *listening = false;
  }
  void say(const QByteArray& pcm) { Q_EMIT samplesReady(pcm); }
  // The device goes away mid-recording.
  void fail() { Q_EMIT failed(QStringLiteral("устройство отключено")); }
};

// The microphone permission as the test sets it; a request answers `answer`,
// and a yes is kept as the system keeps it.
class FakeMicrophone : public MicrophoneAccess {
 public:
  Status current = Status::authorized;
  bool answer = true;
  int asked = 0;
  Status status() const override { return current; }
  QCoro::Task<bool> request() override {
    ++asked;
    if (answer) current = Status::authorized;
    co_return answer;
  }
};

inline std::unique_ptr<UserDefaults> freshDictationDefaults() {
  return std::make_unique<UserDefaults>(QDir::temp().filePath(QStringLiteral("zorva-dictation-%1.ini")
                                                                  .arg(QUuid::createUuid().toString(QUuid::Id128))));
}

// The parts around the dictation service, each one the test plays: a fresh
// settings store, a clock, a recorder whose microphone fails on demand, a
// keyboard, the hot key, the keyboard grant (given unless told otherwise) and
// the microphone permission.
struct DictationRig {
  std::unique_ptr<UserDefaults> defaults = freshDictationDefaults();
  FakeClock clock;
  QTemporaryDir dir;
  bool failInput = false;
  bool inputHangs = false;  // the microphone's start waits for `hang`
  std::shared_ptr<QSemaphore> hang = std::make_shared<QSemaphore>();
  QPointer<FakeAudioInput> input;  // the running recording's microphone
  AudioRecorderManager recorder{clock,
                                [this]() -> std::unique_ptr<AudioInput> {
                                  auto made = std::make_unique<FakeAudioInput>();
                                  if (failInput) made->failure = QStringLiteral("не найден микрофон");
                                  if (inputHangs) made->gate = hang;
                                  input = made.get();
                                  return made;
                                },
                                dir.path()};
  FakeModifierWatcher watcher;
  GlobalHotkeyManager hotkey{*defaults, watcher};
  QString sessionProblem;
  AccessibilityPermissionManager accessibility{*defaults, clock, [this] { return sessionProblem; }};
  FakeMicrophone microphone;

  explicit DictationRig(bool granted = true) {
    if (granted) defaults->set(AccessibilityPermissionManager::grantKey, true);
    accessibility.setIsGranted(accessibility.isProcessTrusted());
  }
  // Every start still waiting returns before the recorder goes.
  ~DictationRig() { hang->release(1000); }
  // The service's dependencies on these parts; the test adds the rest.
  DictationService::Dependencies serviceParts() {
    DictationService::Dependencies deps;
    deps.defaults = defaults.get();
    deps.clock = &clock;
    deps.recorder = &recorder;
    deps.hotkey = &hotkey;
    deps.accessibility = &accessibility;
    deps.microphone = &microphone;
    return deps;
  }
};

}  // namespace zorva::test
