/*
 * Gives the git panel, clone form and GitHub auth classes their QML names through empty gadget
 * structs, so those classes need no QML macros of their own. The structs hold no data; QML's type
 * registration reads their macros at build time. Where QML_UNCREATABLE stands, views can still use
 * the name, say as a property's type, but writing it as an element fails with the quoted text as
 * the reason.
 */
#pragma once

#include "git/GitHubAuthService.h"
#include "gitui/CloneSheets.h"
#include "gitui/GitHubAuthSheetModel.h"
#include "gitui/GitPanelRowsModel.h"
#include "gitui/GitPanelViewModel.h"
#include "gitui/GitRowsModel.h"

#include <QtQml/qqml.h>

// The clone and import sheets' forms as their views use them.
namespace zorva::gitviews {

struct CloneFormForeign {
  Q_GADGET
  QML_FOREIGN(zorva::CloneForm)
  QML_NAMED_ELEMENT(CloneForm)
  QML_UNCREATABLE("made by the sidebar for each presentation")
};

struct CloneRepoSheetModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::CloneRepoSheetModel)
  QML_NAMED_ELEMENT(CloneRepoSheetModel)
  QML_UNCREATABLE("made by the sidebar for each presentation")
};

struct ImportProjectSheetModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::ImportProjectSheetModel)
  QML_NAMED_ELEMENT(ImportProjectSheetModel)
  QML_UNCREATABLE("made by the sidebar for each presentation")
};

struct GitRowsModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::GitRowsModel)
  QML_NAMED_ELEMENT(GitRowsModel)
  QML_UNCREATABLE("owned by a form")
};

// The git panel: one view model per panel, made by the panel itself.
struct GitPanelViewModelForeign {
  // A view writes this one as an element, so the class has to stay default-constructible.
  Q_GADGET
  QML_FOREIGN(zorva::GitPanelViewModel)
  QML_NAMED_ELEMENT(GitPanelViewModel)
};

struct GitPanelRowsModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::GitPanelRowsModel)
  QML_NAMED_ELEMENT(GitPanelRowsModel)
  QML_UNCREATABLE("owned by the panel's view model")
};

struct GitHubAuthSheetModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::GitHubAuthSheetModel)
  QML_NAMED_ELEMENT(GitHubAuthSheetModel)
};

struct GitHubAuthServiceForeign {
  Q_GADGET
  QML_FOREIGN(zorva::GitHubAuthService)
  QML_NAMED_ELEMENT(GitHubAuthService)
  QML_UNCREATABLE("one for the process")
};

}  // namespace zorva::gitviews
