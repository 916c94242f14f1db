#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace zorva {

class Clock;
class UserDefaults;

// Counts sessions and finished answers and decides when a review prompt is
// due; a due prompt is only recorded (date and version), nothing is shown.
class ReviewManager : public QObject {
  Q_OBJECT
 public:
  static inline const QString sessionCountKey = QStringLiteral("review_sessionCount");
  static inline const QString messageCountKey = QStringLiteral("review_messageCount");
  static inline const QString lastPromptDateKey = QStringLiteral("review_lastPromptDate");
  static inline const QString lastPromptVersionKey = QStringLiteral("review_lastPromptVersion");

  static constexpr int firstSessionThreshold = 4;
  static constexpr int firstMessageThreshold = 10;
  static constexpr int recurringMessageInterval = 50;
  static constexpr int minDaysBetweenPrompts = 30;

  static ReviewManager& shared();
  ReviewManager(UserDefaults& defaults, QString currentVersion, Clock& clock, QObject* parent = nullptr);

  UserDefaults& defaults() { return defaults_; }
  const QString& currentVersion() const { return currentVersion_; }

  void recordMessage();
  // One more session (an activation of the app), as the application object counts it.
  void recordSession();
  void requestReviewIfAppropriate();
  // A finished answer: counted, then a prompt asked for when one is due.
  void answerFinished();

  std::optional<QDateTime> lastPromptDate() const;

 private:
  bool canPrompt() const;
  qint64 counter(const QString& key) const;

  UserDefaults& defaults_;
  QString currentVersion_;
  Clock& clock_;
};

}  // namespace zorva
