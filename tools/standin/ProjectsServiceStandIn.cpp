#include "ProjectsServiceStandIn.h"

#include "ChatServiceStandIn.h"
#include "ChatViewModelService.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

namespace zorva::standin {

namespace {

// A constant instead of the clock keeps created records the same from run to run.
const char* kCreatedAt = "2026-01-15T10:00:00.000Z";

QByteArray bytesOf(const QJsonValue& v) {
  if (v.isArray()) return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
  return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
}

Reply notFound() { return Reply::json(R"({"message":"Project not found"})", 404); }

// Goes by the last extension, ignoring case: "Report.PDF" is a PDF, while "a.tar.gz" has the
// suffix "gz" and falls through to the generic binary type.
QString mimeOf(const QString& name) {
  const QString ext = QFileInfo(name).suffix().toLower();
  if (ext == QLatin1String("pdf")) return QStringLiteral("application/pdf");
  if (ext == QLatin1String("png")) return QStringLiteral("image/png");
  if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return QStringLiteral("image/jpeg");
  if (ext == QLatin1String("json")) return QStringLiteral("application/json");
  if (ext == QLatin1String("md")) return QStringLiteral("text/markdown");
  if (ext == QLatin1String("txt")) return QStringLiteral("text/plain");
  return QStringLiteral("application/octet-stream");
}

// The project part of an endpoint: "/projects…" or "/organization/<id>/projects…".
const QRegularExpression& endpointPattern() {
  // The groups are 1 organization, 2 project id, 3 sub-resource, 4 item id.
  // "/organization/org-1/projects/100/documents/500" gives "org-1", "100", "documents", "500";
  // "/projects" leaves all four empty. The anchors must stay the first and last characters,
  // because installRoutes() cuts them off by position.
  static const QRegularExpression re(
      QStringLiteral("^(?:/organization/([^/]+))?/projects(?:/(-?\\d+)(?:/(chats|documents)(?:/(-?\\d+))?)?)?$"));
  return re;
}

}  // namespace

ProjectsServiceStandIn::ProjectsServiceStandIn(StandInServer& server, ChatServiceStandIn* chat,
                                               ChatViewModelService* storage, QObject* parent)
    : QObject(parent), server_(server), chat_(chat), storage_(storage) {
  installRoutes();
}

QJsonObject ProjectsServiceStandIn::addProject(const QString& name, std::optional<QString> organizationId,
                                               const QJsonObject& extra) {
  QJsonObject project{{QStringLiteral("id"), nextProjectId_++},
                      {QStringLiteral("name"), name},
                      {QStringLiteral("createdAt"), QLatin1String(kCreatedAt)},
                      {QStringLiteral("userId"), QStringLiteral("user-1")},
                      {QStringLiteral("documents"), QJsonArray()}};
  if (organizationId) project.insert(QStringLiteral("organizationId"), *organizationId);
  // Extra fields go in last, so they replace the defaults of the same name; the demo uses this to
  // set its own "createdAt".
  for (auto it = extra.begin(); it != extra.end(); ++it) project.insert(it.key(), it.value());
  // Seeded projects go to the end of the list, in the order of the calls. The subscript creates
  // the scope on first use.
  projects_[organizationId.value_or(QString())].append(project);
  return project;
}

QJsonArray ProjectsServiceStandIn::projects(std::optional<QString> organizationId) const {
  // An unknown scope reads as an empty list and is not created by asking.
  return projects_.value(organizationId.value_or(QString()));
}

// Replaces the whole list of the scope and takes the records as they are. The id counter is not
// moved, so ids given here should stay clear of those handed out from 100 up.
void ProjectsServiceStandIn::setProjects(const QJsonArray& projects, std::optional<QString> organizationId) {
  projects_.insert(organizationId.value_or(QString()), projects);
}

// A project id does not tell its scope, so all scopes are searched. Fields are merged into the
// record, those not named keep their values, and an unknown id changes nothing.
void ProjectsServiceStandIn::patchProject(qint64 projectId, const QJsonObject& fields) {
  for (auto scope = projects_.begin(); scope != projects_.end(); ++scope) {
    for (qsizetype i = 0; i < scope->size(); ++i) {
      QJsonObject p = scope->at(i).toObject();
      if (p.value(QStringLiteral("id")).toInteger() != projectId) continue;
      for (auto it = fields.begin(); it != fields.end(); ++it) p.insert(it.key(), it.value());
      scope->replace(i, p);
    }
  }
}

// Reads the project's present documents, appends one and writes the whole array back through
// patchProject(). For an unknown project the record is still returned and its id used up, but it
// is stored nowhere. The URL takes the server's port as it is now, so the server should be
// listening first.
QJsonObject ProjectsServiceStandIn::addDocument(qint64 projectId, const QString& name, const QString& mimetype,
                                                qint64 size, qint64 tokens) {
  QJsonObject doc{{QStringLiteral("id"), nextDocumentId_++},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("projectId"), projectId},
                  {QStringLiteral("createdAt"), QLatin1String(kCreatedAt)},
                  {QStringLiteral("url"), server_.origin().toString() + QStringLiteral("/files/doc-") + name},
                  {QStringLiteral("mimetype"), mimetype},
                  {QStringLiteral("size"), size},
                  {QStringLiteral("tokens"), tokens}};
  QJsonArray docs;
  for (const QJsonArray& list : std::as_const(projects_))
    for (const QJsonValue& v : list)
      if (v.toObject().value(QStringLiteral("id")).toInteger() == projectId)
        docs = v.toObject().value(QStringLiteral("documents")).toArray();
  docs.append(doc);
  patchProject(projectId, {{QStringLiteral("documents"), docs}});
  return doc;
}

