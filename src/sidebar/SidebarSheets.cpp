/*
 * Tracks which of three sheets is open and turns a folder made ready by the clone or import sheet
 * into a session. Opening either of those builds a form, connects its completed signal and
 * presents it; the reported folder later reaches startSession_. A clone leads to a session only
 * after cloneInto has recorded a target, which supplies both the form's destination and the folder
 * the session belongs to.
 */
#include "sidebar/SidebarSheets.h"

#include "agent/AgentProjectStore.h"

#include <utility>

namespace zorva {

SidebarSheets::SidebarSheets(CloneSheetDependencies deps, AgentProjectStore* folders, StartSession startSession,
                             QObject* parent)
    : QObject(parent), deps_(std::move(deps)), folders_(folders), startSession_(std::move(startSession)) {}

void SidebarSheets::setShowingCreateProject(bool on) {
  if (showingCreateProject_ == on) return;
  showingCreateProject_ = on;
  Q_EMIT changed();
}

void SidebarSheets::setShowingCloneRepo(bool on) {
  if (showingCloneRepo_ == on) return;
  showingCloneRepo_ = on;
  if (on) {
    // Each presentation starts from an empty form. The last one's form stays
    // until then, so the closing sheet never sees it go.
    if (cloneSheet_) cloneSheet_->release();
    cloneSheet_ = new CloneRepoSheetModel(deps_, this);
    // Connected before present(), so a form that completes while being presented is still heard.
    connect(cloneSheet_, &CloneForm::completed, this, &SidebarSheets::cloneFinished);
    cloneSheet_->present(cloneDestination());
  }
  Q_EMIT changed();
}

void SidebarSheets::setShowingImportProject(bool on) {
  if (showingImportProject_ == on) return;
  showingImportProject_ = on;
  if (on) {
    if (importSheet_) importSheet_->release();
    importSheet_ = new ImportProjectSheetModel(deps_, this);
    connect(importSheet_, &CloneForm::completed, this, &SidebarSheets::importReady);
    importSheet_->present();
  }
  Q_EMIT changed();
}

void SidebarSheets::cloneInto(const QString& folderId, const QString& path) {
  cloneTargetFolderId_ = folderId;
  cloneTargetPath_ = path;
  setShowingCloneRepo(true);
}

QString SidebarSheets::cloneDestination() const { return cloneTargetFolderId_ ? cloneTargetPath_ : QString(); }

void SidebarSheets::cloneFinished(const QString& folder) {
  if (!cloneTargetFolderId_) return;
  const QString targetId = *cloneTargetFolderId_;
  // The session belongs to the target folder; the agent works in the clone.
  startSession_(targetId, folder);
  // A target serves one finished clone: another completion without a new cloneInto stops at the
  // check above.
  cloneTargetFolderId_.reset();
  cloneTargetPath_.clear();
}

void SidebarSheets::importReady(const QString& folder) {
  if (folder.isEmpty()) return;
  folders_->addProject(folder);
  // last() needs a non-empty list, so an import that leaves no projects ends without a session.
  if (folders_->projects().isEmpty()) return;
  const AgentProject added = folders_->projects().last();
  startSession_(added.id, folder);
}

}  // namespace zorva
