#pragma once

#include "platform/MicrophoneAccess.h"

#include <QObject>
#include <QPointer>

namespace zorva {

class AccessibilityPermissionManager;
class DictationService;
class UserDefaults;

// The main window's card that offers dictation while it is not ready
// (switched off, keyboard access or microphone missing). "Не сейчас" hides it
// for good (stored); "Включить" hands over to the dictation onboarding, and
// the window shows the card again when that closes. While shown, the card
// re-reads the permissions when it appears, when the app becomes active and
// when keyboard access is granted.
class DictationPromoViewModel : public QObject {
  Q_OBJECT
  // The host's own flag (the window hides the card while its onboarding shows).
  Q_PROPERTY(bool hostVisible READ hostVisible WRITE setHostVisible NOTIFY changed)
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
 public:
  static inline const QString dismissedKey = QStringLiteral("dictationPromoDismissed");

  struct Dependencies {
    DictationService* dictation = nullptr;
    AccessibilityPermissionManager* accessibility = nullptr;
    MicrophoneAccess* microphone = nullptr;
    UserDefaults* defaults = nullptr;
  };

  // The app's shared dictation parts.
  explicit DictationPromoViewModel(QObject* parent = nullptr);
  explicit DictationPromoViewModel(Dependencies deps, QObject* parent = nullptr);

  bool hostVisible() const { return hostVisible_; }
  void setHostVisible(bool on);
  bool isDismissed() const;
  bool needsSetup() const;
  bool shown() const { return shown_; }
  MicrophoneAccess::Status micPermission() const { return micPermission_; }

  // Reads the microphone status and the keyboard grant again.
  Q_INVOKABLE void refresh();
  // "Включить": the card goes and the host opens the onboarding.
  Q_INVOKABLE void enable();
  // "Не сейчас" and the close button: hidden for good.
  Q_INVOKABLE void dismiss();
  // The app came to the front (refreshes while the card is shown).
  void applicationBecameActive();

 Q_SIGNALS:
  void changed();
  void enableRequested();
  void dismissed();

 private:
  void reevaluate();

  Dependencies deps_;
  MicrophoneAccess::Status micPermission_ = MicrophoneAccess::Status::notDetermined;
  bool hostVisible_ = true;
  bool shown_ = false;
};

}  // namespace zorva
