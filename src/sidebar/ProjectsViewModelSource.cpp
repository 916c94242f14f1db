/*
 * Forwards the sidebar's project reads and requests to a projects view model held by QPointer, and
 * turns that model's two change signals into the one `changed` signal. Each method checks the
 * pointer first, so once the view model is destroyed reads give an empty list or nothing and tasks
 * finish at once.
 */
#include "sidebar/ProjectsViewModelSource.h"

#include "projectsviewmodel/ProjectsViewModel.h"

namespace zorva {

ProjectsViewModelSource::ProjectsViewModelSource(ProjectsViewModel& projects, QObject* parent)
    : ProjectsSource(parent), projects_(&projects) {
  connect(&projects, &ProjectsViewModel::projectsChanged, this, &ProjectsSource::changed);
  connect(&projects, &ProjectsViewModel::chatsByProjectIdChanged, this, &ProjectsSource::changed);
}

QList<Project> ProjectsViewModelSource::projects() const { return projects_ ? projects_->projects() : QList<Project>(); }

// Nothing means the map has no entry for the project. An entry holding an empty list comes back as
// an empty list, so a caller can tell the two apart.
std::optional<QList<Chat>> ProjectsViewModelSource::chats(qint64 projectId) const {
  if (!projects_) return std::nullopt;
  const auto it = projects_->chatsByProjectId().constFind(projectId);
  if (it == projects_->chatsByProjectId().constEnd()) return std::nullopt;
  return *it;
}

QCoro::Task<void> ProjectsViewModelSource::loadProjects(bool force) {
  if (!projects_) co_return;
  auto loading = projects_->loadProjects(force);
  co_await std::move(loading);
}

QCoro::Task<void> ProjectsViewModelSource::loadProjectChats(qint64 projectId) {
  if (!projects_) co_return;
  auto loading = projects_->loadProjectChats(projectId);
  co_await std::move(loading);
}

QCoro::Task<void> ProjectsViewModelSource::renameProject(Project project, QString name) {
  if (!projects_) co_return;
  auto updating = projects_->updateProject(std::move(project), std::move(name), std::nullopt, std::nullopt);
  co_await std::move(updating);
}

QCoro::Task<void> ProjectsViewModelSource::deleteProject(Project project) {
  if (!projects_) co_return;
  auto deleting = projects_->deleteProject(std::move(project));
  co_await std::move(deleting);
}

}  // namespace zorva
