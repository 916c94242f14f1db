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

// A one-page PDF for the demo's document answer, so its card shows the page
// and its «Открыть» and «Сохранить» have a real file to work on.
QByteArray demoReport() {
  const QByteArray text = "BT /F1 28 Tf 72 760 Td (Quarterly report) Tj 0 -40 Td /F1 14 Tf (Zorva demo) Tj ET";
  const QList<QByteArray> objects{
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  QByteArray pdf = "%PDF-1.4\n";
  QList<qsizetype> offsets;
  for (qsizetype i = 0; i < objects.size(); ++i) {
    offsets << pdf.size();
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
  }
  const qsizetype table = pdf.size();
  pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const qsizetype offset : offsets) pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         QByteArray::number(table) + "\n%%EOF\n";
  return pdf;
}

}  // namespace

void installDemoService(StandInServer& server) {
  AuthService& accounts = installAuthService(server);
  installOrganizationsService(server, accounts);
  ChatServiceStandIn* chat = installChatService(server);
  // A reopened chat lists the user's questions beside the answers.
  chat->setKeepsQuestions(true);
  ChatStreamScripts* scripts = installStreamScripts(server);
  ChatViewModelService* storage = installStorageService(server);
  installProjectsService(server, chat, storage);
  AgentService& agent = installAgentService(server);
  // The agent's "Установить" downloads a runtime that works: the stand-in one.
  const QByteArray bundle = demoAgentBundle(agent.version.value(QStringLiteral("zudovada")).toString());
  if (!bundle.isEmpty()) agent.bundleReply = Reply::text(bundle, 200, "application/gzip");
  // The media section's gallery: a few pictures, two short videos, three tones.
  auto* media = new MediaServiceStandIn(server, &server);
  MediaServiceStandIn::installDemoGallery(server, *media);
  // The chat's picture, video and document answers: the gallery's orange
  // picture (the answer draws a ginger cat), its first video and a report.
  // The report's path names the service, as its own file links do, so the
  // answer's "Файл готов к скачиванию" line gives way to the card.
  media->addFile(QStringLiteral("/zorva/files/report.pdf"), demoReport(), "application/pdf");
  const QString origin = server.origin().toString();
  if (scripts)
    scripts->serveMedia(origin + QStringLiteral("/demo/media/image-3.bmp"), origin + QStringLiteral("/demo/media/clip.avi"),
                        origin + QStringLiteral("/zorva/files/report.pdf"));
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
