#pragma once

#include "onboarding/OnboardingGuide.h"

#include <QObject>
#include <QtQml/qqml.h>

// The tours' C++ parts as their views use them.
namespace zorva::onboardingviews {

struct OnboardingGuideForeign {
  Q_GADGET
  QML_FOREIGN(zorva::OnboardingGuide)
  QML_NAMED_ELEMENT(OnboardingGuide)
};

struct OnboardingRailModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::OnboardingRailModel)
  QML_NAMED_ELEMENT(OnboardingRailModel)
  QML_UNCREATABLE("owned by the guide")
};

}  // namespace zorva::onboardingviews
