#pragma once

#include "dictationviewmodel/DictationOnboardingViewModel.h"
#include "dictationviewmodel/DictationOverlayViewModel.h"
#include "dictationviewmodel/DictationPromoViewModel.h"
#include "dictationviewmodel/DictationSettingsViewModel.h"

#include <QtQml/qqml.h>

// The dictation views' models as their views use them. The card, the
// settings page and the onboarding make their own over the app's shared
// dictation parts (tests hand theirs in).
namespace zorva::dictationviews {

struct DictationOverlayViewModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::DictationOverlayViewModel)
  QML_NAMED_ELEMENT(DictationOverlayViewModel)
  QML_UNCREATABLE("made by the app for the dictation service")
};

struct DictationPromoViewModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::DictationPromoViewModel)
  QML_NAMED_ELEMENT(DictationPromoViewModel)
};

struct DictationSettingsViewModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::DictationSettingsViewModel)
  QML_NAMED_ELEMENT(DictationSettingsViewModel)
};

struct DictationOnboardingViewModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::DictationOnboardingViewModel)
  QML_NAMED_ELEMENT(DictationOnboardingViewModel)
};

}  // namespace zorva::dictationviews
