#pragma once

#include "sidebar/SidebarSeams.h"

#include <QPointer>

namespace zorva {

class ProjectsViewModel;

// The sidebar's view of the window's projects: the window's projects view
// model, read and driven as the sidebar needs it.
class ProjectsViewModelSource final : public ProjectsSource {
 public:
  ProjectsViewModelSource(ProjectsViewModel& projects, QObject* parent = nullptr);

  QList<Project> projects() const override;
  std::optional<QList<Chat>> chats(qint64 projectId) const override;
  QCoro::Task<void> loadProjects(bool force) override;
  QCoro::Task<void> loadProjectChats(qint64 projectId) override;
  QCoro::Task<void> renameProject(Project project, QString name) override;
  QCoro::Task<void> deleteProject(Project project) override;

 private:
  QPointer<ProjectsViewModel> projects_;
};

}  // namespace zorva
