#pragma once

#include "dictationviewmodel/DictationOverlayViewModel.h"

#include <QtQml/qqml.h>

// The dictation overlay's view model as its window uses it.
namespace zorva::dictationviews {

struct DictationOverlayViewModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::DictationOverlayViewModel)
  QML_NAMED_ELEMENT(DictationOverlayViewModel)
  QML_UNCREATABLE("made by the app for the dictation service")
};

}  // namespace zorva::dictationviews
