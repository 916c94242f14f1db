#include "AppWiring.h"

#include "app/AppShell.h"
#include "app/NotificationTaps.h"
#include "app/SingleInstance.h"
#include "dictation/AudioRecorderManager.h"
#include "dictation/DictationService.h"
#include "platform/DesktopNotifications.h"
#include "platform/AppLifetime.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QThreadPool>

namespace zorva {

AppWiring::AppWiring(AppShell& shell, QQmlEngine& engine, Parts parts, QObject* parent)
    : QObject(parent),
      engine_(engine),
      dictation_(parts.dictation ? *parts.dictation : DictationService::shared()),
      overlay_(parts.recorder ? parts.recorder : &AudioRecorderManager::shared(),
               parts.defaults ? parts.defaults : &UserDefaults::standard()) {
  if (parts.instance)
    connect(parts.instance, &SingleInstance::argumentsReceived, &shell, &AppShell::handleForwardedArguments);
  // Clicks on the app's desktop notifications: a chat is left for the main window.
  NotificationTaps& taps = parts.taps ? *parts.taps : NotificationTaps::shared();
  connect(&taps, &NotificationTaps::tapped, &shell, &AppShell::raiseRequested);
  // Services ask for a desktop notification through the hub (a skill installed, …).
  DesktopNotifications* notifications = parts.notifications ? parts.notifications : &DesktopNotifications::shared();
  NotificationCenter::defaultCenter().observe(notifications::showUserNotification, this,
                                              [notifications](const Notification& n) {
                                                notifications->show(n.userInfo.value(QStringLiteral("title")).toString(),
                                                                    n.userInfo.value(QStringLiteral("body")).toString(), {});
                                              });
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  connect(app, &QGuiApplication::applicationStateChanged, &shell, &AppShell::applicationStateChanged);
  shell.applicationStateChanged(QGuiApplication::applicationState());

  // The dictation overlay: its own window, shown and hidden by the service.
  dictation_.setOverlay(&overlay_);
  connect(&overlay_, &DictationOverlayViewModel::stopRequested, &dictation_, &DictationService::requestStop);
  connect(&overlay_, &DictationOverlayViewModel::cancelRequested, &dictation_, &DictationService::cancelDictation);
  connect(&overlay_, &DictationOverlayViewModel::retryRequested, &dictation_, &DictationService::requestRetry);
  connect(&overlay_, &DictationOverlayViewModel::dismissRequested, &dictation_, &DictationService::dismissError);
  // Its window is made the first time it shows, not at start.
  connect(&overlay_, &DictationOverlayViewModel::isVisibleChanged, this, [this] {
    if (!overlayWindow_ && overlay_.isVisible()) makeOverlayWindow();
  });
  AudioRecorderManager* recorder = parts.recorder ? parts.recorder : &AudioRecorderManager::shared();
  UserDefaults* defaults = parts.defaults ? parts.defaults : &UserDefaults::standard();
  connect(app, &QCoreApplication::aboutToQuit, &dictation_, [this, recorder, defaults] {
    dictation_.prepareForQuit();
    // A capture thread stuck in the sound system: its library's teardown at
    // the end would abort the process under it. The end stops short of it,
    // once the settings and the background writes are done.
    if (recorder->capturesLeftBehind() > 0) {
      applifetime::endBeforeLibraryTeardown([defaults] {
        defaults->sync();
        if (QThreadPool* pool = QThreadPool::globalInstance()) pool->waitForDone(3000);
      });
    }
  });
}

AppWiring::~AppWiring() {
  // The service outlives the wiring (the app's is process-wide): it must not
  // drive an overlay that is gone.
  dictation_.setOverlay(nullptr);
}

void AppWiring::startDictation() { dictation_.setup(); }

void AppWiring::makeOverlayWindow() {
  QQmlComponent window(&engine_, QUrl(QStringLiteral("qrc:/Zorva/Dictation/DictationOverlayWindow.qml")));
  overlayWindow_.reset(window.createWithInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(&overlay_)}}));
  if (!overlayWindow_) logLine(u"❌ [App] The dictation overlay's window failed to load: %1", window.errorString());
}

}  // namespace zorva
