#pragma once

#include "designsystem/IconNames.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zorva::design {

// The images that views name directly rather than through a member of the
// icon set: artifact kinds ("FileCode", "Globe", "DocFileIcon",
// "FileDocument"), the card's chevron, the sheet's close and menu marks, the
// auto-select star and the model providers' marks. A template asset is drawn
// in the view's tint; the others keep their own colours.
struct NamedAsset {
  IconDrawing drawing;
  bool tinted = true;
};

// The asset under exactly that name, or none (a view then draws nothing in its frame).
std::optional<NamedAsset> namedAsset(const QString& name);

// Every name the views look up.
QStringList namedAssetNames();

}  // namespace zorva::design
