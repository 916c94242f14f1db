#pragma once

#include "composer/ComposerController.h"
#include "composer/ComposerRules.h"

#include <QtQml/qqml.h>

// The composer's state as its views use it.
namespace zorva::composerviews {

struct ComposerControllerForeign {
  Q_GADGET
  QML_FOREIGN(zorva::ComposerController)
  QML_NAMED_ELEMENT(ComposerController)
  QML_UNCREATABLE("one per window, from MainWindowController.composer")
};

// InputMode.WebSearch, SendVariant.ChatStop.
namespace InputModeForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(zorva::InputModes)
QML_NAMED_ELEMENT(InputMode)
}  // namespace InputModeForeign

namespace SendVariantForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(zorva::SendButtonVariants)
QML_NAMED_ELEMENT(SendVariant)
}  // namespace SendVariantForeign

}  // namespace zorva::composerviews