// A rule stays in force until clearFailures(). The pattern is a regular expression matched against
// the whole endpoint, without the API prefix: "/projects/100" does not catch
// "/projects/100/chats".
void ProjectsServiceStandIn::failRequests(const QByteArray& method, const QString& pattern, int status) {
  failures_.append({method, QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$")), status});
}

void ProjectsServiceStandIn::delayRequests(const QByteArray& method, const QString& pattern, int ms) {
  delays_.append({method, QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$")), ms});
}

// The first matching rule decides, so a later failure rule for the same requests has no effect
// while the earlier one stands.
std::optional<Reply> ProjectsServiceStandIn::failureFor(const RecordedRequest& r) const {
  for (const Rule& rule : failures_)
    if (rule.method == r.method && rule.pattern.match(r.endpoint).hasMatch())
      return Reply::json(R"({"message":"stand-in failure"})", rule.value);
  return std::nullopt;
}

// Unlike failures, the last matching rule decides here, so a delay can be changed by adding
// another rule. No match means 0, an immediate reply.
int ProjectsServiceStandIn::delayFor(const RecordedRequest& r) const {
  int ms = 0;
  for (const Rule& rule : delays_)
    if (rule.method == r.method && rule.pattern.match(r.endpoint).hasMatch()) ms = rule.value;
  return ms;
}

void ProjectsServiceStandIn::installRoutes() {
  // The server adds its API prefix and its own anchors around the pattern, so ours are removed: an
  // inner "^" behind the prefix could never match.
  const QString pattern = endpointPattern().pattern().mid(1, endpointPattern().pattern().size() - 2);
  for (const QByteArray& method : {QByteArray("GET"), QByteArray("POST"), QByteArray("PATCH"), QByteArray("DELETE")}) {
    server_.routePattern(method, pattern, [this](const RecordedRequest& r) {
      // The delay is looked up after answering, so the stored state has already changed while the
      // client is still waiting, and planted failures are delayed too.
      Reply reply = answer(r);
      reply.delayMs = delayFor(r);
      return reply;
    });
  }
}

Reply ProjectsServiceStandIn::answer(const RecordedRequest& r) {
  // Comes before any lookup or change, so a failed request leaves the stored projects untouched.
  if (auto failure = failureFor(r)) return *failure;
  const QRegularExpressionMatch m = endpointPattern().match(r.endpoint);
  const QString organization = m.captured(1);
  // Presence is kept apart from the number, since an empty capture converts to 0 just as a real id
  // of 0 would.
  const bool hasProject = !m.captured(2).isEmpty();
  const qint64 projectId = m.captured(2).toLongLong();
  const QString sub = m.captured(3);
  const bool hasDocument = !m.captured(4).isEmpty();
  const qint64 documentId = m.captured(4).toLongLong();
  // Documents are created under "/projects" in every account; the org
  // parameter says which one.
  QString scope = organization;
  // A missing parameter gives an empty string, which is the personal scope. A request that names a
  // document id keeps the scope of its path.
  if (organization.isEmpty() && sub == QLatin1String("documents") && !hasDocument)
    scope = r.query.queryItemValue(QStringLiteral("org"), QUrl::FullyDecoded);
  // A reference into the hash, so edits below are stored at once. For an organization not seen
  // before this creates an empty list, which a GET then reports with a count of 0 instead of an
  // error.
  QJsonArray& list = projects_[scope];
  auto indexOf = [&](qint64 id) -> qsizetype {
    for (qsizetype i = 0; i < list.size(); ++i)
      if (list.at(i).toObject().value(QStringLiteral("id")).toInteger() == id) return i;
    return -1;
  };
  const QJsonObject body = QJsonDocument::fromJson(r.body).object();
  const QByteArray deleted = emptyDeletes_ ? QByteArray() : QByteArray(R"({"success":true})");

  if (!hasProject) {
    if (r.method == "GET")
      return Reply::json(bytesOf(QJsonObject{{QStringLiteral("data"), list}, {QStringLiteral("count"), list.size()}}));
    if (r.method == "POST") {
      if (!body.value(QStringLiteral("name")).isString()) return Reply::json(R"({"message":"name required"})", 400);
      QJsonObject extra;
      // Other fields of the body are ignored when creating.
      for (const char* key : {"description", "instructions"})
        if (body.contains(QLatin1String(key))) extra.insert(QLatin1String(key), body.value(QLatin1String(key)));
      // addProject() appends to the very list that the reference points at; the key already
      // exists, so the reference stays valid. The new record is then moved from the end to the
      // front, which relies on nothing being appended in between.
      QJsonObject created = addProject(body.value(QStringLiteral("name")).toString(),
                                       organization.isEmpty() ? std::nullopt : std::optional<QString>(organization), extra);
      // New projects come first in the service's order.
      list.removeLast();
      list.prepend(created);
      return Reply::json(bytesOf(created), 201);
    }
    return Reply::json(R"({"message":"method not allowed"})", 405);
  }

  // An unknown project answers 404 before its sub-resource or the method is considered. A project
  // that exists in another scope counts as unknown.
  const qsizetype at = indexOf(projectId);
  if (at < 0) return notFound();
  QJsonObject project = list.at(at).toObject();

  if (sub.isEmpty()) {
    if (r.method == "GET") return Reply::json(bytesOf(project));
    if (r.method == "DELETE") {
      list.removeAt(at);
      return emptyDeletes_ ? Reply::empty(200) : Reply::json(deleted);
    }
    if (r.method == "PATCH") {
      // Fields missing from the body keep their stored values.
      for (const char* key : {"name", "description", "instructions"}) {
        if (!body.contains(QLatin1String(key))) continue;
        project.insert(QLatin1String(key), body.value(QLatin1String(key)));
        // The token count is an estimate of one token per four characters, rounded down: 100
        // characters give 25, three give 0.
        if (QLatin1String(key) == QLatin1String("instructions"))
          project.insert(QStringLiteral("instructionsTokens"), body.value(QLatin1String(key)).toString().size() / 4);
      }
      list.replace(at, project);
      return Reply::json(bytesOf(project));
    }
  }
  if (sub == QLatin1String("chats") && r.method == "GET") {
    QJsonArray chats;
    if (chat_)
      for (const QJsonValue& c : chat_->chats())
        if (c.toObject().value(QStringLiteral("projectId")).toInteger(-1) == projectId) chats.prepend(c);
    return Reply::json(bytesOf(QJsonObject{{QStringLiteral("data"), chats}, {QStringLiteral("count"), chats.size()}}));
  }
  if (sub == QLatin1String("documents")) {
    QJsonArray docs = project.value(QStringLiteral("documents")).toArray();
    if (hasDocument && r.method == "DELETE") {
      // Returns right after the removal, so the shifted indexes are never used. The array and the
      // project are copies and both have to be written back.
      for (qsizetype i = 0; i < docs.size(); ++i)
        if (docs.at(i).toObject().value(QStringLiteral("id")).toInteger() == documentId) {
          docs.removeAt(i);
          project.insert(QStringLiteral("documents"), docs);
          list.replace(at, project);
          return emptyDeletes_ ? Reply::empty(200) : Reply::json(deleted);
        }
      return Reply::json(R"({"message":"Document not found"})", 404);
    }
    if (!hasDocument && r.method == "POST") {
      const QString name = body.value(QStringLiteral("name")).toString();
      const QString url = body.value(QStringLiteral("url")).toString();
      if (name.isEmpty() || url.isEmpty()) return Reply::json(R"({"message":"name and url required"})", 400);
      qint64 size = 0;
      if (storage_) {
        const auto uploads = storage_->uploads();
        for (qsizetype i = 0; i < uploads.size(); ++i)
          if (storage_->storedURL(static_cast<int>(i), uploads.at(i).filename) == url) size = uploads.at(i).content.size();
      }
      // Tokens are estimated as a quarter of the size with a minimum of 1: 10,000 bytes give
      // 2,500, and an unknown size of 0 gives 1.
      const QJsonObject doc{{QStringLiteral("id"), nextDocumentId_++},
                            {QStringLiteral("name"), name},
                            {QStringLiteral("projectId"), projectId},
                            {QStringLiteral("createdAt"), QLatin1String(kCreatedAt)},
                            {QStringLiteral("url"), url},
                            {QStringLiteral("mimetype"), mimeOf(name)},
                            {QStringLiteral("size"), size},
                            {QStringLiteral("tokens"), std::max<qint64>(1, size / 4)}};
      docs.append(doc);
      project.insert(QStringLiteral("documents"), docs);
      list.replace(at, project);
      return Reply::json(bytesOf(doc), 201);
    }
  }
  // Reached by known paths with a method they do not support, such as GET on a project's
  // documents.
  return Reply::json(R"({"message":"method not allowed"})", 405);
}

// The service is a child of the server and is deleted with it. The first project is created before
// its documents and chats because they are attached by the id it was given.
void installProjectsService(StandInServer& server, ChatServiceStandIn* chat, ChatViewModelService* storage) {
  auto* projects = new ProjectsServiceStandIn(server, chat, storage, &server);
  const QJsonObject research = projects->addProject(
      QStringLiteral("Исследование рынка"), std::nullopt,
      {{QStringLiteral("description"), QStringLiteral("Конкуренты, цены и отзывы покупателей")},
       {QStringLiteral("instructions"), QStringLiteral("Отвечай кратко, с таблицами там, где это уместно.")},
       {QStringLiteral("instructionsTokens"), 12}});
  const qint64 researchId = research.value(QStringLiteral("id")).toInteger();
  projects->addDocument(researchId, QStringLiteral("Отчёт за квартал.pdf"), QStringLiteral("application/pdf"),
                        2'450'000, 18'400);
  projects->addDocument(researchId, QStringLiteral("Цены конкурентов.json"), QStringLiteral("application/json"),
                        36'200, 9'150);
  projects->addDocument(researchId, QStringLiteral("Витрина.png"), QStringLiteral("image/png"), 812'000, 1'105);
  projects->addProject(QStringLiteral("Отпуск в Италии"), std::nullopt,
                       {{QStringLiteral("createdAt"), QStringLiteral("2025-06-01T08:00:00Z")}});
  if (chat) {
    chat->addChat(QStringLiteral("Сравнение тарифов"), QStringLiteral("gpt-4o"), researchId);
    chat->addChat(QStringLiteral("Итоги опроса"), QStringLiteral("gpt-4o"), researchId);
  }
}

}  // namespace zorva::standin
