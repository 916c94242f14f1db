#pragma once

#include "chat/ChatRecords.h"
#include "platform/FolderPicker.h"
#include "projects/ProjectRecords.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

// What the sidebar uses of the window's projects view model. The projects
// view model implements it (or an adapter over it does); a window without
// one shows the projects header alone.
class ProjectsSource : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // In the order the service returned them.
  virtual QList<Project> projects() const = 0;
  // The project's chats as last published; nothing when never loaded.
  virtual std::optional<QList<Chat>> chats(qint64 projectId) const = 0;
  // None of these throws: failures stay in the view model.
  virtual QCoro::Task<void> loadProjects(bool force) = 0;
  // Publishes the cached chats first, then the service's; a load already
  // running for the project makes this return at once.
  virtual QCoro::Task<void> loadProjectChats(qint64 projectId) = 0;
  // Sends the new name only (no description, no instructions).
  virtual QCoro::Task<void> renameProject(Project project, QString name) = 0;
  virtual QCoro::Task<void> deleteProject(Project project) = 0;
 Q_SIGNALS:
  // The project list or any project's chats changed.
  void changed();
};

}  // namespace zorva
