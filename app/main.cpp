#include "WebContentProfile.h"
#include "WebEngineAuth.h"
#include "agent/AgentGatewayClient.h"
#include "app/AppMover.h"
#include "app/AppShell.h"
#include "chatviewmodel/AttachmentStaging.h"
#include "app/NotificationTaps.h"
#include "app/SingleInstance.h"
#include "dictation/DictationService.h"
#include "platform/QtTranslations.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Zorva_AppPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MainPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ComposerPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_WebContentPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ArtifactsPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ProjectsPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_GitPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ContentPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_WebSearchPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ComposerControlsPlugin)

int main(int argc, char** argv) {
  // The web sign-in's callback schemes and QtWebEngine must be set up before
  // the application object exists. Formula and diagram pages share one renderer.
  zorva::WebContentProfile::limitRendererProcesses();
  zorva::WebEngineAuth::prepare();
  // Video posters and playback use the FFmpeg media backend.
  if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");

  QGuiApplication app(argc, argv);
  QGuiApplication::setOrganizationName(QStringLiteral("zorvanet"));
  QGuiApplication::setApplicationName(QStringLiteral("zorva"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Zorva"));
  QGuiApplication::setDesktopFileName(QStringLiteral("zorva"));
  zorva::installQtTranslations(app);

  // One running copy: a second start hands its arguments over and ends.
  zorva::SingleInstance instance;
  if (instance.forwardToRunningInstance(app.arguments().mid(1))) return 0;
  instance.listen();
  // Only the one running copy may clear the copies of attachments an earlier run left,
  // and the agent configuration copies (they hold the proxy token) of runs that outlived it.
  zorva::staging::removeLeftovers();
  zorva::AgentGatewayClient::removeLeftoverConfigCopies();

  // Before any of the application object's parts exists (no request has gone out yet).
  zorva::AppMover::moveToApplicationsIfNeeded();

  zorva::AppShell shell;
  QObject::connect(&instance, &zorva::SingleInstance::argumentsReceived, &shell,
                   &zorva::AppShell::handleForwardedArguments);
  // Clicks on the app's desktop notifications: a chat is left for the main window.
  QObject::connect(&zorva::NotificationTaps::shared(), &zorva::NotificationTaps::tapped, &shell,
                   &zorva::AppShell::raiseRequested);
  QObject::connect(&app, &QGuiApplication::applicationStateChanged, &shell, &zorva::AppShell::applicationStateChanged);
  shell.applicationStateChanged(QGuiApplication::applicationState());

  QQmlApplicationEngine engine;
  // The app's QML modules are compiled in, under qrc:/Zorva/….
  engine.addImportPath(QStringLiteral("qrc:/"));
  QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
                   Qt::QueuedConnection);
  zorva::WebEngineAuth::install(engine);
  engine.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(&shell)}});
  engine.load(QUrl(QStringLiteral("qrc:/Zorva/App/Main.qml")));
  // The launch task: notification clicks are already routed (NotificationTaps); then dictation.
  zorva::DictationService::shared().setup();
  return app.exec();
}
