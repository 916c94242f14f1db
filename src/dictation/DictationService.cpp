#include "dictation/DictationService.h"

#include "api/APIClient.h"
#include "dictation/AccessibilityPermissionManager.h"
#include "dictation/AudioRecorderManager.h"
#include "dictation/DictationOverlay.h"
#include "dictation/GlobalHotkeyManager.h"
#include "dictation/TextInjector.h"
#include "dictation/TranscriptionRequest.h"
#include "platform/Background.h"
#include "platform/Log.h"
#include "platform/MicrophoneAccess.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/X11Keyboard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>

namespace zorva {

namespace {

const QString offlineMessage = QStringLiteral("Нет подключения к интернету. Аудио сохранено.");
const QString signInMessage = QStringLiteral("Требуется авторизация. Войдите в аккаунт.");
const QString genericMessage = QStringLiteral("Ошибка распознавания. Аудио сохранено для повторной попытки.");
const QString notPastedMessage =
    QStringLiteral("Не удалось вставить текст. Он в буфере обмена: вставьте его сами (Ctrl+V).");
const QString nothingRecordedMessage = QStringLiteral(
    "Ничего не записано: звук с микрофона ещё не пришёл. Говорите, когда появится индикатор записи.");
const QString noSoundMessage = QStringLiteral(
    "Микрофон не передаёт звук: звуковая система не отвечает или микрофон выключен. Проверьте микрофон; если "
    "звуковую систему перезапускали, перезапустите и Zorva AI.");
const QString keptMessage = QStringLiteral(
    "Текст прошлой диктовки не был вставлен. Запись сохранена: нажмите «Повторить», чтобы распознать и вставить её.");

QString messageForCode(int code) {
  if (code == -1009 || code == -1004) return offlineMessage;
  if (code == 401) return signInMessage;
  return genericMessage;
}

DictationService::Dependencies appDependencies(UserDefaults& defaults) {
  DictationService::Dependencies deps;
  deps.defaults = &defaults;
  deps.clock = &Clock::system();
  deps.recorder = &AudioRecorderManager::shared();
  deps.hotkey = &GlobalHotkeyManager::shared();
  deps.accessibility = &AccessibilityPermissionManager::shared();
  deps.microphone = &MicrophoneAccess::system();
  deps.transcribe = [](QString path) { return transcribeWithoutDeletion(APIClient::shared(), std::move(path)); };
  if (auto* clipboard = QGuiApplication::clipboard())
    deps.injector = new TextInjector(Clock::system(), X11Keyboard::shared(), *clipboard);
  return deps;
}

}  // namespace

DictationService& DictationService::shared() {
  static DictationService* service = [] {
    auto* s = new DictationService(UserDefaults::standard());
    if (QCoreApplication::instance()) s->moveToThread(QCoreApplication::instance()->thread());
    return s;
  }();
  return *service;
}

DictationService::DictationService(UserDefaults& defaults, QObject* parent)
    : DictationService(appDependencies(defaults), parent) {}

DictationService::DictationService(Dependencies deps, QObject* parent) : QObject(parent), deps_(std::move(deps)) {
  isEnabled_ = deps_.defaults->boolean(enabledKey).value_or(true);
  connect(deps_.recorder, &AudioRecorderManager::endedByItself, this, [this](AudioRecorderManager::EndReason reason) {
    onRecordingEndedByItself(reason == AudioRecorderManager::EndReason::timeLimit);
  });
  // The sound input starts on its own thread and may fail after the start
  // was asked for.
  connect(deps_.recorder, &AudioRecorderManager::startFailed, this, &DictationService::onRecorderStartFailed);
  connect(deps_.recorder, &AudioRecorderManager::samplesArrived, this, [this] {
    cancelNoSoundTimer();
    if (pillPending_ && state_.kind == StateKind::recording) showRecordingPill();
  });
}

void DictationService::setState(State state) {
  if (state_ == state) return;
  state_ = std::move(state);
  Q_EMIT stateChanged();
}

void DictationService::setRecordingFlags(bool recording) {
  deps_.hotkey->isRecording = recording;
  deps_.hotkey->handler.isRecording = recording;
}

void DictationService::showOverlay(const OverlayDisplayState& state) {
  if (deps_.overlay) deps_.overlay->show(state);
}
void DictationService::updateOverlay(const OverlayDisplayState& state) {
  if (deps_.overlay) deps_.overlay->updateState(state);
}
void DictationService::hideOverlay() {
  dropPendingPill();
  if (deps_.overlay) deps_.overlay->hide();
}

void DictationService::showOrUpdateOverlay(const OverlayDisplayState& state) {
  if (pillPending_) {
    dropPendingPill();
    showOverlay(state);
  } else {
    updateOverlay(state);
  }
}

void DictationService::showRecordingPill() {
  dropPendingPill();
  showOverlay(OverlayDisplayState::recording());
}

void DictationService::dropPendingPill() {
  pillPending_ = false;
  if (pillTimer_) deps_.clock->cancel(*pillTimer_);
  pillTimer_.reset();
}

void DictationService::setIsEnabled(bool enabled) {
  isEnabled_ = enabled;
  deps_.defaults->set(enabledKey, enabled);
  Q_EMIT isEnabledChanged();
  if (enabled)
    startHotkey();
  else
    deps_.hotkey->stop();
}

void DictationService::setup() {
  logLine(u"🎤 [DictationService] setup, isEnabled=%1", isEnabled_);
  QPointer<DictationService> self(this);
  auto doubleTap = [self] {
    if (self) self->onDoubleTap();
  };
  auto singleTap = [self] {
    if (self) self->onSingleTap();
  };
  deps_.hotkey->onDoubleTap = doubleTap;
  deps_.hotkey->handler.onDoubleTap = doubleTap;
  deps_.hotkey->onSingleTap = singleTap;
  deps_.hotkey->handler.onSingleTap = singleTap;
  if (!observing_) {
    observing_ = true;
    NotificationCenter::defaultCenter().observe(notifications::accessibilityPermissionGranted, this,
                                                [this](const Notification&) {
                                                  if (isEnabled_) startHotkey();
                                                });
    // Recordings an earlier run left behind (a crash, a quit mid-dictation),
    // but the one whose text it could not paste, which is offered again.
    deps_.recorder->removeStaleRecordings();
    offerKeptRecording();
  }
  if (isEnabled_) startHotkey();
}

void DictationService::onDoubleTap() {
  switch (state_.kind) {
    case StateKind::idle: {
      auto run = [](QPointer<DictationService> self) -> QCoro::Task<void> {
        if (self) co_await self->startDictation();
      };
      run(this);
      return;
    }
    case StateKind::error:
      // The hot key took the double tap for the start of a recording; none
      // started, so its next press must not count as the stop.
      setRecordingFlags(false);
      setState({StateKind::idle, {}});
      hideOverlay();
      forgetUndelivered();
      return;
    case StateKind::transcribing:
      setRecordingFlags(false);
      return;
    case StateKind::recording:
      return;
  }
}

void DictationService::onSingleTap() {
  if (state_.kind == StateKind::recording) requestStop();
}

void DictationService::requestStop() {
  auto run = [](QPointer<DictationService> self) -> QCoro::Task<void> {
    if (self) co_await self->stopDictation();
  };
  run(this);
}

void DictationService::requestRetry() {
  auto run = [](QPointer<DictationService> self) -> QCoro::Task<void> {
    if (self) co_await self->retryTranscription();
  };
  run(this);
}

void DictationService::startHotkey() {
  deps_.accessibility->setIsGranted(deps_.accessibility->isProcessTrusted());
  if (deps_.accessibility->isGranted())
    deps_.hotkey->start();
  else
    logLine(QStringLiteral("⚠️ [Dictation] Accessibility not granted, hotkey not started"));
}

QCoro::Task<void> DictationService::startDictation() {
  QPointer<DictationService> self(this);
  deps_.accessibility->setIsGranted(deps_.accessibility->isProcessTrusted());
  if (!deps_.accessibility->isGranted()) {
    setState({StateKind::error, QStringLiteral("Нет доступа к Универсальному доступу")});
    const QString reason = deps_.accessibility->unavailableReason();
    showOverlay(OverlayDisplayState::error(
        reason.isEmpty() ? QStringLiteral("Откройте Настройки → Диктовка и разрешите управление клавиатурой") : reason,
        /*canRetry=*/false));
    co_return;
  }
  switch (deps_.microphone->status()) {
    case MicrophoneAccess::Status::restricted:
    case MicrophoneAccess::Status::denied:
      setState({StateKind::error, QStringLiteral("Нет доступа к микрофону")});
      showOverlay(OverlayDisplayState::error(QStringLiteral("Откройте Настройки → Конфиденциальность → Микрофон"),
                                             /*canRetry=*/false));
      co_return;
    case MicrophoneAccess::Status::notDetermined: {
      const bool granted = co_await deps_.microphone->request();
      if (!self) co_return;
      if (!granted) {
        setState({StateKind::error, QStringLiteral("Доступ к микрофону отклонён")});
        co_return;
      }
      if (state_.kind != StateKind::idle) co_return;  // another start won meanwhile
      break;
    }
    case MicrophoneAccess::Status::authorized:
      break;
  }

  cleanupLastAudio();
  setState({StateKind::recording, {}});
  setRecordingFlags(true);
  // The sound source first, before the overlay's window is made or shown,
  // and the pill only once sound comes: the pill is the user's cue to
  // speak, and the source's start-up (half a second on a busy machine) is
  // not recorded.
  deps_.recorder->startRecording();
  if (!deps_.recorder->isRecording()) {
    onRecorderStartFailed();
    co_return;
  }
  if (deps_.recorder->hasSamples()) {
    showRecordingPill();
  } else {
    dropPendingPill();
    pillPending_ = true;
    pillTimer_ = deps_.clock->schedule(pillWaitForSound, this, [this] {
      pillTimer_.reset();
      if (pillPending_ && state_.kind == StateKind::recording) showRecordingPill();
    });
    cancelNoSoundTimer();
    noSoundTimer_ = deps_.clock->schedule(noSoundTimeout, this, [this] {
      noSoundTimer_.reset();
      onNoSound();
    });
  }
  logLine(QStringLiteral("🎤 [Dictation] Recording started"));
}

void DictationService::cancelNoSoundTimer() {
  if (noSoundTimer_) deps_.clock->cancel(*noSoundTimer_);
  noSoundTimer_.reset();
}

void DictationService::onNoSound() {
  if (state_.kind != StateKind::recording || deps_.recorder->hasSamples()) return;
  // The sound system took the start and sends nothing (stopped, or its start
  // never returns): the pill would say "recording" for ever over a silent
  // file. What there is goes, and the user is told why.
  deps_.recorder->cancelRecording();
  setRecordingFlags(false);
  setState({StateKind::error, QStringLiteral("Нет звука с микрофона")});
  showOrUpdateOverlay(OverlayDisplayState::error(noSoundMessage, /*canRetry=*/false));
  logLine(QStringLiteral("⚠️ [Dictation] No sound from the microphone, recording ended"));
}

void DictationService::onRecorderStartFailed() {
  if (state_.kind != StateKind::recording) return;
  cancelNoSoundTimer();
  // No sound server or no microphone: say so now instead of "recording"
  // nothing and then offering a retry of a file that does not exist.
  dropPendingPill();
  const QString message = deps_.recorder->errorMessage();
  deps_.recorder->cancelRecording();
  setRecordingFlags(false);
  setState({StateKind::error, message});
  showOverlay(OverlayDisplayState::error(message, /*canRetry=*/false));
  logLine(QStringLiteral("❌ [Dictation] Recorder failed to start"));
}

QCoro::Task<void> DictationService::stopDictation() { return finishRecording({}); }

void DictationService::onRecordingEndedByItself(bool timeLimit) {
  if (state_.kind != StateKind::recording) return;
  logLine(timeLimit ? QStringLiteral("⏱️ [Dictation] Time limit reached, transcribing what was recorded")
                    : QStringLiteral("⚠️ [Dictation] Sound input ended, transcribing what was recorded"));
  // The overlay says it while recognising; the desktop notice stays after
  // the overlay has gone with the paste.
  NotificationCenter::defaultCenter().post(
      notifications::showUserNotification, {},
      {{QStringLiteral("title"), QStringLiteral("Диктовка остановлена")},
       {QStringLiteral("body"),
        timeLimit ? QStringLiteral("Достигнут предел записи в 2 минуты. Записанное будет распознано и вставлено.")
                  : QStringLiteral("Микрофон перестал передавать звук. Записанное будет распознано и вставлено.")}});
  auto run = [](QPointer<DictationService> self, QString notice) -> QCoro::Task<void> {
    if (self) co_await self->finishRecording(std::move(notice));
  };
  run(this, timeLimit ? QStringLiteral("Предел 2 минуты. Распознаю...") : QStringLiteral("Микрофон отключился. Распознаю..."));
}

QCoro::Task<void> DictationService::finishRecording(QString notice) {
  if (state_.kind != StateKind::recording) co_return;
  cancelNoSoundTimer();
  const auto path = deps_.recorder->stopRecording();
  setRecordingFlags(false);
  if (!path) {
    setState({StateKind::idle, {}});
    hideOverlay();
    co_return;
  }
  if (!deps_.recorder->hasSamples()) {
    // A file of a header alone: there is nothing to recognise, and the
    // service would answer it as if something had been said.
    deps_.recorder->cancelRecording();
    setState({StateKind::error, QStringLiteral("Ничего не записано")});
    showOrUpdateOverlay(OverlayDisplayState::error(nothingRecordedMessage, /*canRetry=*/false));
    logLine(QStringLiteral("⚠️ [Dictation] Nothing was recorded, nothing sent"));
    co_return;
  }
  lastAudio_ = *path;
  setState({StateKind::transcribing, {}});
  showOrUpdateOverlay(OverlayDisplayState::transcribing(notice));
  logLine(QStringLiteral("🎤 [Dictation] Transcribing..."));
  startSlowTranscriptionTimer();
  co_await performTranscription(*path);
}

QCoro::Task<void> DictationService::performTranscription(QString path) {
  QPointer<DictationService> self(this);
  const quint64 cancels = cancels_;
  std::optional<QString> text;
  QString message;
  bool nothingRecorded = false;
  try {
    co_await deps_.recorder->writesDone();  // the file is whole before it is read
    if (!self) co_return;
    text = co_await deps_.transcribe(path);
  } catch (const TranscriptionError& e) {
    if (!self) co_return;
    logLine(u"❌ [Dictation] Transcription error: %1", logSnippet(e.description()));
    message = messageForCode(e.code());
    nothingRecorded = e.code() == TranscriptionError::emptyRecording;
  } catch (const std::exception& e) {
    if (!self) co_return;
    logLine(u"❌ [Dictation] Transcription error: %1", logSnippet(QString::fromUtf8(e.what())));
    message = genericMessage;
  }
  if (!self || cancels != cancels_) co_return;  // cancelled while waiting: nothing is pasted
  cancelSlowTranscriptionTimer();

  if (nothingRecorded) {
    // No retry mends a recording without samples.
    cleanupLastAudio();
    setState({StateKind::error, QStringLiteral("Ничего не записано")});
    updateOverlay(OverlayDisplayState::error(nothingRecordedMessage, /*canRetry=*/false));
    co_return;
  }
  if (!text) {
    setState({StateKind::error, message});
    updateOverlay(OverlayDisplayState::error(message));
    co_return;
  }
  // Controls in the reply are never pasted; they do not count as speech either.
  *text = TextInjector::withoutControls(*text);
  if (text->trimmed().isEmpty()) {
    setState({StateKind::error, QStringLiteral("Речь не распознана")});
    updateOverlay(OverlayDisplayState::error(QStringLiteral("Речь не распознана. Попробуйте говорить громче.")));
    co_return;
  }
  co_await deliver(*text);
}

QCoro::Task<void> DictationService::deliver(QString text) {
  QPointer<DictationService> self(this);
  hideOverlay();
  const bool pasted = deps_.injector ? co_await deps_.injector->inject(text) : true;
  if (!self) co_return;
  if (!pasted) {
    // The text waits on the clipboard and here for a retry, and the
    // recording stays: nothing said is lost, not even at quit.
    unpastedText_ = text;
    undelivered_ = true;
    setState({StateKind::error, QStringLiteral("Текст не вставлен")});
    showOverlay(OverlayDisplayState::error(notPastedMessage));
    logLine(QStringLiteral("❌ [Dictation] Paste failed: text left on the clipboard, recording kept"));
    co_return;
  }
  setState({StateKind::idle, {}});
  cleanupLastAudio();
  // The text itself is the user's: only its length is logged.
  logLine(u"✅ [Dictation] Text injected: %1 chars", TextInjector::characterCount(text));
}

QCoro::Task<void> DictationService::retryTranscription() {
  QPointer<DictationService> self(this);
  if (unpastedText_ && lastAudio_) {
    // The text is here already: the retry pastes it, no upload again.
    const QString text = *unpastedText_;
    setState({StateKind::transcribing, {}});
    co_await deliver(text);
    co_return;
  }
  if (!lastAudio_) {
    setState({StateKind::idle, {}});
    hideOverlay();
    co_return;
  }
  const QString path = *lastAudio_;
  co_await deps_.recorder->writesDone();
  auto exists = [path] { return QFile::exists(path); };
  const bool present = co_await runInBackground(std::move(exists));
  if (!self) co_return;
  if (!present) {
    setState({StateKind::error, QStringLiteral("Аудиофайл не найден")});
    updateOverlay(OverlayDisplayState::error(QStringLiteral("Аудиофайл удалён. Запишите заново."), /*canRetry=*/false));
    scheduleHideOverlay(3.0);
    co_return;
  }
  setState({StateKind::transcribing, {}});
  updateOverlay(OverlayDisplayState::transcribing());
  startSlowTranscriptionTimer();
  co_await performTranscription(path);
}

QCoro::Task<void> DictationService::offerKeptRecording() {
  QPointer<DictationService> self(this);
  std::optional<QString> kept;
  try {
    kept = co_await deps_.recorder->takeKeptRecording();
  } catch (...) {
    co_return;
  }
  if (!self || !kept) co_return;
  // A dictation begun meanwhile goes first; the file stays for a later start.
  if (state_.kind != StateKind::idle || lastAudio_) {
    deps_.recorder->keepForNextRun(*kept);
    co_return;
  }
  lastAudio_ = *kept;
  undelivered_ = true;
  setState({StateKind::error, QStringLiteral("Текст не вставлен")});
  showOverlay(OverlayDisplayState::error(keptMessage));
  logLine(QStringLiteral("🎤 [Dictation] Offering the recording whose text an earlier run could not paste"));
}

void DictationService::cancelDictation() {
  ++cancels_;
  cancelSlowTranscriptionTimer();
  cancelNoSoundTimer();
  deps_.recorder->cancelRecording();
  cleanupLastAudio();
  setState({StateKind::idle, {}});
  setRecordingFlags(false);
  hideOverlay();
  logLine(QStringLiteral("🛑 [Dictation] Cancelled"));
}

void DictationService::prepareForQuit() {
  ++cancels_;
  cancelSlowTranscriptionTimer();
  cancelNoSoundTimer();
  dropPendingPill();
  if (lastAudio_ && undelivered_) {
    // Its text reached no window: the clipboard goes to the desktop's
    // clipboard manager where one runs, and the recording waits for the
    // next start. Kept before the recorder lets go of its last file, which
    // it may still name as its current one.
    deps_.recorder->keepForNextRun(*lastAudio_);
    lastAudio_.reset();
    logLine(QStringLiteral("🎤 [Dictation] The recording whose text was not pasted is kept for the next start"));
  }
  deps_.recorder->cancelRecording();
  cleanupLastAudio();
  deps_.hotkey->stop();
  deps_.recorder->finishWrites(2000);
}

void DictationService::dismissError() {
  setState({StateKind::idle, {}});
  hideOverlay();
  forgetUndelivered();
}

void DictationService::forgetUndelivered() {
  // The card that offered the text again was closed: the user has pasted it
  // or does not want it. The recording stays until the next start or the end.
  unpastedText_.reset();
  undelivered_ = false;
}

void DictationService::cleanupLastAudio() {
  forgetUndelivered();
  if (!lastAudio_) return;
  deps_.recorder->deleteRecording(*lastAudio_);
  lastAudio_.reset();
}

void DictationService::cancelSlowTranscriptionTimer() {
  if (slowTimer_) deps_.clock->cancel(*slowTimer_);
  slowTimer_.reset();
}

void DictationService::startSlowTranscriptionTimer() {
  cancelSlowTranscriptionTimer();
  if (deps_.defaults->boolean(hideSlowWarningKey).value_or(false)) return;
  slowTimer_ = deps_.clock->schedule(std::chrono::milliseconds(qint64(slowThreshold * 1000)), this, [this] {
    slowTimer_.reset();
    if (state_.kind == StateKind::transcribing) updateOverlay(OverlayDisplayState::slowTranscription());
  });
}

void DictationService::scheduleHideOverlay(double seconds) {
  deps_.clock->schedule(std::chrono::milliseconds(qint64(seconds * 1000)), this, [this] {
    if (state_.kind != StateKind::error) return;
    setState({StateKind::idle, {}});
    hideOverlay();
  });
}

}  // namespace zorva
