#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace zorva {

class Clock;
class UserDefaults;

// The sheets and tours of one main window: which one is shown, the artifact
// the detail sheet opened with, the dictation card, and the stored flags that
// keep a tour from showing twice. The window decides when a tour is due; the
// sheets decide whether it may show now (one at a time, never after it was seen).
class WindowSheets : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool showingSettings READ showingSettings WRITE setShowingSettings NOTIFY changed)
  Q_PROPERTY(bool showingModelsSettings READ showingModelsSettings WRITE setShowingModelsSettings NOTIFY changed)
  Q_PROPERTY(bool showingZorvaProInfo READ showingZorvaProInfo WRITE setShowingZorvaProInfo NOTIFY changed)
  Q_PROPERTY(bool showingAppOnboarding READ showingAppOnboarding NOTIFY changed)
  Q_PROPERTY(bool showingAgentOnboarding READ showingAgentOnboarding NOTIFY changed)
  Q_PROPERTY(QString selectedArtifactId READ selectedArtifactId WRITE setSelectedArtifactId NOTIFY changed)
  // The artifact as it was when its card was opened (the detail sheet's first content).
  Q_PROPERTY(QVariantMap selectedArtifact READ selectedArtifact NOTIFY changed)
  Q_PROPERTY(bool showDictationPromo READ showDictationPromo WRITE setShowDictationPromo NOTIFY changed)
  Q_PROPERTY(bool showDictationOnboarding READ showDictationOnboarding NOTIFY changed)

 public:
  // Stored settings, shared by all windows.
  static inline const QString hasSeenAppOnboardingKey = QStringLiteral("hasSeenAppOnboarding");
  static inline const QString hasSeenAgentOnboardingKey = QStringLiteral("hasSeenAgentOnboarding");

  WindowSheets(UserDefaults& defaults, Clock& clock, QObject* parent = nullptr);

  bool showingSettings() const { return showingSettings_; }
  void setShowingSettings(bool on);
  bool showingModelsSettings() const { return showingModelsSettings_; }
  void setShowingModelsSettings(bool on);
  bool showingZorvaProInfo() const { return showingZorvaProInfo_; }
  void setShowingZorvaProInfo(bool on);
  bool showingAppOnboarding() const { return showingAppOnboarding_; }
  void setShowingAppOnboarding(bool on);
  bool showingAgentOnboarding() const { return showingAgentOnboarding_; }
  void setShowingAgentOnboarding(bool on);
  QString selectedArtifactId() const { return selectedArtifactId_; }
  // An empty id closes the artifact sheet.
  void setSelectedArtifactId(const QString& id);
  QVariantMap selectedArtifact() const { return selectedArtifact_; }
  bool showDictationPromo() const { return showDictationPromo_; }
  void setShowDictationPromo(bool on);
  bool showDictationOnboarding() const { return showDictationOnboarding_; }

  // A tour that is due shows unless it was seen or another tour shows.
  void offerAppOnboarding();
  void offerAgentOnboarding();

  // An artifact card was opened: the detail sheet shows it.
  Q_INVOKABLE void openArtifact(const QString& id, const QVariantMap& artifact);
  // The auto-model sheet's "Добавить нейросети".
  Q_INVOKABLE void addModelsFromProInfo();
  Q_INVOKABLE void appOnboardingCompleted();
  Q_INVOKABLE void agentOnboardingCompleted();
  Q_INVOKABLE void requestDictationOnboarding();
  Q_INVOKABLE void dictationOnboardingClosed();

 Q_SIGNALS:
  void changed();

 private:
  bool storedFlag(const QString& key) const;
  void set(bool& member, bool on);

  UserDefaults& defaults_;
  Clock& clock_;
  bool showingSettings_ = false;
  bool showingModelsSettings_ = false;
  bool showingZorvaProInfo_ = false;
  bool showingAppOnboarding_ = false;
  bool showingAgentOnboarding_ = false;
  QString selectedArtifactId_;
  QVariantMap selectedArtifact_;
  bool showDictationPromo_ = true;
  bool showDictationOnboarding_ = false;
};

}  // namespace zorva
