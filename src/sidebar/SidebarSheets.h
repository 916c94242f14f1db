#pragma once

#include "gitui/CloneSheets.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace zorva {

class AgentProjectStore;

// The sheets the sidebar presents: creating a server project, cloning a
// repository into an agent folder and importing a folder. The clone and
// import sheets get a new form for every presentation, kept until the next
// (so the closing sheet never sees its form go); a folder they make ready
// starts a session there.
class SidebarSheets : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool showingCreateProject READ showingCreateProject WRITE setShowingCreateProject NOTIFY changed)
  Q_PROPERTY(bool showingCloneRepo READ showingCloneRepo WRITE setShowingCloneRepo NOTIFY changed)
  Q_PROPERTY(bool showingImportProject READ showingImportProject WRITE setShowingImportProject NOTIFY changed)
  // A new form for every presentation of the clone and import sheets.
  Q_PROPERTY(zorva::CloneRepoSheetModel* cloneSheet READ cloneSheet NOTIFY changed)
  Q_PROPERTY(zorva::ImportProjectSheetModel* importSheet READ importSheet NOTIFY changed)

 public:
  // A session opened in the folder `folderId`, the agent working in `path`.
  using StartSession = std::function<void(const QString& folderId, const QString& path)>;

  SidebarSheets(CloneSheetDependencies deps, AgentProjectStore* folders, StartSession startSession,
                QObject* parent = nullptr);

  bool showingCreateProject() const { return showingCreateProject_; }
  void setShowingCreateProject(bool on);
  bool showingCloneRepo() const { return showingCloneRepo_; }
  void setShowingCloneRepo(bool on);
  bool showingImportProject() const { return showingImportProject_; }
  void setShowingImportProject(bool on);
  CloneRepoSheetModel* cloneSheet() const { return cloneSheet_; }
  ImportProjectSheetModel* importSheet() const { return importSheet_; }

  // The clone sheet, its destination the agent folder's path; the clone
  // joins that folder's sessions.
  void cloneInto(const QString& folderId, const QString& path);

 Q_SIGNALS:
  void changed();

 private:
  // The folder the clone sheet clones into (empty when none).
  QString cloneDestination() const;
  // The clone sheet cloned into `folder` (a subfolder of the destination):
  // a session in the target folder, with the agent working in the clone.
  void cloneFinished(const QString& folder);
  // The import sheet has a folder ready: it joins the folders, with a session.
  void importReady(const QString& folder);

  CloneSheetDependencies deps_;
  AgentProjectStore* folders_;
  StartSession startSession_;
  bool showingCreateProject_ = false;
  bool showingCloneRepo_ = false;
  bool showingImportProject_ = false;
  QPointer<CloneRepoSheetModel> cloneSheet_;
  QPointer<ImportProjectSheetModel> importSheet_;
  std::optional<QString> cloneTargetFolderId_;
  QString cloneTargetPath_;
};

}  // namespace zorva
