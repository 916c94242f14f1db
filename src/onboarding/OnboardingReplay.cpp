/*
 * Marks a tour as unseen, publishes its kind for a window to show, and clears the kind once the
 * tour finishes.
 */
#include "onboarding/OnboardingReplay.h"

#include "onboarding/OnboardingSteps.h"
#include "platform/UserDefaults.h"

namespace zorva {

OnboardingReplay::OnboardingReplay(QObject* parent) : OnboardingReplay(UserDefaults::standard(), parent) {}

OnboardingReplay::OnboardingReplay(UserDefaults& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {}

void OnboardingReplay::replay(const QString& kind) {
  const auto parsed = onboarding::kindFromName(kind);
  if (!parsed) return;
  defaults_.set(onboarding::seenKey(*parsed), false);
  // The flag is cleared even when this tour already shows, but repeating its name emits no signal.
  if (shownKind_ == kind) return;
  shownKind_ = kind;
  Q_EMIT shownKindChanged();
}

void OnboardingReplay::tourFinished() {
  if (shownKind_.isEmpty()) return;
  shownKind_.clear();
  Q_EMIT shownKindChanged();
}

}  // namespace zorva
