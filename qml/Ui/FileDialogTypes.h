#pragma once

#include <QJSEngine>
#include <QtQml/qqml.h>

#include "platform/FileDialogPlaces.h"
#include "platform/SaveDialogModel.h"

class QQmlEngine;
class QJSEngine;

namespace zorva::ui {

// The one FileDialogPlaces of the process, for the app's file dialogs.
struct FileDialogPlacesForeign {
  Q_GADGET
  QML_FOREIGN(zorva::FileDialogPlaces)
  QML_NAMED_ELEMENT(FileDialogPlaces)
  QML_SINGLETON
 public:
  static zorva::FileDialogPlaces* create(QQmlEngine*, QJSEngine*) {
    auto* places = &zorva::FileDialogPlaces::shared();
    QJSEngine::setObjectOwnership(places, QJSEngine::CppOwnership);
    return places;
  }
};

// What the save dialog lists and decides, one for each dialog.
struct SaveDialogModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::SaveDialogModel)
  QML_NAMED_ELEMENT(SaveDialogModel)
};

}  // namespace zorva::ui
