#pragma once

#include "dictationviewmodel/MicrophonePoll.h"
#include "platform/MicrophoneAccess.h"

#include <QObject>
#include <QVariantList>

#include <functional>
#include <memory>

namespace zorva {

class AccessibilityPermissionManager;
class Clock;
class DictationService;
class GlobalHotkeyManager;

// The "Диктовка" settings page: dictation on or off, the keyboard-access
// grant and the microphone, the hot-key modifiers and what dictation is doing.
// It owns no dictation logic: it reads and sets the shared service, hot key
// and grant. While shown it keeps the permission rows current (on showing, on
// the app becoming active, on the grant, and by a microphone poll).
class DictationSettingsViewModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isEnabled READ isEnabled WRITE setIsEnabled NOTIFY changed)
  Q_PROPERTY(bool accessibilityGranted READ accessibilityGranted NOTIFY changed)
  // Why this session cannot dictate at all (Wayland, no X11 extensions); empty when it can.
  Q_PROPERTY(QString unavailableReason READ unavailableReason CONSTANT)
  Q_PROPERTY(MicRow micRow READ micRow NOTIFY changed)
  // One entry per hot-key option, in their order: {label, active}.
  Q_PROPERTY(QVariantList hotkeyOptions READ hotkeyOptions NOTIFY changed)
  Q_PROPERTY(StatusKind status READ status NOTIFY changed)
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  Q_PROPERTY(QString statusSymbol READ statusSymbol NOTIFY changed)
 public:
  enum class MicRow { Granted, Request, OpenSettings, Unknown };
  Q_ENUM(MicRow)
  enum class StatusKind { Ready, Recording, Transcribing, Failed };
  Q_ENUM(StatusKind)

  struct Dependencies {
    DictationService* dictation = nullptr;
    AccessibilityPermissionManager* accessibility = nullptr;
    GlobalHotkeyManager* hotkey = nullptr;
    MicrophoneAccess* microphone = nullptr;
    Clock* clock = nullptr;
    // Shows the desktop's microphone settings.
    std::function<void()> openMicrophoneSettings;
  };

  explicit DictationSettingsViewModel(QObject* parent = nullptr);
  explicit DictationSettingsViewModel(Dependencies deps, QObject* parent = nullptr);
  ~DictationSettingsViewModel() override;

  bool isEnabled() const;
  void setIsEnabled(bool on);
  bool accessibilityGranted() const;
  QString unavailableReason() const;
  MicrophoneAccess::Status micPermission() const { return micPermission_; }
  MicRow micRow() const;
  QVariantList hotkeyOptions() const;
  StatusKind status() const;
  QString statusText() const;
  QString statusSymbol() const;
  bool isMicPolling() const { return poll_->isRunning(); }

  // The page came on screen / went away.
  Q_INVOKABLE void pageShown();
  Q_INVOKABLE void pageHidden();
  void applicationBecameActive();

  Q_INVOKABLE void requestAccessibility();
  // The microphone row's button: ask, or open the settings and watch.
  Q_INVOKABLE void microphoneAction();
  // A hot-key toggle switched; the last active option stays on.
  Q_INVOKABLE void setOptionActive(int index, bool on);

 Q_SIGNALS:
  void changed();

 private:
  void refreshPermissions();
  void startMicPolling();
  QCoro::Task<void> requestMicrophone();

  Dependencies deps_;
  MicrophoneAccess::Status micPermission_ = MicrophoneAccess::Status::notDetermined;
  std::unique_ptr<MicrophonePoll> poll_;
  bool isShown_ = false;
};

}  // namespace zorva
