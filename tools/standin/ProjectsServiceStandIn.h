#pragma once

#include "StandInServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

namespace zorva::standin {

class ChatServiceStandIn;
class ChatViewModelService;

// The projects part of the service: the project list of the personal account
// (/projects) and of each organization (/organization/<id>/projects), one
// project, creating, changing and deleting, a project's chats (those of the
// chat stand-in that carry its id), and its documents. Documents are filed
// from files the storage stand-in received. Tests seed it, make calls fail or
// answer late, and read what it received.
class ProjectsServiceStandIn : public QObject {
  Q_OBJECT
 public:
  ProjectsServiceStandIn(StandInServer& server, ChatServiceStandIn* chat = nullptr,
                         ChatViewModelService* storage = nullptr, QObject* parent = nullptr);

  // `organizationId` none: the personal account. Ids from 100 up.
  QJsonObject addProject(const QString& name, std::optional<QString> organizationId = std::nullopt,
                         const QJsonObject& extra = {});
  QJsonObject addDocument(qint64 projectId, const QString& name, const QString& mimetype, qint64 size, qint64 tokens);
  QJsonArray projects(std::optional<QString> organizationId = std::nullopt) const;
  void setProjects(const QJsonArray& projects, std::optional<QString> organizationId = std::nullopt);
  // Replaces fields of a stored project (as if changed elsewhere).
  void patchProject(qint64 projectId, const QJsonObject& fields);

  // The next requests of `method` whose endpoint matches `pattern` answer `status`.
  void failRequests(const QByteArray& method, const QString& pattern, int status);
  void clearFailures() { failures_.clear(); }
  // Replies of `method` to endpoints matching `pattern` wait `ms` first.
  void delayRequests(const QByteArray& method, const QString& pattern, int ms);
  // Delete replies: an empty body instead of {"success": true}.
  void setEmptyDeleteReplies(bool on) { emptyDeletes_ = on; }

 private:
  struct Rule {
    QByteArray method;
    QRegularExpression pattern;
    int value;
  };
  void installRoutes();
  Reply answer(const RecordedRequest& r);
  std::optional<Reply> failureFor(const RecordedRequest& r) const;
  int delayFor(const RecordedRequest& r) const;

  StandInServer& server_;
  ChatServiceStandIn* chat_;
  ChatViewModelService* storage_;
  QHash<QString, QJsonArray> projects_;  // by scope: "" = personal
  qint64 nextProjectId_ = 100;
  qint64 nextDocumentId_ = 500;
  QList<Rule> failures_;
  QList<Rule> delays_;
  bool emptyDeletes_ = false;
};

// The demo service's projects: a couple of projects with documents and chats.
void installProjectsService(StandInServer& server, ChatServiceStandIn* chat, ChatViewModelService* storage);

}  // namespace zorva::standin
