#pragma once

#include "gitui/CloneSheets.h"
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

}  // namespace zorva::gitviews
