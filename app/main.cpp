#include "AppWiring.h"
#include "WebSignInLoader.h"
#include "agent/AgentConfigManager.h"
#include "agent/AgentGatewayClient.h"
#include "agent/AgentUpdater.h"
#include "app/AppMover.h"
#include "app/AppShell.h"
#include "app/SingleInstance.h"
#include "chatviewmodel/AttachmentStaging.h"
#include "designsystem/LatinEditingKeys.h"
#include "platform/AppLifetime.h"
#include "platform/QtTranslations.h"
#include "platform/ShaderDiskCache.h"
#include "platform/SharedGlContext.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QThreadPool>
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
  // A file-size limit fails a write instead of ending the app at its first one.
  zorva::applifetime::failWritesPastFileSizeLimit();
  // Before the GL driver loads: its shader cache crashes the app on a disk without room.
  zorva::shaderdiskcache::turnOffWithoutRoom();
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
  // SIGTERM, SIGINT and SIGHUP quit as the app's own quit does; children end with the app however it ends.
  zorva::applifetime::install();
  // Only the one running copy may clear the copies of attachments an earlier run left,
  // and the agent configuration copies (they hold the proxy token) of runs that outlived it.
  zorva::staging::removeLeftovers();
  zorva::AgentGatewayClient::removeLeftoverConfigCopies();
  zorva::AgentUpdater::removeLeftovers();
  // The agent's folders and memory files as an earlier version left them: the owner's alone.
  QThreadPool::globalInstance()->start([] { zorva::AgentConfigManager::makeEarlierFilesPrivate(); });

  // Before any of the application object's parts exists (no request has gone out yet).
  zorva::appmover::moveToApplicationsIfNeeded();

  zorva::AppShell shell;
  QQmlApplicationEngine engine;
  // Everything the process connects to the shell and the dictation overlay (tested end to end).
  zorva::AppWiring wiring(shell, engine, {.instance = &instance});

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
  // The launch task: notification clicks are already routed; then dictation.
  wiring.startDictation();

  return app.exec();
}
