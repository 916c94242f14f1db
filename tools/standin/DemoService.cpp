#include "DemoService.h"

#include "StandInPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "AgentService.h"
#include "AuthService.h"
#include "ChatServiceStandIn.h"
#include "ChatStreamScripts.h"
#include "ChatViewModelService.h"
#include "GitHubStandIn.h"
#include "MediaServiceStandIn.h"
#include "OrganizationsStandIn.h"
#include "ProjectsServiceStandIn.h"
#include "StandInServer.h"

namespace zorva::standin {

namespace {

bool writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
  QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
  if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup);
  return true;
}

// The agent runtime the demo installs: the Node.js stand-in laid out as the
// bundle, with a "node" that runs the machine's own. Empty when it cannot be packed.
QByteArray demoAgentBundle(const QString& version) {
  QTemporaryDir dir;
  if (!dir.isValid()) return {};
  const QString source = agentStandInDir() + QStringLiteral("/bundle");
  const QString root = dir.path() + QStringLiteral("/bundle");
  QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    const QString to = root + file.mid(source.size());
    QDir().mkpath(to.section(QLatin1Char('/'), 0, -2));
    if (!QFile::copy(file, to)) return {};
  }
  const QByteArray manifest =
      QJsonDocument(QJsonObject{{QStringLiteral("id"), QStringLiteral("zorvabot-tools")},
                                {QStringLiteral("configSchema"), QJsonObject{}}})
          .toJson();
  if (!writeFile(root + QStringLiteral("/node"), "#!/bin/sh\nexec node \"$@\"\n", true) ||
      !writeFile(root + QStringLiteral("/zudovada/VERSION"), version.toUtf8()) ||
      !writeFile(root + QStringLiteral("/plugins/zorvabot-tools/zudovada.plugin.json"), manifest))
    return {};
  const QString archive = dir.path() + QStringLiteral("/bundle.tar.gz");
  QProcess tar;
  tar.start(QStringLiteral("tar"), {QStringLiteral("-czf"), archive, QStringLiteral("-C"), root, QStringLiteral(".")});
  if (!tar.waitForFinished() || tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0) return {};
  QFile packed(archive);
  return packed.open(QIODevice::ReadOnly) ? packed.readAll() : QByteArray();
}

}  // namespace

void installDemoService(StandInServer& server) {
  AuthService& accounts = installAuthService(server);
  installOrganizationsService(server, accounts);
  ChatServiceStandIn* chat = installChatService(server);
  installStreamScripts(server);
  ChatViewModelService* storage = installStorageService(server);
  installProjectsService(server, chat, storage);
  AgentService& agent = installAgentService(server);
  // The agent's "Установить" downloads a runtime that works: the stand-in one.
  const QByteArray bundle = demoAgentBundle(agent.version.value(QStringLiteral("zudovada")).toString());
  if (!bundle.isEmpty()) agent.bundleReply = Reply::text(bundle, 200, "application/gzip");
  // The media section's gallery: a few pictures, two short videos, three tones.
  MediaServiceStandIn::installDemoGallery(server, *new MediaServiceStandIn(server, &server));
  // GitHub's device sign-in: the user "approves" on the second poll of each flow.
  auto* github = new GitHubStandIn(server, server, &server);
  for (int i = 0; i < 50; ++i)
    github->tokenReplies << GitHubStandIn::error(QStringLiteral("authorization_pending"))
                         << GitHubStandIn::accessToken(QStringLiteral("gho_demo"));
  github->users.insert(QStringLiteral("gho_demo"), QJsonObject{{QStringLiteral("login"), QStringLiteral("demo-user")},
                                                               {QStringLiteral("avatar_url"), QString()}});
  // Dictation: any recording is "recognised" as one fixed sentence; an
  // upload that is not a WAV file is refused as the service would.
  server.route("POST", QStringLiteral("/chats/transcribe"), [](const RecordedRequest& request) {
    if (!request.header("Content-Type").startsWith("multipart/form-data; boundary=") ||
        !request.body.contains("Content-Type: audio/wav\r\n\r\nRIFF"))
      return Reply::json(R"({"error":"expected a WAV file"})", 400);
    return Reply::json(R"({"text":"Привет! Это текст, распознанный стендом."})");
  });
}

}  // namespace zorva::standin
