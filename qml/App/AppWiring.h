#pragma once

#include "dictationviewmodel/DictationOverlayViewModel.h"

#include <QObject>

#include <memory>

class QQmlEngine;

namespace zorva {

class AppShell;
class AudioRecorderManager;
class DesktopNotifications;
class DictationService;
class NotificationTaps;
class SingleInstance;
class UserDefaults;

// What the app connects between its process-wide parts and the application
// object: a second start's arguments, a click on a desktop notification and
// the application's state reach the shell; a service's request for a desktop
// notification reaches the desktop; the dictation overlay's buttons reach the
// dictation service, whose overlay it is, and the overlay's window is made the
// first time it shows. The app and its end-to-end test build this one object,
// so what the test checks is what the app runs.
class AppWiring : public QObject {
  Q_OBJECT
 public:
  struct Parts {
    SingleInstance* instance = nullptr;             // none: no second start is listened to
    NotificationTaps* taps = nullptr;               // the shared taps when null
    DesktopNotifications* notifications = nullptr;  // the shared notifications when null
    DictationService* dictation = nullptr;          // the shared service when null
    AudioRecorderManager* recorder = nullptr;       // the overlay's meter; the shared recorder when null
    UserDefaults* defaults = nullptr;               // the standard store when null
  };

  // Needs the application object; the overlay's window is made in `engine`.
  AppWiring(AppShell& shell, QQmlEngine& engine, Parts parts, QObject* parent = nullptr);
  ~AppWiring() override;

  DictationOverlayViewModel& dictationOverlay() { return overlay_; }
  // The overlay's window, once the overlay has shown.
  QObject* dictationOverlayWindow() const { return overlayWindow_.get(); }

  // The launch task: dictation's hot key and permissions.
  void startDictation();

 private:
  void makeOverlayWindow();

  QQmlEngine& engine_;
  DictationService& dictation_;
  DictationOverlayViewModel overlay_;
  std::unique_ptr<QObject> overlayWindow_;
};

}  // namespace zorva
