#pragma once

#include "chat/ChatRecords.h"
#include "projects/ProjectRecords.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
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

// Asks the user for a folder. The app shows the platform's folder dialog;
// tests answer at once. `done` gets the chosen folder's path, or nothing
// when the user cancelled; it runs on the UI thread, at once or later.
class FolderPicker {
 public:
  virtual ~FolderPicker() = default;
  virtual void choose(const QString& title, const QString& acceptLabel,
                      std::function<void(std::optional<QString>)> done) = 0;
};

// The folder picker of the app: the sidebar's view shows the dialog when
// asked and hands back the answer. A new request drops an unanswered one.
class ViewFolderPicker : public QObject, public FolderPicker {
  Q_OBJECT
 public:
  using QObject::QObject;
  void choose(const QString& title, const QString& acceptLabel,
              std::function<void(std::optional<QString>)> done) override {
    pending_ = std::move(done);
    Q_EMIT requested(title, acceptLabel);
  }
  // The dialog's answer: a local folder, or an empty/non-local URL for a cancel.
  Q_INVOKABLE void finish(const QUrl& folder) {
    auto done = std::move(pending_);
    pending_ = nullptr;
    if (!done) return;
    if (folder.isLocalFile() && !folder.toLocalFile().isEmpty()) done(folder.toLocalFile());
    else done(std::nullopt);
  }
 Q_SIGNALS:
  void requested(const QString& title, const QString& acceptLabel);

 private:
  std::function<void(std::optional<QString>)> pending_;
};

}  // namespace zorva
