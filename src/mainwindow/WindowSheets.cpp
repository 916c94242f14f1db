/*
 * Holds which sheets and tours are open and reports every change through one shared signal. A tour
 * is offered, checked against its stored flag and the tours already showing, and on completion
 * marked as seen and hidden. The flags live in the user defaults, so they outlast this object,
 * while the open states last only as long as it does.
 */
#include "mainwindow/WindowSheets.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

namespace zorva {

WindowSheets::WindowSheets(UserDefaults& defaults, Clock& clock, QObject* parent)
    : QObject(parent), defaults_(defaults), clock_(clock) {}

// A flag never stored counts as false, so a new user's tours are still due.
bool WindowSheets::storedFlag(const QString& key) const { return defaults_.boolean(key).value_or(false); }

// Takes the field by reference so the setters share one rule: an unchanged value emits nothing,
// which keeps bindings from updating needlessly.
void WindowSheets::set(bool& member, bool on) {
  if (on == member) return;
  member = on;
  Q_EMIT changed();
}

void WindowSheets::setShowingSettings(bool on) { set(showingSettings_, on); }
void WindowSheets::setShowingModelsSettings(bool on) { set(showingModelsSettings_, on); }
void WindowSheets::setShowingZorvaProInfo(bool on) { set(showingZorvaProInfo_, on); }
void WindowSheets::setShowingAppOnboarding(bool on) { set(showingAppOnboarding_, on); }
void WindowSheets::setShowingAgentOnboarding(bool on) { set(showingAgentOnboarding_, on); }
void WindowSheets::setShowDictationPromo(bool on) { set(showDictationPromo_, on); }

void WindowSheets::setSelectedArtifactId(const QString& id) {
  if (id == selectedArtifactId_) return;
  selectedArtifactId_ = id;
  // Closing drops the artifact too, before the signal, so listeners don't see old content without
  // an id.
  if (id.isEmpty()) selectedArtifact_.clear();
  Q_EMIT changed();
}

void WindowSheets::openArtifact(const QString& id, const QVariantMap& artifact) {
  selectedArtifact_ = artifact;
  // Reopening the same id may bring new content, which the setter's equality check would leave
  // unannounced.
  if (id == selectedArtifactId_) return Q_EMIT changed();
  setSelectedArtifactId(id);
}

void WindowSheets::offerAppOnboarding() {
  if (storedFlag(hasSeenAppOnboardingKey) || showingAppOnboarding_ || showingAgentOnboarding_) return;
  setShowingAppOnboarding(true);
}

void WindowSheets::offerAgentOnboarding() {
  if (storedFlag(hasSeenAgentOnboardingKey) || showingAppOnboarding_ || showingAgentOnboarding_) return;
  setShowingAgentOnboarding(true);
}

void WindowSheets::addModelsFromProInfo() {
  // Hides the first sheet at once; the second follows 300 ms later.
  setShowingZorvaProInfo(false);
  // The models settings open once the information sheet has gone.
  clock_.schedule(std::chrono::milliseconds(300), this, [this] { setShowingModelsSettings(true); });
}

void WindowSheets::appOnboardingCompleted() {
  // Stored before the sheet hides, so a listener that offers the tour again on the signal finds it
  // already seen.
  defaults_.set(hasSeenAppOnboardingKey, true);
  setShowingAppOnboarding(false);
}

void WindowSheets::agentOnboardingCompleted() {
  defaults_.set(hasSeenAgentOnboardingKey, true);
  setShowingAgentOnboarding(false);
}

void WindowSheets::requestDictationOnboarding() { set(showDictationOnboarding_, true); }

void WindowSheets::dictationOnboardingClosed() {
  // Both fields are written directly, so listeners get one signal with both new values in place.
  showDictationOnboarding_ = false;
  // The card may come back while dictation still needs setting up.
  showDictationPromo_ = true;
  Q_EMIT changed();
}

}  // namespace zorva
