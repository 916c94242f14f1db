#include "WebSignInLoader.h"
#include "agent/AgentGatewayClient.h"
#include "agent/AgentUpdater.h"
#include "app/AppMover.h"
#include "app/AppShell.h"
#include "chatviewmodel/AttachmentStaging.h"
#include "designsystem/LatinEditingKeys.h"
#include "app/NotificationTaps.h"
#include "app/SingleInstance.h"
#include "dictation/AudioRecorderManager.h"
#include "dictation/DictationService.h"
#include "platform/DesktopNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/QtTranslations.h"
#include "platform/SharedGlContext.h"
#include "platform/UserDefaults.h"
#include "dictationviewmodel/DictationOverlayViewModel.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Zorva_AppPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MainPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ComposerPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ArtifactsPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ProjectsPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_GitPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ContentPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_WebSearchPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ComposerControlsPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_AgentPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_DictationPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_OnboardingPlugin)

int main(int argc, char** argv) {
  // The web engine draws through a GL context shared with every window, which
  // must exist before the first window's; the engine itself loads on first use.
  zorva::sharedgl::prepareInBackground();
  // Video posters and playback use the FFmpeg media backend.
  if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  // The scene graph packs small pictures (the icons) into one texture sized
  // after the screen: 8 MB on a common desktop, held from the first icon on
  // and mostly empty. Icons fill a fraction of 1024×512; a picture that finds
  // the atlas full gets a texture of its own.
  if (!qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH") && !qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT")) {
    qputenv("QSG_ATLAS_WIDTH", "1024");
    qputenv("QSG_ATLAS_HEIGHT", "512");
  }

  QGuiApplication app(argc, argv);
  QGuiApplication::setOrganizationName(QStringLiteral("zorvanet"));
  QGuiApplication::setApplicationName(QStringLiteral("zorva"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Zorva"));
  QGuiApplication::setDesktopFileName(QStringLiteral("zorva"));
  zorva::installQtTranslations(app);
  // Before any window: the editing shortcuts follow the physical keys.
  zorva::design::LatinEditingKeys latinEditingKeys;

  // One running copy: a second start hands its arguments over and ends.
  zorva::SingleInstance instance;
  if (instance.forwardToRunningInstance(app.arguments().mid(1))) return 0;
  instance.listen();
  // Only the one running copy may clear the copies of attachments an earlier run left,
  // and the agent configuration copies (they hold the proxy token) of runs that outlived it.
  zorva::staging::removeLeftovers();
  zorva::AgentGatewayClient::removeLeftoverConfigCopies();
  zorva::AgentUpdater::removeLeftovers();

  // Before any of the application object's parts exists (no request has gone out yet).
  zorva::appmover::moveToApplicationsIfNeeded();

  zorva::AppShell shell;
  QObject::connect(&instance, &zorva::SingleInstance::argumentsReceived, &shell,
                   &zorva::AppShell::handleForwardedArguments);
  // Clicks on the app's desktop notifications: a chat is left for the main window.
  QObject::connect(&zorva::NotificationTaps::shared(), &zorva::NotificationTaps::tapped, &shell,
                   &zorva::AppShell::raiseRequested);
  // Services ask for a desktop notification through the hub (a skill installed, …).
  zorva::NotificationCenter::defaultCenter().observe(
      zorva::notifications::showUserNotification, &shell, [](const zorva::Notification& n) {
        zorva::DesktopNotifications::shared().show(n.userInfo.value(QStringLiteral("title")).toString(),
                                                   n.userInfo.value(QStringLiteral("body")).toString(), {});
      });
  QObject::connect(&app, &QGuiApplication::applicationStateChanged, &shell, &zorva::AppShell::applicationStateChanged);
  shell.applicationStateChanged(QGuiApplication::applicationState());

  QQmlApplicationEngine engine;
  // The app's QML modules are compiled in, under qrc:/Zorva/….
  engine.addImportPath(QStringLiteral("qrc:/"));
  QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
                   Qt::QueuedConnection);
  // The modules built on the web engine are plugins beside the app, loaded when first used.
  engine.addImportPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral(ZORVA_PLUGIN_QML_DIR)));
  zorva::installWebSignInLoader(engine);
  engine.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(&shell)}});
  engine.load(QUrl(QStringLiteral("qrc:/Zorva/App/Main.qml")));
  // The windows exist but none is exposed until the event loop runs.
  zorva::sharedgl::waitUntilReady();
  // The dictation overlay: its own window, shown and hidden by the service.
  auto& dictation = zorva::DictationService::shared();
  zorva::DictationOverlayViewModel overlay(&zorva::AudioRecorderManager::shared(), &zorva::UserDefaults::standard());
  dictation.setOverlay(&overlay);
  QObject::connect(&overlay, &zorva::DictationOverlayViewModel::stopRequested, &dictation,
                   &zorva::DictationService::requestStop);
  QObject::connect(&overlay, &zorva::DictationOverlayViewModel::cancelRequested, &dictation,
                   &zorva::DictationService::cancelDictation);
  QObject::connect(&overlay, &zorva::DictationOverlayViewModel::retryRequested, &dictation,
                   &zorva::DictationService::requestRetry);
  QObject::connect(&overlay, &zorva::DictationOverlayViewModel::dismissRequested, &dictation,
                   &zorva::DictationService::dismissError);
  // Its window is made the first time it shows, not at start.
  std::unique_ptr<QObject> overlayView;
  QObject::connect(&overlay, &zorva::DictationOverlayViewModel::isVisibleChanged, &overlay, [&] {
    if (overlayView || !overlay.isVisible()) return;
    QQmlComponent overlayWindow(&engine, QUrl(QStringLiteral("qrc:/Zorva/Dictation/DictationOverlayWindow.qml")));
    overlayView.reset(
        overlayWindow.createWithInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(&overlay)}}));
    if (!overlayView) qWarning().noquote() << overlayWindow.errorString();
  });
  // The launch task: notification clicks are already routed (NotificationTaps); then dictation.
  dictation.setup();
  QObject::connect(&app, &QCoreApplication::aboutToQuit, &dictation, &zorva::DictationService::prepareForQuit);
  const int code = app.exec();
  dictation.setOverlay(nullptr);
  return code;
}
